#include "widgets/read_only_box.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QToolTip>

namespace widgets {

namespace {

// The steps by which the placeholder's size comes down until the text fits.
constexpr double kPointSizeStep = 0.5;
// Qt's line edits keep this much room inside their contents, across and down.
constexpr int kLineMarginAcross = 2;
constexpr int kLineMarginDown = 1;
constexpr int kPlaceholderFlags = Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap;

bool Fits(const QFont &font, const QString &text, const QRect &room) {
    const QRectF needed = QFontMetricsF(font).boundingRect(QRectF(room), kPlaceholderFlags, text);
    return needed.width() <= room.width() && needed.height() <= room.height();
}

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
        QString own = QAccessibleWidget::text(kind);
        // Why the box is empty, before what the box says of itself.
        if (kind == QAccessible::Description && Box()->text().isEmpty() &&
            !Box()->placeholderText().isEmpty()) {
            return own.isEmpty() ? Box()->placeholderText()
                                 : Box()->placeholderText() + QStringLiteral(", ") + own;
        }
        return own;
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
    // Qt would write the placeholder cut to one line of the box's font: it is written
    // here instead (paintEvent), and Qt's own is drawn in no colour.
    QPalette palette;
    palette.setColor(QPalette::PlaceholderText, Qt::transparent);
    setPalette(palette);
}

bool ReadOnlyBox::ShowsPlaceholder() const {
    return text().isEmpty() && !placeholderText().isEmpty();
}

QRect ReadOnlyBox::PlaceholderRect() const {
    QStyleOptionFrame frame;
    initStyleOption(&frame);
    return style()
        ->subElementRect(QStyle::SE_LineEditContents, &frame, this)
        .marginsRemoved(textMargins())
        .adjusted(kLineMarginAcross, kLineMarginDown, -kLineMarginAcross, -kLineMarginDown);
}

QFont ReadOnlyBox::PlaceholderFont() const {
    // In the box's face, not in bold: a note, not a result.
    QFont shown = font();
    shown.setWeight(QFont::Normal);
    const QString note = placeholderText();
    const QRect room = PlaceholderRect();
    for (int step = 0;; ++step) {
        const double size = font().pointSizeF() - step * kPointSizeStep;
        if (size <= kSmallestPointSize) {
            break;
        }
        shown.setPointSizeF(size);
        if (Fits(shown, note, room)) {
            return shown;
        }
    }
    shown.setPointSizeF(kSmallestPointSize);
    return shown;
}

bool ReadOnlyBox::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip && ShowsPlaceholder() && toolTip().isEmpty()) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), placeholderText(), this);
        return true;
    }
    return QLineEdit::event(event);
}

void ReadOnlyBox::paintEvent(QPaintEvent *event) {
    QLineEdit::paintEvent(event);
    if (!ShowsPlaceholder()) {
        return;
    }
    QPainter painter(this);
    painter.setFont(PlaceholderFont());
    painter.setPen(QApplication::palette(this).color(QPalette::PlaceholderText));
    painter.drawText(PlaceholderRect(), kPlaceholderFlags, placeholderText());
}

QAccessibleInterface *ReadOnlyBoxAccessible(const QString &className, QObject *object) {
    if (className == QLatin1String("widgets::ReadOnlyBox") && object != nullptr) {
        return new ReadOnlyBoxInterface(static_cast<ReadOnlyBox *>(object));
    }
    return nullptr;
}

} // namespace widgets
