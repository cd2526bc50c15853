// Where the main window gets its "Simulazioni" window from. The window's module
// (pianorate-window.so) loads the window's own module, beside it, the first time the
// window is opened (ui/simulation_from_module.cpp); the tests and benchmarks, which drive
// both windows in one process, link the window in (ui/simulation_linked.cpp). Each
// links exactly one of the two.
#pragma once

#include "simulation/simulation_module.h"

#include <QString>

namespace ui {

// The function that makes the window; null, with why in `why`, when there is none.
simulation::MakeWindowFunction SimulationMaker(QString &why);

} // namespace ui
