// The program: with options, the command line (cli/command_line.h); without, or with
// the name of a scenario file alone, the window, from the module that holds it
// (ui/window_main.cpp).
#include "cli/command_line.h"
#include "common/program_module.h"

#include <cstdio>
#include <cstdlib>
#include <string>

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

// The window's module (common/program_module.h).
int OpenWindow(int argc, char *argv[]) {
    std::string why;
    using WindowMain = int (*)(int, char **);
    const auto windowMain =
        loan::ProgramModuleFunction<WindowMain>(PIANORATE_WINDOW_MODULE, "PianoRateWindow", why);
    if (windowMain == nullptr) {
        std::fprintf(stderr, "pianorate: la finestra non si apre: %s\n", why.c_str());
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
