// The window's start, built as a module of its own that the program loads only when it
// opens the window: the command line then starts without the widget, printing and
// drawing libraries, which take longer to load than its whole work.
#include "ui/form1.h"
#include "ui/italian_translations.h"

#include <QApplication>

extern "C" __attribute__((visibility("default"))) int PianoRateWindow(int argc, char *argv[]) {
    QApplication app(argc, argv);
    ui::LoadItalianTranslations(app);
    // Lets the desktop match the window with its launcher and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.pianorate.PianoRate"));
    ui::Form1 window;
    window.show();
    return QApplication::exec();
}
