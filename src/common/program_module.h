// The program's modules: libraries of its own that it loads with dlopen only when a job
// needs what they link (the window, the "Simulazioni" window, the chart's drawing, the
// workbook's writer), so that a start that needs none of them pays for none. Each sits
// beside the program in the build folder, and in the program's own library folder once
// installed. Plain C++, no Qt.
#pragma once

#include <string>

namespace loan {

// Loads the module named `fileName` (as "pianorate-window.so") from beside the running
// program or from its library folder; it stays loaded to the end. Null when it cannot
// be loaded, with why in `why`: "manca il modulo NAME" when neither folder holds it,
// otherwise the loader's own reason.
void *OpenProgramModule(const char *fileName, std::string &why);

// The address of the function named `name` in `module`; null, with the loader's reason
// in `why`, when the module has none.
void *ModuleFunctionAddress(void *module, const char *name, std::string &why);

// The same as the function type it is looked up as.
template <typename Function>
Function ModuleFunction(void *module, const char *name, std::string &why) {
    return reinterpret_cast<Function>(ModuleFunctionAddress(module, name, why));
}

// The function named `name` in the module `fileName`, which it loads first (both as
// above); null, with why, when either cannot be had.
template <typename Function>
Function ProgramModuleFunction(const char *fileName, const char *name, std::string &why) {
    void *module = OpenProgramModule(fileName, why);
    return module != nullptr ? ModuleFunction<Function>(module, name, why) : nullptr;
}

} // namespace loan
