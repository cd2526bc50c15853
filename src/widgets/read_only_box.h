// A result box: a single-line box the user can read, select and copy from, but not
// type into. A screen reader is told just that: text that is not editable.
//
// Its placeholder text says why it is empty (a reason there is no plan). It is written
// whole, never cut: in the box's face, not in bold, smaller than the box's own size
// where that one is too large for it, on two lines if need be. It is also the box's
// tooltip and, for a screen reader, the start of the box's description.
#pragma once

#include <QFont>
#include <QLineEdit>
#include <QRect>

class QAccessibleInterface;

namespace widgets {

class ReadOnlyBox : public QLineEdit {
    Q_OBJECT

public:
    explicit ReadOnlyBox(QWidget *parent = nullptr);

    // Where the placeholder text is written, and in what font: the largest size, up to
    // the box's own, at which the whole text fits there, lines broken between words.
    QRect PlaceholderRect() const;
    QFont PlaceholderFont() const;

    // The smallest size the placeholder text is written in, whatever the box's room.
    static constexpr double kSmallestPointSize = 6;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool ShowsPlaceholder() const;
};

// The accessible interface of a ReadOnlyBox; null for any other object. For
// QAccessible::installFactory.
QAccessibleInterface *ReadOnlyBoxAccessible(const QString &className, QObject *object);

} // namespace widgets
