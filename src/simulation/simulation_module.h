// What the "Simulazioni" window's module (pianorate-simulation.so) offers the main
// window, which loads it with dlopen only when the window is first opened: the window,
// its comparison and its chart, and what only they link (Qt Charts, Qt SVG, OpenGL),
// then cost the main window's start nothing. The main window drives the window through
// this class's virtual functions alone, so that its own module needs none of the
// window's symbols; both sides are built from the same sources with the same compiler,
// so a request passes between them as it is.
#pragma once

#include "calc/request.h"
#include "widgets/warning.h"

class QString;
class QWidget;

namespace simulation {

class SimulationWindow;

// The window as the main window drives it. The window itself is a child of the widget
// it was made over, and goes with it.
class WindowControl {
public:
    virtual ~WindowControl() = default;

    // The window: as a widget, to show and place; as itself, for what drives it whole.
    virtual QWidget *Widget() const = 0;
    virtual SimulationWindow *Window() const = 0;
    // The request as the window's inputs hold it; a new one shown and computed at once.
    virtual loan::RequestTexts Request() const = 0;
    virtual void SetRequest(const loan::RequestTexts &request) = 0;
    // Another window's loan, the window's own terms kept (SimulationWindow::SetLoan).
    virtual void SetLoan(const loan::RequestTexts &loan) = 0;
    // Made ready to show over `owner`, still hidden (SimulationWindow::Prepare).
    virtual void Prepare(const QWidget &owner, double scaleFactor) = 0;
    // Shown as a second window opened from `owner` (SimulationWindow::ShowBeside).
    virtual void ShowBeside(QWidget &owner, double scaleFactor) = 0;
    // Opens a scenario file in the window (ScenarioDocument::Open); false, the reason
    // said, when it cannot be read.
    virtual bool OpenScenario(const QString &file) = 0;
};

// Makes the window over `parent` (a window of its own, kept above it), with its
// warnings shown by `warn`.
using MakeWindowFunction = WindowControl *(*)(QWidget *parent,
                                              const widgets::WarningFunction &warn);
inline constexpr const char *kMakeWindowName = "PianoRateSimulationWindow";

} // namespace simulation

// The module's MakeWindowFunction, under kMakeWindowName.
extern "C" simulation::WindowControl *
PianoRateSimulationWindow(QWidget *parent, const widgets::WarningFunction &warn);
