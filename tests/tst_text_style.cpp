// The regional style of the plan's texts: dates written in a style, and the style read
// from Qt's regional settings (any locale Qt knows, whatever the machine has generated).
#include "calc/plan_texts.h"
#include "qttext/text_style.h"
#include "qttext/utf8_text.h"

#include <QTest>

// Registering DateStyle and Date as metatypes lets them be QTest columns and be read back with
// QFETCH.
Q_DECLARE_METATYPE(loan::DateStyle)
Q_DECLARE_METATYPE(loan::Date)

namespace {

// Builds a calendar date from year, month and day through the chrono year/month/day operators, so
// each row below can state its date in one call.
loan::Date Day(int y, unsigned m, unsigned d) {
    return std::chrono::year(y) / std::chrono::month(m) / std::chrono::day(d);
}

} // namespace

class TestTextStyle : public QObject {
    Q_OBJECT

private slots:
    void datesWritten_data();
    void datesWritten();
    void styleOfLocale_data();
    void styleOfLocale();
    void styleOfFormat_data();
    void styleOfFormat();
};

// A DateStyle lists the three fields in order, four texts (before the first field, after the
// first, after the second, after the last), and two flags; the rows show the first flag pads the
// day to two digits and the second pads the month, as the Bulgarian style writes 5 March as
// "5.03". The year is always four digits, whatever the flags.
void TestTextStyle::datesWritten_data() {
    using F = loan::DateStyle::Field;
    // A default DateStyle writes ISO 8601, year-month-day with hyphens.
    const loan::DateStyle iso;
    const loan::DateStyle italian{{F::Day, F::Month, F::Year}, {"", "/", "/", ""}, true, true};
    const loan::DateStyle american{{F::Month, F::Day, F::Year}, {"", "/", "/", ""}, false, false};
    const loan::DateStyle hungarian{{F::Year, F::Month, F::Day}, {"", ". ", ". ", "."}, true, true};
    const loan::DateStyle bulgarian{
        {F::Day, F::Month, F::Year}, {"", ".", ".", " \u0433."}, false, true};
    QTest::addColumn<loan::DateStyle>("style");
    QTest::addColumn<loan::Date>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("ISO") << iso << Day(2025, 1, 31) << "2025-01-31";
    // Both ends of the plan's date range keep four year digits, so year 1 is written "0001".
    QTest::newRow("ISO, the first plan date") << iso << Day(1, 1, 1) << "0001-01-01";
    QTest::newRow("ISO, the last plan date") << iso << Day(9999, 12, 31) << "9999-12-31";
    QTest::newRow("day first, padded") << italian << Day(2025, 3, 5) << "05/03/2025";
    // Year 7 under the Italian style comes out "0007", showing that the padding flags never
    // shorten the year.
    QTest::newRow("a year of one digit, four") << italian << Day(7, 3, 5) << "05/03/0007";
    QTest::newRow("month first, unpadded") << american << Day(2025, 3, 5) << "3/5/2025";
    QTest::newRow("month first, two digits each") << american << Day(2025, 12, 31) << "12/31/2025";
    QTest::newRow("texts after the year and the day")
        << hungarian << Day(2025, 3, 5) << "2025. 03. 05.";
    // The trailing text comes after the year here, with no other text before the first field.
    QTest::newRow("a text after the year") << bulgarian << Day(2025, 3, 5) << "5.03.2025 \u0433.";
}

// Each row is checked twice: once through DateText, which returns a new string, and once through
// AppendDate.
void TestTextStyle::datesWritten() {
    QFETCH(loan::DateStyle, style);
    QFETCH(loan::Date, date);
    QFETCH(QString, text);
    QCOMPARE(qttext::FromUtf8(loan::DateText(date, style)), text);
    // Starting from "x" shows AppendDate adds to the end of the string without replacing what is
    // already there.
    std::string appended = "x";
    loan::AppendDate(appended, date, style);
    QCOMPARE(qttext::FromUtf8(appended), u'x' + text);
}

// The short date of each locale, with a four-digit year, and its decimal separator.
void TestTextStyle::styleOfLocale_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("fifthOfMarch");
    QTest::addColumn<QString>("lastOfYear");
    QTest::addColumn<QString>("separator");
    QTest::newRow("Italian") << QLocale(QStringLiteral("it_IT")) << "05/03/2025"
                             << "31/12/2025"
                             << ",";
    QTest::newRow("German") << QLocale(QStringLiteral("de_DE")) << "05.03.2025"
                            << "31.12.2025"
                            << ",";
    QTest::newRow("US English") << QLocale(QStringLiteral("en_US")) << "3/5/2025"
                                << "12/31/2025"
                                << ".";
    // The C locale has no regional short date, so its style comes out as ISO 8601.
    QTest::newRow("C: ISO 8601") << QLocale::c() << "2025-03-05"
                                 << "2025-12-31"
                                 << ".";
    QTest::newRow("Swedish, already ISO") << QLocale(QStringLiteral("sv_SE")) << "2025-03-05"
                                          << "2025-12-31"
                                          << ",";
    QTest::newRow("Hungarian, year first with dots")
        << QLocale(QStringLiteral("hu_HU")) << "2025. 03. 05."
        << "2025. 12. 31."
        << ",";
    // Korean leaves the day and month unpadded but keeps the year first, so the same fifth of
    // March is "2025. 3. 5.".
    QTest::newRow("Korean, unpadded") << QLocale(QStringLiteral("ko_KR")) << "2025. 3. 5."
                                      << "2025. 12. 31."
                                      << ".";
    QTest::newRow("Bulgarian, a quoted text")
        << QLocale(QStringLiteral("bg_BG")) << "5.03.2025 \u0433."
        << "31.12.2025 \u0433."
        << ",";
    // The direction marks between the fields stay in the written date. The expected separator is
    // the locale's own decimalPoint, so this row only checks that it is carried over as it is.
    QTest::newRow("Egyptian Arabic, direction marks")
        << QLocale(QStringLiteral("ar_EG")) << "5\u200f/3\u200f/2025"
        << "31\u200f/12\u200f/2025" << QLocale(QStringLiteral("ar_EG")).decimalPoint();
}

void TestTextStyle::styleOfLocale() {
    QFETCH(QLocale, locale);
    QFETCH(QString, fifthOfMarch);
    QFETCH(QString, lastOfYear);
    QFETCH(QString, separator);
    // TextStyleOf derives both the date style and the decimal separator from one locale. The test
    // reads the two from the same result.
    const loan::TextStyle style = qttext::TextStyleOf(locale);
    QCOMPARE(qttext::FromUtf8(loan::DateText(Day(2025, 3, 5), style.dates)), fifthOfMarch);
    QCOMPARE(qttext::FromUtf8(loan::DateText(Day(2025, 12, 31), style.dates)), lastOfYear);
    QCOMPARE(qttext::FromUtf8(style.decimalSeparator), separator);
}

// Formats that are not a day, a month and a year in numbers give ISO 8601.
void TestTextStyle::styleOfFormat_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text"); // of 5 March 2025
    // A two-digit year in the format is still written with four digits, as "2025".
    QTest::newRow("two-digit year, four written") << "dd/MM/yy"
                                                  << "05/03/2025";
    // Two single quotes inside a format give one literal quote between the fields.
    QTest::newRow("a quote in quotes") << "d''M''yyyy"
                                       << "5'3'2025";
    // Letters inside quotes are kept as text and not read as format fields.
    QTest::newRow("a text in quotes with letters") << "'am' d.M.yyyy"
                                                   << "am 5.3.2025";
    // Names of months or days, a missing year, a repeated field, a time part or an empty format
    // cannot be written with the three numeric fields, so each falls back to the ISO style.
    QTest::newRow("a month's name") << "d MMM yyyy"
                                    << "2025-03-05";
    QTest::newRow("a day's name") << "dddd d/M/yyyy"
                                  << "2025-03-05";
    QTest::newRow("no year") << "dd/MM"
                             << "2025-03-05";
    QTest::newRow("two days") << "d/d/yyyy"
                              << "2025-03-05";
    QTest::newRow("a time") << "yyyy-MM-dd hh:mm"
                            << "2025-03-05";
    QTest::newRow("empty") << ""
                           << "2025-03-05";
    // A quote left open runs to the end of the format, and its text is kept, so this format still
    // gives a usable style.
    QTest::newRow("an unclosed quote") << "d/M/yyyy 'x"
                                       << "5/3/2025 x";
}

void TestTextStyle::styleOfFormat() {
    QFETCH(QString, format);
    QFETCH(QString, text);
    QCOMPARE(qttext::FromUtf8(loan::DateText(Day(2025, 3, 5), qttext::DateStyleOf(format))), text);
}

// The tests need no QApplication, so the appless main is enough.
QTEST_APPLESS_MAIN(TestTextStyle)
#include "tst_text_style.moc"
