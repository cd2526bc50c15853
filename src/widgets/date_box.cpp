/*
 * Holds a date as text in a QLineEdit that reads and writes it in the locale's regional style, and
 * converts it to and from a request's ISO text. A trailing action, whose calendar picture is drawn
 * here in the text's colour, opens a popup calendar. The calendar is made on its first opening and
 * then reused. A chosen day closes the popup, is written back as text and returns the focus to the
 * box. The focus and mouse handlers cooperate through one flag, so that the click that brings the
 * focus selects the whole text.
 */
#include "widgets/date_box.h"

#include "calc/typed_date.h"
#include "qttext/text_style.h"
#include "qttext/utf8_text.h"

#include <QAction>
#include <QCalendarWidget>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace widgets {

namespace {

// The action's text, which is also the popup's accessible name.
const QString kCalendarText = QStringLiteral("Calendario");
const QString kCalendarTip = QStringLiteral("Scegli la data dal calendario (Alt+Giù o F4)");

// The picture's size, in the icons' own units.
constexpr int kPictureSize = 16;

// No range check here: the date's year, month and day become a QDate field by field.
QDate QDateOf(loan::Date date) {
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day()))};
}

// Only reached with a valid QDate, since Choose drops invalid ones.
loan::Date DateOf(const QDate &date) {
    return loan::Date{std::chrono::year(date.year()),
                      std::chrono::month(static_cast<unsigned>(date.month())),
                      std::chrono::day(static_cast<unsigned>(date.day()))};
}

} // namespace

// The action sits at the box's right end. Its picture is drawn at once and drawn again when the
// palette or enabled state changes.
DateBox::DateBox(QWidget *parent)
    : QLineEdit(parent)
    , calendarAction_(new QAction(kCalendarText, this)) {
    calendarAction_->setToolTip(kCalendarTip);
    addAction(calendarAction_, QLineEdit::TrailingPosition);
    connect(calendarAction_, &QAction::triggered, this, &DateBox::ShowCalendar);
    DrawCalendarPicture();
}

// Taken from the locale on every call, so a change of locale changes both reading and writing at
// once.
loan::DateStyle DateBox::Style() const {
    return qttext::TextStyleOf(locale()).dates;
}

std::optional<loan::Date> DateBox::Date() const {
    return loan::ReadTypedDate(text().toStdString(), Style());
}

void DateBox::SetDate(loan::Date date) {
    setText(qttext::FromUtf8(loan::DateText(date, Style())));
}

// Under Italian settings "31/01/2025" gives "2025-01-31", while "30/02/2025" names no date and is
// passed on unchanged.
std::string DateBox::RequestText() const {
    const std::optional<loan::Date> date = Date();
    return date ? loan::IsoDate(*date) : text().toStdString();
}

// A text that is not an ISO date is shown exactly as received, not blanked.
void DateBox::SetRequestText(std::string_view text) {
    if (const std::optional<loan::Date> date = loan::ParseIsoDate(text)) {
        SetDate(*date);
    } else {
        setText(qttext::FromUtf8(text));
    }
}

QString DateBox::Layout() const {
    return qttext::FromUtf8(loan::DateLayout(Style()));
}

// Null both before the first opening and after the popup has closed, by Escape or by a choice.
QWidget *DateBox::CalendarPopup() const {
    return popup_ != nullptr && popup_->isVisible() ? popup_ : nullptr;
}

// The calendar's locale and selected date are refreshed on every opening, not just the first,
// because the box's locale and text may have changed since.
void DateBox::ShowCalendar() {
    if (popup_ == nullptr) {
        popup_ = new QFrame(this, Qt::Popup);
        popup_->setObjectName(QStringLiteral("calendarPopup"));
        popup_->setAccessibleName(kCalendarText);
        calendar_ = new QCalendarWidget(popup_);
        calendar_->setObjectName(QStringLiteral("calendar"));
        // The range covers every year of four digits.
        calendar_->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
        calendar_->setGridVisible(true);
        auto *layout = new QVBoxLayout(popup_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(calendar_);
        // A click on a day, or Enter, chooses it; the keys only move over the days.
        connect(calendar_, &QCalendarWidget::clicked, this, &DateBox::Choose);
        // `activated` covers Enter, so the arrow keys alone only move the selection without
        // choosing.
        connect(calendar_, &QCalendarWidget::activated, this, &DateBox::Choose);
    }
    calendar_->setLocale(locale());
    const std::optional<loan::Date> shown = Date();
    // The typed date when it reads as one, else today.
    calendar_->setSelectedDate(shown ? QDateOf(*shown) : QDate::currentDate());

    // Under the box, or above it where the free area ends below; inside it across.
    popup_->adjustSize();
    const QSize size = popup_->size();
    const QRect free = screen()->availableGeometry();
    QPoint place = mapToGlobal(QPoint(0, height()));
    // Example: the free area ends at y 1079, the box's bottom is at 1000 and the popup is 200
    // high; 1200 > 1080, so the popup goes above the box's top, but never above the free area's
    // top.
    if (place.y() + size.height() > free.bottom() + 1) {
        place.setY(std::max(free.top(), mapToGlobal(QPoint(0, 0)).y() - size.height()));
    }
    // The max keeps clamp's bounds ordered when the popup is wider than the free area; it then
    // starts at the left edge.
    place.setX(
        std::clamp(place.x(), free.left(), std::max(free.left(), free.right() + 1 - size.width())));
    popup_->move(place);
    popup_->show();
    // The focus goes to the calendar, so the arrow keys move over the days at once.
    calendar_->setFocus(Qt::PopupFocusReason);
}

void DateBox::Choose(const QDate &date) {
    if (!date.isValid()) {
        return;
    }
    // The popup closes before the text is set. activateWindow then gives the box's window back its
    // activation, since the popup was a window of its own.
    popup_->close();
    SetDate(DateOf(date));
    activateWindow();
    setFocus(Qt::PopupFocusReason);
}

// Only a focus brought by the mouse arms the flag; Qt itself selects the text for keyboard
// reasons.
void DateBox::focusInEvent(QFocusEvent *event) {
    // Qt selects the text for the keys that bring the focus; the click that brings it
    // selects it too, on its press.
    selectOnPress_ = event->reason() == Qt::MouseFocusReason;
    QLineEdit::focusInEvent(event);
}

void DateBox::mousePressEvent(QMouseEvent *event) {
    // The base press runs first and places the cursor. selectAll then overrides it, once only, on
    // the press that brought the focus.
    QLineEdit::mousePressEvent(event);
    if (selectOnPress_) {
        selectOnPress_ = false;
        selectAll();
    }
}

void DateBox::keyPressEvent(QKeyEvent *event) {
    const bool altDown = event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier;
    // F4 counts only without modifiers. These keys never reach QLineEdit.
    if (altDown || (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier)) {
        ShowCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateBox::changeEvent(QEvent *event) {
    QLineEdit::changeEvent(event);
    // The picture follows the text colour, which differs between enabled and disabled.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) {
        DrawCalendarPicture();
    }
}

// A page of a calendar in the text's colour: a band along its top and the days in rows.
void DateBox::DrawCalendarPicture() {
    // The pixmap is made at the device pixel ratio but drawn in 16-unit coordinates, so it stays
    // sharp on high-density screens.
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(QSize(kPictureSize, kPictureSize) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    const QColor ink =
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text);
    QPainter painter(&picture);
    painter.setPen(QPen(ink, 1));
    // The half-unit offsets put the 1-unit pen on pixel centres, so the outline is crisp.
    painter.drawRect(QRectF(1.5, 2.5, 12, 11));
    painter.fillRect(QRectF(1.5, 2.5, 12.5, 3), ink);
    // The days are two rows of three 2×2 squares, three units apart.
    for (int row = 0; row < 2; ++row) {
        for (int day = 0; day < 3; ++day) {
            painter.fillRect(QRectF(4 + 3 * day, 7.5 + 3 * row, 2, 2), ink);
        }
    }
    painter.end();
    calendarAction_->setIcon(QIcon(picture));
}

} // namespace widgets
