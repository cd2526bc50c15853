/*
 * Holds a label's height at a fixed number of text lines. Each of the three size queries takes the
 * larger of QLabel's own answer and RoomHeight, so messages of up to that many lines leave the
 * layout unchanged.
 */
#include "widgets/message_line.h"

#include <algorithm>

namespace widgets {

MessageLine::MessageLine(int lines, QWidget *parent)
    : QLabel(parent)
    , lines_(lines) {
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextFormat(Qt::PlainText);
}

void MessageLine::Say(const QString &text) {
    setText(text);
    setToolTip(text);
    setAccessibleDescription(text);
}

int MessageLine::RoomHeight() const {
    const QMargins margins = contentsMargins();
    // For example, 2 lines at a spacing of 16, margin 0 and content margins of 2 and 2 give 32 + 0
    // + 4 = 36 pixels.
    return lines_ * fontMetrics().lineSpacing() + 2 * margin() + margins.top() + margins.bottom();
}

QSize MessageLine::sizeHint() const {
    const QSize own = QLabel::sizeHint();
    return {own.width(), std::max(own.height(), RoomHeight())};
}

QSize MessageLine::minimumSizeHint() const {
    const QSize own = QLabel::minimumSizeHint();
    return {own.width(), std::max(own.height(), RoomHeight())};
}

int MessageLine::heightForWidth(int width) const {
    return std::max(QLabel::heightForWidth(width), RoomHeight());
}

} // namespace widgets
