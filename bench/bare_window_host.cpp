// The bare window (bench/bare_window.cpp) loaded as the program loads its window: a
// program that links Qt Core alone opens the window's module with the program's own
// module opener and calls it. Beside the bare window built as a program, it shows what
// loading a window that way costs by itself.
#include "common/program_module.h"

#include <QtGlobal>

#include <cstdio>
#include <string>

int main(int argc, char *argv[]) {
    // Qt Core is loaded at the start, as the program's command line has it.
    if (qVersion() == nullptr) {
        return 1;
    }
    std::string why;
    using WindowMain = int (*)(int, char **);
    const auto windowMain =
        loan::ProgramModuleFunction<WindowMain>("bare-window.so", "BareWindowMain", why);
    if (windowMain == nullptr) {
        std::fprintf(stderr, "bare_window_host: %s\n", why.c_str());
        return 1;
    }
    return windowMain(argc, argv);
}
