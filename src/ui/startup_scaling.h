// Fitting the window to the screen once, before it is first shown.
//
// The scale factor is the screen's height in twips over 11520 (a screen of 768 pixels
// at 15 twips a pixel keeps the design values), or less where the screen is too narrow
// for the window so scaled: then the window takes as large a share of the screen's width
// as it takes of its height (10500 / 11520). The window becomes 10500 twips high times
// the factor and is centred; every control's place, size and font size, and the
// grids' column widths, are multiplied by the same factor. Each scaled value is
// computed in double precision and kept in single precision, rounded once; column
// widths are whole twips, a half going to the even neighbour.
#pragma once

#include "ui/window_design.h"

#include <array>
#include <cstdint>

namespace ui {

inline constexpr double kReferenceScreenHeightTwips = 11520;
inline constexpr double kWindowHeightTwips = 10500;
inline constexpr std::array<double, 5> kDesignColumnWidthsTwips = {1000, 2100, 2000, 2200, 2600};

struct StartupLayout {
    double scaleFactor = 1;
    TwipsRect window; // top and left on the screen
    float windowFontSize = 0;
    std::array<std::int32_t, 5> columnWidths{}; // twips, both grids
};

// The window's place and size and the column widths for a screen of the given size in
// twips. `windowWidth` and `windowFontSize` are the window's values before scaling.
StartupLayout ScaleToScreen(float screenWidth, float screenHeight,
                            float windowWidth = kDesignClientWidthTwips, float windowFontSize = 0);

// A control's place and size, and a font size, multiplied by the factor.
TwipsRect Scaled(const TwipsRect &rect, double scaleFactor);
float ScaledFontSize(float size, double scaleFactor);

inline constexpr double kTwipsPerInch = 1440;

// Twips to logical pixels, rounded to the nearest pixel: the window's one conversion
// between the two. 15 twips a pixel at 96 dots per inch.
int ToPixels(double twips, double twipsPerPixel);

} // namespace ui
