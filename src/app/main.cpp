// The program: with options, the command line (cli/command_line.h); without, or with
// the name of a scenario file alone, the window, from the module that holds it
// (ui/window_main.cpp).
#include "cli/command_line.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// Whether Qt has anything to open the window on; without it Qt would abort.
bool DisplayGiven() {
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char *value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

// The window module sits beside the program in the build folder, and in the program's
// own library folder once installed.
int OpenWindow(int argc, char *argv[]) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    void *module = nullptr;
    for (const char *folder : {".", PIANORATE_WINDOW_MODULE_DIR}) {
        const std::filesystem::path path = program.parent_path() / folder / PIANORATE_WINDOW_MODULE;
        if (!error && std::filesystem::exists(path)) {
            module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            break;
        }
    }
    using WindowMain = int (*)(int, char **);
    const auto windowMain = module != nullptr
                                ? reinterpret_cast<WindowMain>(dlsym(module, "PianoRateWindow"))
                                : nullptr;
    if (windowMain == nullptr) {
        const char *why = dlerror();
        std::fprintf(stderr, "pianorate: la finestra non si apre: %s\n",
                     why != nullptr ? why : "manca il modulo " PIANORATE_WINDOW_MODULE);
        return 1;
    }
    return windowMain(argc, argv);
}

// `pianorate FILE`, as the desktop opens a scenario file: one argument that is not an
// option.
bool ScenarioToOpen(int argc, char *argv[]) {
    return argc == 2 && argv[1][0] != '-' && argv[1][0] != '\0';
}

} // namespace

int main(int argc, char *argv[]) {
    // Any other argument asks for the command line, which needs no display.
    if (argc > 1 && !ScenarioToOpen(argc, argv)) {
        return cli::RunCommandLine(argc, argv);
    }
    if (!DisplayGiven()) {
        // A scenario that would not open says why first, as --scenario would.
        if (ScenarioToOpen(argc, argv)) {
            if (const int status = cli::CheckScenarioToOpen(argc, argv); status != cli::kDone) {
                return status;
            }
        }
        std::fputs("pianorate: nessuno schermo su cui aprire la finestra (DISPLAY e "
                   "WAYLAND_DISPLAY non sono impostati); il piano senza finestra: "
                   "pianorate --help\n",
                   stderr);
        return 1;
    }
    return OpenWindow(argc, argv);
}
