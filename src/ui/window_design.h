// The window as it was drawn: every control's place in twips (1/1440 inch, from the
// top-left corner of the client area), its caption and its font. The start-up scales
// these values to the screen (ui/startup_scaling.h); nothing else moves a control.
#pragma once

#include <array>

namespace ui {

struct TwipsRect {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
};

// Panel 2 repeats panel 1 this much lower; only names, tops and button captions differ.
inline constexpr float kPanelOffsetTwips = 4920;

inline constexpr float kDesignClientWidthTwips = 10575;

// Every label, text box and schedule button is in bold, the print buttons and the grids
// in regular weight; all at the same size.
inline constexpr float kDesignFontSize = 13.5f;

struct CaptionedDesign {
    TwipsRect rect;
    std::array<const char *, 2> captions; // panel 1, panel 2
};

// One panel's controls at design, as they stand in panel 1. The order inside each group
// is the order of the window's members: labels 1 to 7; amount, rate, years; semiannual,
// annual, monthly; instalment, monthly equivalent, total, interest.
struct PanelDesign {
    std::array<CaptionedDesign, 7> labels;
    std::array<TwipsRect, 3> inputBoxes;
    std::array<CaptionedDesign, 3> scheduleButtons;
    TwipsRect printButton;
    std::array<TwipsRect, 4> resultBoxes;
    TwipsRect grid;
};

inline constexpr PanelDesign kPanelDesign = {
    .labels = {{
        {{120, 240, 1215, 375}, {"Importo", "Importo"}},
        {{120, 960, 1215, 375}, {"Tasso", "Tasso"}},
        {{2040, 960, 1215, 375}, {"Anni", "Anni"}},
        {{6960, 960, 1215, 375}, {"Rata", "Rata"}},
        {{120, 1680, 1215, 375}, {"Al mese", "Al mese"}},
        {{3600, 1680, 1215, 375}, {"Totale", "Totale"}},
        {{6960, 1680, 1215, 375}, {"Interessi", "Interessi"}},
    }},
    .inputBoxes = {{
        {1680, 120, 1815, 495},
        {1080, 840, 735, 495},
        {2760, 840, 735, 495},
    }},
    .scheduleButtons = {{
        {{3600, 120, 3255, 495}, {"Rimb. f. p. &Semestrale", "Rimb. i. p. S&emestrale"}},
        {{6960, 120, 2895, 495}, {"Rimb. f. p. &Annuale", "Rimb. i. p. A&nnuale"}},
        {{3600, 840, 3255, 495}, {"Rimb. f. p. &Mensile", "Rimb. i. p. Mens&ile"}},
    }},
    .printButton = {9960, 120, 495, 495},
    .resultBoxes = {{
        {8400, 840, 2055, 495},
        {1440, 1560, 2055, 495},
        {4800, 1560, 2055, 495},
        {8400, 1560, 2055, 495},
    }},
    .grid = {120, 2160, 10335, 2775},
};

// The way into the "Simulazioni" window sits in the free space right of the "Rata"
// caption (the caption's text ends well before its box), on the caption's line, in the
// window's own text size; its place follows from the caption's text and the box once
// the start-up has sized them. It takes no tab stop, so the panels' tab order stays as
// drawn.
inline constexpr int kSimulationButtonGapPixels = 1; // from the caption's text and the box

// A design rectangle of panel 1 moved to the given panel (1 or 2).
constexpr TwipsRect InPanel(TwipsRect rect, int panel) {
    rect.top += static_cast<float>(panel - 1) * kPanelOffsetTwips;
    return rect;
}

} // namespace ui
