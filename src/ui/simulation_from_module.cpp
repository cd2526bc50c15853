// The "Simulazioni" window from its module, loaded when first asked for
// (ui/simulation_maker.h).
#include "ui/simulation_maker.h"

#include "common/program_module.h"

#include <string>

namespace ui {

simulation::MakeWindowFunction SimulationMaker(QString &why) {
    std::string reason;
    // The module stays loaded to the end: the window and its objects come from it.
    const auto make = loan::ProgramModuleFunction<simulation::MakeWindowFunction>(
        PIANORATE_SIMULATION_MODULE, simulation::kMakeWindowName, reason);
    if (make == nullptr) {
        why = QString::fromLocal8Bit(reason);
    }
    return make;
}

} // namespace ui
