// Qt's own texts (the printer dialog, the boxes' context menus, message-box buttons) in
// Italian, like the rest of the window, whatever the user's regional settings.
#pragma once

class QCoreApplication;

namespace ui {

// Loads Qt's Italian translation into the application; call it before the first window.
// False when the system has no Italian translation of Qt (the texts stay English).
bool LoadItalianTranslations(QCoreApplication &app);

} // namespace ui
