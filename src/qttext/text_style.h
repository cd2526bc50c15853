// The regional style of the plan's texts (calc/plan_texts.h) from Qt's regional
// settings: where every Qt reader of a plan (the windows, the printed plan, the
// command line) reads them, so that they all write amounts and dates alike.
#pragma once

#include "calc/plan_texts.h"

#include <QLocale>

namespace qttext {

// The decimal separator of `locale`, and how it writes a short date, but always with
// a four-digit year: the day, the month and the year in the order of its short date
// format, with the texts around them and its padding (dd/MM/yy gives 31/01/2025,
// M/d/yy gives 1/31/2025). ISO 8601 ("2025-01-31") under the C settings, and for a
// short format that is not a day, a month and a year in numbers.
loan::TextStyle TextStyleOf(const QLocale &locale);

// The date style of a Qt date format ("dd/MM/yy"), any run of y a four-digit year; ISO
// 8601 for a format with any other field (a month's or a day's name, a time) or without
// exactly one day, one month and one year.
loan::DateStyle DateStyleOf(const QString &format);

} // namespace qttext
