/*
 * Tells from a key press alone whether it asks for a context menu: Shift+F10 always, the bare Menu
 * key only outside the xcb platform.
 */
#include "widgets/context_menu_key.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace widgets {

bool AsksForContextMenu(const QKeyEvent &key) {
    if (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier) {
        return true;
    }
    return key.key() == Qt::Key_Menu && key.modifiers() == Qt::NoModifier &&
           QGuiApplication::platformName() != QStringLiteral("xcb");
}

} // namespace widgets
