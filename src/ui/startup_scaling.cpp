#include "ui/startup_scaling.h"

#include "common/number_text.h"

#include <cmath>

namespace ui {

namespace {

// A single-precision property written with a double: rounded once, here.
float Single(double value) {
    return static_cast<float>(value);
}

} // namespace

StartupLayout ScaleToScreen(float screenWidth, float screenHeight, float windowWidth,
                            float windowFontSize) {
    StartupLayout layout;
    layout.scaleFactor = screenHeight / kReferenceScreenHeightTwips;
    // On a screen narrower than the window so scaled (a portrait screen, say) the width
    // sets the factor instead, leaving the same share of margin as above and below, so
    // no control lies off the screen.
    const double widthFactor =
        screenWidth * (kWindowHeightTwips / kReferenceScreenHeightTwips) / windowWidth;
    if (windowWidth > 0 && widthFactor < layout.scaleFactor) {
        layout.scaleFactor = widthFactor;
    }
    const double f = layout.scaleFactor;

    layout.window.height = Single(kWindowHeightTwips * f);
    layout.window.width = Single(windowWidth * f);
    layout.windowFontSize = Single(windowFontSize * f);
    // Centred on the size just set, as read back from the window.
    layout.window.top = Single((double{screenHeight} - layout.window.height) / 2);
    layout.window.left = Single((double{screenWidth} - layout.window.width) / 2);

    for (std::size_t c = 0; c < layout.columnWidths.size(); ++c) {
        // Any real screen keeps these far inside the 32-bit range.
        layout.columnWidths[c] = loan::RoundToInt32(kDesignColumnWidthsTwips[c] * f).value_or(0);
    }
    return layout;
}

TwipsRect Scaled(const TwipsRect &rect, double scaleFactor) {
    return {Single(rect.left * scaleFactor), Single(rect.top * scaleFactor),
            Single(rect.width * scaleFactor), Single(rect.height * scaleFactor)};
}

float ScaledFontSize(float size, double scaleFactor) {
    return Single(size * scaleFactor);
}

int ToPixels(double twips, double twipsPerPixel) {
    return static_cast<int>(std::lround(twips / twipsPerPixel));
}

} // namespace ui
