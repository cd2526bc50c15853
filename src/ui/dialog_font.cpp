#include "ui/dialog_font.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace ui {

DialogFont::DialogFont(QWidget *window)
    : QObject(window)
    , window_(window) {
    // Every window is polished once, before it is first shown: a filter on the whole
    // application sees them all, Qt's own included.
    QCoreApplication::instance()->installEventFilter(this);
}

bool DialogFont::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::Polish || !watched->isWidgetType()) {
        return false;
    }
    auto *widget = static_cast<QWidget *>(watched);
    if (!widget->isWindow() || widget == window_ || widget->testAttribute(Qt::WA_SetFont)) {
        return false;
    }
    for (const QWidget *owner = widget->parentWidget(); owner != nullptr;
         owner = owner->parentWidget()) {
        if (owner == window_) {
            widget->setFont(window_->font());
            break;
        }
    }
    return false;
}

} // namespace ui
