// The windows opened over the main window (dialogs, message boxes, the printer and file
// dialogs, the print preview, menus, tooltips) take the main window's own font, which
// the start-up scales with the screen: their text stands in the same proportion to the
// window's on any screen, instead of keeping the desktop's size on a large one.
#pragma once

#include <QObject>

class QWidget;

namespace ui {

class DialogFont : public QObject {
public:
    // Serves `window` for its life (the window owns it): every window opened over it that
    // has no font of its own takes the window's when it is first shown.
    explicit DialogFont(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *window_;
};

} // namespace ui
