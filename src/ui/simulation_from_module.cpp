// The "Simulazioni" window from its module, loaded when first asked for
// (ui/simulation_maker.h).
#include "ui/simulation_maker.h"

#include <dlfcn.h>

#include <filesystem>

namespace ui {

simulation::MakeWindowFunction SimulationMaker(QString &why) {
    // The window's module sits beside this one, wherever the program was installed.
    Dl_info here{};
    if (dladdr(reinterpret_cast<const void *>(&SimulationMaker), &here) == 0 ||
        here.dli_fname == nullptr) {
        why = QStringLiteral("modulo " PIANORATE_SIMULATION_MODULE " non trovato");
        return nullptr;
    }
    const std::filesystem::path path =
        std::filesystem::path(here.dli_fname).parent_path() / PIANORATE_SIMULATION_MODULE;
    void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto make = module != nullptr ? reinterpret_cast<simulation::MakeWindowFunction>(
                                              dlsym(module, simulation::kMakeWindowName))
                                        : nullptr;
    if (make == nullptr) {
        const char *error = dlerror();
        why = error != nullptr ? QString::fromLocal8Bit(error)
                               : QStringLiteral("manca il modulo " PIANORATE_SIMULATION_MODULE);
    }
    // The module stays loaded to the end: the window and its objects come from it.
    return make;
}

} // namespace ui
