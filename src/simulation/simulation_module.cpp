// The "Simulazioni" window's module (simulation/simulation_module.h).
#include "simulation/simulation_module.h"

#include "simulation/scenario_document.h"
#include "simulation/simulation_window.h"

#include <type_traits>

namespace {

// Forwards each WindowControl call to one SimulationWindow, so the main window's module drives the
// window through virtual calls alone and needs none of the window's own symbols.
class SimulationControl final : public simulation::WindowControl {
public:
    explicit SimulationControl(simulation::SimulationWindow *window)
        : window_(window) {}

    QWidget *Widget() const override { return window_; }
    simulation::SimulationWindow *Window() const override { return window_; }
    loan::RequestTexts Request() const override { return window_->Request(); }
    void SetRequest(const loan::RequestTexts &request) override { window_->SetRequest(request); }
    void SetLoan(const loan::RequestTexts &loan) override { window_->SetLoan(loan); }
    void Prepare(const QWidget &owner, double scaleFactor) override {
        window_->Prepare(owner, scaleFactor);
    }
    void ShowBeside(QWidget &owner, double scaleFactor) override {
        window_->ShowBeside(owner, scaleFactor);
    }
    // Goes through the window's ScenarioDocument, the same Open that the window's own Apri… uses
    // once a file is chosen.
    bool OpenScenario(const QString &file) override { return window_->Scenario().Open(file); }

private:
    simulation::SimulationWindow *window_;
};

} // namespace

// C linkage and default visibility keep the symbol's plain name, which the main window looks up
// with dlsym under kMakeWindowName. The window is a child of `parent`; the returned control has no
// parent and belongs to the caller.
extern "C" __attribute__((visibility("default"))) simulation::WindowControl *
PianoRateSimulationWindow(QWidget *parent, const widgets::WarningFunction &warn) {
    auto *window = new simulation::SimulationWindow(parent);
    window->SetWarningFunction(warn);
    return new SimulationControl(window);
}

// The type the main window looks the function up as.
static_assert(std::is_same_v<decltype(&PianoRateSimulationWindow), simulation::MakeWindowFunction>);
