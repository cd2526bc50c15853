#include "ui/window_accessibility.h"

#include "widgets/read_only_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace ui {

namespace {

// Qt describes a plain QWidget as a client area; the program's window is a window.
QAccessibleInterface *WindowAsFrame(const QString &className, QObject *object) {
    if (className == QLatin1String("ui::MainWindow") && object != nullptr &&
        object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    }
    return nullptr;
}

} // namespace

void InstallWindowAccessibility() {
    // Qt keeps each factory once, however often it is installed.
    QAccessible::installFactory(WindowAsFrame);
    QAccessible::installFactory(widgets::ReadOnlyBoxAccessible);
}

} // namespace ui
