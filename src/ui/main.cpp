#include "ui/form1.h"
#include "ui/italian_translations.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    ui::LoadItalianTranslations(app);
    // Lets the desktop match the window with its launcher and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.pianorate.PianoRate"));
    ui::Form1 window;
    window.show();
    return QApplication::exec();
}
