#include "cli/command_line.h"
#include "ui/form1.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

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

} // namespace

int main(int argc, char *argv[]) {
    // Any argument asks for the command line, which needs no display.
    if (argc > 1) {
        return cli::RunCommandLine(argc, argv);
    }
    if (!DisplayGiven()) {
        std::fputs("pianorate: nessuno schermo su cui aprire la finestra (DISPLAY e "
                   "WAYLAND_DISPLAY non sono impostati); il piano senza finestra: "
                   "pianorate --help\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    // Lets the desktop match the window with its launcher and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.pianorate.PianoRate"));
    ui::Form1 window;
    window.show();
    return QApplication::exec();
}
