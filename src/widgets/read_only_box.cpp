#include "widgets/read_only_box.h"

#include <QAccessibleWidget>

namespace widgets {

namespace {

// Qt's own interface for line edits calls every one of them editable, read-only or not;
// this one offers the same text to read and select, without that claim.
class ReadOnlyBoxInterface : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ReadOnlyBoxInterface(QLineEdit *box)
        : QAccessibleWidget(box, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface *>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) {
            return Box()->text();
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.selectableText = true;
        return state;
    }

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && Box()->hasSelectedText()) {
            *startOffset = Box()->selectionStart();
            *endOffset = Box()->selectionEnd();
        }
    }
    int selectionCount() const override { return Box()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        Box()->setSelection(startOffset, endOffset - startOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0) {
            Box()->deselect();
        }
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0) {
            addSelection(startOffset, endOffset);
        }
    }
    int cursorPosition() const override { return Box()->cursorPosition(); }
    void setCursorPosition(int position) override { Box()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override {
        return Box()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(Box()->text().size()); }
    QRect characterRect(int /*offset*/) const override { return {}; }
    int offsetAtPoint(const QPoint &point) const override {
        return Box()->cursorPositionAt(Box()->mapFromGlobal(point));
    }
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override {
        // No attributes: the whole text is one plain run.
        *startOffset = offset < 0 ? -1 : 0;
        *endOffset = offset < 0 ? -1 : characterCount();
        return {};
    }

private:
    QLineEdit *Box() const { return static_cast<QLineEdit *>(widget()); }
};

} // namespace

ReadOnlyBox::ReadOnlyBox(QWidget *parent)
    : QLineEdit(parent) {
    setAlignment(Qt::AlignRight);
    setReadOnly(true); // still takes the focus; its text can be selected and copied
}

QAccessibleInterface *ReadOnlyBoxAccessible(const QString &className, QObject *object) {
    if (className == QLatin1String("widgets::ReadOnlyBox") && object != nullptr) {
        return new ReadOnlyBoxInterface(static_cast<ReadOnlyBox *>(object));
    }
    return nullptr;
}

} // namespace widgets
