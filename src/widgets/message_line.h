// A line that says something to the user (why there is no plan, a list not taken, what
// a command did) and keeps its room: as high as its lines of text whether it says
// anything or not, so that a message coming or going moves nothing around it. A longer
// message wraps between words within the room kept; only one longer still takes more.
// What it says is also its tooltip and, for a screen reader, its description.
#pragma once

#include <QLabel>

namespace widgets {

class MessageLine : public QLabel {
    Q_OBJECT

public:
    // Keeps the room of `lines` lines of its font.
    explicit MessageLine(int lines, QWidget *parent = nullptr);

    // Says `text`; an empty text says nothing.
    void Say(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    int RoomHeight() const;

    int lines_;
};

} // namespace widgets
