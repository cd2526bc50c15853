// The program's window: two panels, one above the other. The top panel computes plans
// whose instalments fall due at the end of each period, the bottom one at the start.
// Each has three input boxes (amount, rate, years), three schedule buttons
// (semiannual, annual, monthly), a print button, four read-only result boxes and a
// schedule grid.
//
// How the parts meet:
// - A schedule button hands its panel's request (the three input texts, its frequency
//   and the panel's timing) to loan::ComputePlan and keeps the plan that comes back. The
//   result boxes show its four results; the grid (widgets/schedule_grid.h) shows the plan
//   itself, making the texts of the cells in view only.
// - Every key typed into an input box passes the key rule (widgets/key_rule.h); every change
//   of an input box's text empties that panel's result boxes and grid, and keeps its
//   plan's results.
// - A print button, its context menu and Ctrl+P go to widgets/print_actions.h, which
//   is given the plan the panel's grid shows; the grid's context menu, copy and export
//   to widgets/grid_actions.h, which reads that plan too. Both save into the same folder
//   (widgets/save_file.h), kept here.
// - Before the window is first shown, the whole layout (ui/window_design.h) is scaled to
//   the screen's free area (ui/startup_scaling.h), the printer picture with it
//   (ui/pixel_art.h). A window made taller than that gives the extra height to the two
//   grids, half each; nothing else changes size. Windows opened over it take its font
//   (ui/dialog_font.h).
// - F1 opens a short guide (ui/help_window.h).
// - F6, "Simulazioni…" in a grid's or a print button's menu, and the small "Simula…"
//   button right of each panel's "Rata" open the "Simulazioni" window
//   (simulation/simulation_window.h) with that panel's inputs copied in. The window
//   comes from its own module, loaded the first time (ui/simulation_maker.h).
// The regional decimal separator is read here, and only here, and handed to every
// reader of a plan. The two message boxes and the printer dialog sit behind replaceable functions,
// so that tests can record them instead of blocking.
#pragma once

#include "calc/plan.h"
#include "calc/plan_texts.h"
#include "simulation/simulation_module.h"
#include "ui/startup_scaling.h"
#include "ui/window_design.h"
#include "widgets/document_service.h"
#include "widgets/print_actions.h"
#include "widgets/save_file.h"
#include "widgets/warning.h"

#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScreen;
class QToolButton;

namespace widgets {
class ScheduleGrid;
}

namespace ui {

class HelpWindow;

inline const QString kCommaWarningText =
    QStringLiteral("Usare il punto al posto della virgola decimale!");
inline const QString kCommaWarningTitle = QStringLiteral("Separazione decimale");

class MainWindow : public QWidget {
    Q_OBJECT

public:
    // Fitted to `screen`'s free area, where it opens; null for the primary screen.
    explicit MainWindow(QWidget *parent = nullptr, QScreen *screen = nullptr);

    void SetWarningFunction(widgets::WarningFunction warn) { warn_ = std::move(warn); }
    void SetPrinterChooser(widgets::PrintActions::PrinterChooser choose) {
        printActions_->SetPrinterChooser(std::move(choose));
    }

    // The plan a panel (1 or 2) computed last; an empty plan before its first.
    const loan::Plan &PlanOf(int panel) const { return *panels_[Index(panel)].plan; }
    // The start-up scale factor: the screen's height over 11520 twips, or less on a
    // screen too narrow for that.
    double ScaleFactor() const { return scaleFactor_; }
    // Opens the "Simulazioni" window with a panel's (1 or 2) inputs copied in.
    void OpenSimulation(int panel);
    // Opens the "Simulazioni" window with the scenario saved in `file`; a file that
    // cannot be read is said in a message, and the window keeps what it had.
    void OpenScenario(const QString &file);
    // The "Simulazioni" window; null until first opened.
    simulation::SimulationWindow *Simulation() const {
        return simulation_ ? simulation_->Window() : nullptr;
    }

    // Has the "Simulazioni" window made ahead, hidden, once this window has been painted
    // and is idle, so that opening it only shows it.
    void PrepareSimulationWhenIdle();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The "Simulazioni" window, made the first time; null (and said, if `sayWhyNot`)
    // when its module cannot be loaded.
    simulation::WindowControl *MadeSimulation(bool sayWhyNot = true);
    // One panel's controls and its plan.
    struct Panel {
        std::array<QLabel *, 7> labels{};         // in the order of PanelDesign::labels
        std::array<QLineEdit *, 3> inputs{};      // amount, rate, years
        std::array<QPushButton *, 3> schedules{}; // semiannual, annual, monthly
        QPushButton *print = nullptr;
        std::array<QLineEdit *, 4> results{}; // instalment, monthly equivalent, total, interest
        widgets::ScheduleGrid *grid = nullptr;
        QToolButton *simulate = nullptr; // opens the "Simulazioni" window
        std::shared_ptr<const loan::Plan> plan = std::make_shared<loan::Plan>();
    };

    // A control as drawn, kept for the start-up scaling, and where that put it.
    struct Placed {
        QWidget *widget;
        TwipsRect design;
        int panel;
        QRect start{}; // pixels
    };

    static std::size_t Index(int panel) { return static_cast<std::size_t>(panel - 1); }
    void BuildPanel(int panel);
    void Place(QWidget *widget, const QString &name, int panel, TwipsRect design, bool bold);
    void SetTabOrder();
    // What the start-up measures of the window's screen: its twips per pixel, and its
    // free area (what the desktop's panels leave).
    struct ScreenMeasures {
        double twipsPerPixel;
        QRect free; // pixels
    };
    ScreenMeasures MeasureScreen() const;
    // The start-up's layout for the window's screen, and its parts: the controls' font
    // at the screen's scale, regular or bold; the window's text size, set once the
    // controls are made; every control's place, the window's size and place, the grids'
    // columns and the printer pictures, after.
    StartupLayout LayoutForScreen(const ScreenMeasures &measures) const;
    QFont ControlFont(bool bold) const;
    void SetWindowTextSize(const StartupLayout &layout);
    void FitToScreen(const StartupLayout &layout, const ScreenMeasures &measures);
    void PlaceSimulationButton(int panel);

    void ComputePlan(int panel, loan::Frequency frequency);
    void ClearResults(int panel);
    std::shared_ptr<const loan::Plan> PlanToPrint(int panel) const;
    // The regional style of texts: the one place the window reads it, for every text
    // shown, printed or saved.
    static loan::TextStyle RegionalStyle();
    int FocusedPanel() const;
    void ShowHelp();

    std::array<Panel, 2> panels_;
    std::vector<Placed> placed_;
    double scaleFactor_ = 0;
    int startHeight_ = 0; // pixels, as the start-up made the window
    widgets::WarningFunction warn_;
    widgets::DocumentService documents_;
    widgets::PrintActions *printActions_;
    HelpWindow *help_ = nullptr;                            // made when first asked for
    std::unique_ptr<simulation::WindowControl> simulation_; // made when first asked for
    bool prepareSimulation_ = false;                        // at the first paint
};

} // namespace ui
