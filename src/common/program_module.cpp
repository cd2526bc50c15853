#include "common/program_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace loan {

namespace {

// The loader's reason for its last failure, or `otherwise` when it gives none.
std::string LoaderReason(const char *otherwise) {
    const char *reason = dlerror();
    return reason != nullptr ? reason : otherwise;
}

} // namespace

void *OpenProgramModule(const char *fileName, std::string &why) {
    const std::string missing = std::string("manca il modulo ") + fileName;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        why = missing;
        return nullptr;
    }
    // PIANORATE_MODULE_DIR: the library folder, relative to the installed program's.
    for (const char *folder : {".", PIANORATE_MODULE_DIR}) {
        const std::filesystem::path path = program.parent_path() / folder / fileName;
        if (std::filesystem::exists(path, error)) {
            void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (module == nullptr) {
                why = LoaderReason(missing.c_str());
            }
            return module;
        }
    }
    why = missing;
    return nullptr;
}

void *ModuleFunctionAddress(void *module, const char *name, std::string &why) {
    dlerror(); // forgets an earlier failure: the reason read below is this look-up's
    void *address = dlsym(module, name);
    if (address == nullptr) {
        why = LoaderReason((std::string("manca la funzione ") + name).c_str());
    }
    return address;
}

} // namespace loan
