// The "Simulazioni" window from its module, loaded when first asked for
// (ui/simulation_maker.h).
#include "ui/simulation_maker.h"

#include "common/program_module.h"

#include <string>

namespace ui {

simulation::MakeWindowFunction SimulationMaker(QString &why) {
    std::string reason;
    // The module stays loaded to the end: the window and its objects come from it.
    void *module = loan::OpenProgramModule(PIANORATE_SIMULATION_MODULE, reason);
    const auto make = module != nullptr ? loan::ModuleFunction<simulation::MakeWindowFunction>(
                                              module, simulation::kMakeWindowName, reason)
                                        : nullptr;
    if (make == nullptr) {
        why = QString::fromLocal8Bit(reason);
    }
    return make;
}

} // namespace ui
