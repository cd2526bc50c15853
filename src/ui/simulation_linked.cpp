// The "Simulazioni" window linked in (ui/simulation_maker.h).
#include "ui/simulation_maker.h"

namespace ui {

simulation::MakeWindowFunction SimulationMaker(QString &) {
    return &PianoRateSimulationWindow;
}

} // namespace ui
