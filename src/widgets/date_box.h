// A box for a date, typed as people type it or picked from a calendar.
//
// - What is typed is read by the program's one rule for typed dates
//   (calc/typed_date.h): "31/1/2025", "31/01/2025", "31012025" under Italian settings,
//   "2025-01-31" under any. The text stays the user's: one that names no day of the
//   calendar ("30/02/2025") stays as typed and reads as no date, never as a near one.
//   What a request makes of it is the window's to say (RequestText).
// - Tab, Shift+Tab, an Alt letter or the click that brings the focus select the whole
//   text, so that a date typed in one go replaces it.
// - The calendar opens from the picture at the box's right end, or with Alt+Down or F4;
//   a day chosen there (a click, or Enter) is written into the box; Escape closes it
//   and leaves the box as it was.
// - Dates are read and written in the regional short date of the box's locale
//   (qttext::TextStyleOf), with a four-digit year.
#pragma once

#include "calc/due_dates.h"
#include "calc/plan_texts.h"

#include <QLineEdit>

#include <optional>
#include <string>
#include <string_view>

class QAction;
class QCalendarWidget;

namespace widgets {

class DateBox : public QLineEdit {
    Q_OBJECT

public:
    explicit DateBox(QWidget *parent = nullptr);

    // The date the text names; no value when it names none.
    std::optional<loan::Date> Date() const;
    // Writes `date` in the regional style.
    void SetDate(loan::Date date);

    // The text a request holds for the box ("AAAA-MM-GG", calc/request.h): the date the
    // box names, else the text as typed, which a request then refuses as no date.
    std::string RequestText() const;
    // Shows a request's text: a date in the regional style, anything else as it stands.
    void SetRequestText(std::string_view text);

    // How the box writes a date, for telling the user: "GG/MM/AAAA".
    QString Layout() const;

    void ShowCalendar();
    // The calendar's window while it is open; null otherwise.
    QWidget *CalendarPopup() const;
    QCalendarWidget *Calendar() const { return calendar_; }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    loan::DateStyle Style() const;
    void Choose(const QDate &date);
    void DrawCalendarPicture();

    QAction *calendarAction_;
    QWidget *popup_ = nullptr; // made when first opened
    QCalendarWidget *calendar_ = nullptr;
    bool selectOnPress_ = false;
};

} // namespace widgets
