// The window's start, built as a module of its own that the program loads only when it
// opens the window: the command line then starts without the widget, printing and
// drawing libraries, which take longer to load than its whole work.
#include "ui/italian_translations.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

// While the application starts, a fatal message can only mean that Qt found nothing to
// open the window on (a display that is named but does not answer, a missing platform
// plugin): say so in one line and end, rather than let Qt abort with a core dump.
void StartupMessage(QtMsgType type, const QMessageLogContext &, const QString &) {
    if (type != QtFatalMsg) {
        return; // Qt's own notes on the way to the fatal one, such as its list of plugins
    }
    QStringList asked;
    for (const char *name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
        if (!qEnvironmentVariableIsEmpty(name)) {
            asked << QString::fromLatin1(name) + u'=' + qEnvironmentVariable(name);
        }
    }
    std::fprintf(stderr, "pianorate: nessuno schermo su cui aprire la finestra (%s non risponde)\n",
                 qPrintable(asked.join(QStringLiteral(", "))));
    std::_Exit(1);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int PianoRateWindow(int argc, char *argv[]) {
    const QtMessageHandler previous = qInstallMessageHandler(StartupMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    ui::LoadItalianTranslations(app);
    // The settings the program keeps between runs (the folder saved in last) go under
    // this name.
    QCoreApplication::setOrganizationName(QStringLiteral("pianorate"));
    // Lets the desktop match the window with its launcher and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.pianorate.PianoRate"));
    ui::MainWindow window;
    window.show();
    // `pianorate FILE`: the scenario in the "Simulazioni" window.
    if (const QStringList arguments = QCoreApplication::arguments(); arguments.size() > 1) {
        window.OpenScenario(arguments.at(1));
    } else {
        window.PrepareSimulationWhenIdle();
    }
    return QApplication::exec();
}
