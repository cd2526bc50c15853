// Dates as people type them, under the regional date styles the program meets: the
// regional short date with one or two digits for the day and the month, eight digits
// with no separator, ISO 8601 always; a day the calendar lacks is no date, never a near
// one.
#include "calc/typed_date.h"

#include <QString>
#include <QTest>

// Registering DateStyle as a metatype lets it be a QTest column and be read back with QFETCH.
Q_DECLARE_METATYPE(loan::DateStyle)

namespace {

using F = loan::DateStyle::Field;

// Default-constructed, this is the ISO style; the rows below name it after the C locale's
// settings.
const loan::DateStyle kIso;
const loan::DateStyle kItalian{{F::Day, F::Month, F::Year}, {"", "/", "/", ""}, true, true};
const loan::DateStyle kGerman{{F::Day, F::Month, F::Year}, {"", ".", ".", ""}, true, true};
const loan::DateStyle kAmerican{{F::Month, F::Day, F::Year}, {"", "/", "/", ""}, false, false};
const loan::DateStyle kHungarian{{F::Year, F::Month, F::Day}, {"", ". ", ". ", "."}, true, true};
const loan::DateStyle kBulgarian{
    {F::Day, F::Month, F::Year}, {"", ".", ".", " \u0433."}, false, true};

// Builds a Date from its three parts. An invalid combination is not rejected here; only
// ReadTypedDate's result is checked for that.
loan::Date Day(int year, unsigned month, unsigned day) {
    return loan::Date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
}

// What was read, as ISO text; "none" for no date.
QString Read(const QString &text, const loan::DateStyle &style) {
    // The result is converted to ISO text so that rows of every style can compare against one
    // form. An empty optional becomes "none".
    const std::optional<loan::Date> date = loan::ReadTypedDate(text.toStdString(), style);
    return date ? QString::fromStdString(loan::IsoDate(*date)) : QStringLiteral("none");
}

} // namespace

class TestTypedDate : public QObject {
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void everyDateWrittenReadsBack_data();
    void everyDateWrittenReadsBack();
    void layout_data();
    void layout();
};

void TestTypedDate::read_data() {
    QTest::addColumn<loan::DateStyle>("style");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("date");

    // The ways an Italian user types the last day of January 2025.
    for (const char *text : {"31/01/2025", "31/1/2025", "2025-01-31", "2025-1-31", "31012025",
                             " 31/01/2025\t", "31.01.2025", "31-01-2025", "31 / 1 / 2025"}) {
        // All nine forms must give the same date: the regional form with or without padding, ISO
        // with or without padding, eight digits in the style's own order, blanks around the date
        // or around separators, and a dot or hyphen in place of the slash.
        QTest::addRow("Italian: %s", text) << kItalian << text << "2025-01-31";
    }
    QTest::newRow("Italian: the day first") << kItalian << "1/2/2025"
                                            << "2025-02-01";
    QTest::newRow("Italian: a leap day") << kItalian << "29/02/2024"
                                         << "2024-02-29";
    QTest::newRow("Italian: the first plan date") << kItalian << "1/1/0001"
                                                  << "0001-01-01";
    QTest::newRow("Italian: the last plan date") << kItalian << "31/12/9999"
                                                 << "9999-12-31";
    // A four-digit number in first place is taken as a year, so year-month-day with slashes is
    // read even under a day-first style.
    QTest::newRow("Italian: a year written 4 digits first") << kItalian << "2025/01/31"
                                                            << "2025-01-31";

    // Days the calendar lacks, and numbers out of range: no date, never a near one.
    for (const char *text :
         {"30/02/2025", "29/02/2025", "31/04/2025", "32/01/2025", "0/01/2025", "31/13/2025",
          "31/0/2025", "2025-02-30", "2025-13-01", "30022025", "01/01/0000", "0000-01-01"}) {
        // Each text names a day, month or year outside the calendar or before year 1. The reader
        // must reject it and not roll it into a neighbouring date, as 30 February could become 2
        // March.
        QTest::addRow("Italian, no such day: %s", text) << kItalian << text << "none";
    }
    // Texts that are not a date in any of the ways read.
    for (const char *text :
         {"", "  ", "31/01/25", "31/01/02025", "031/01/2025", "31/01", "31//01/2025",
          "31/01/2025/1", "31/01/2025x", "x31/01/2025", "3101202", "310120251", "31 01 2025",
          "31,01,2025", "-31/01/2025", "31/01/ 2025 12:00", "trentuno gennaio"}) {
        // These fail on shape: a year of two or five digits, a day of three digits, a missing or
        // extra field, an empty field, stray characters, seven or nine digits, blanks as the only
        // separators, commas, a sign, or a time after the date.
        QTest::addRow("Italian, not a date: \"%s\"", text) << kItalian << text << "none";
    }

    QTest::newRow("US: the month first") << kAmerican << "1/31/2025"
                                         << "2025-01-31";
    // Eight digits follow the style's own field order, so 01312025 is month 01, day 31, year 2025.
    QTest::newRow("US: eight digits, the month first") << kAmerican << "01312025"
                                                       << "2025-01-31";
    QTest::newRow("US: ISO too") << kAmerican << "2025-01-31"
                                 << "2025-01-31";
    // Read in month-first order, 31 is the month, so the text is no date; the reader never swaps
    // the fields to fit.
    QTest::newRow("US: a day first is a 31st month") << kAmerican << "31/1/2025"
                                                     << "none";
    QTest::newRow("German") << kGerman << "31.1.2025"
                            << "2025-01-31";
    QTest::newRow("German, with a slash") << kGerman << "31/01/2025"
                                          << "2025-01-31";
    QTest::newRow("Hungarian, as written") << kHungarian << "2025. 01. 31."
                                           << "2025-01-31";
    QTest::newRow("Hungarian, short") << kHungarian << "2025.1.31"
                                      << "2025-01-31";
    QTest::newRow("Bulgarian, as written") << kBulgarian << "31.01.2025 \u0433."
                                           << "2025-01-31";
    // The trailing text of the style may be left off when typing.
    QTest::newRow("Bulgarian, without its year's word") << kBulgarian << "31.1.2025"
                                                        << "2025-01-31";
    QTest::newRow("C settings: ISO") << kIso << "2025-01-31"
                                     << "2025-01-31";
    QTest::newRow("C settings: eight digits are ISO's order") << kIso << "20250131"
                                                              << "2025-01-31";
    // An ISO style reads only year-first orders, so a day-first text gives no date.
    QTest::newRow("C settings: a day first is not read") << kIso << "31/01/2025"
                                                         << "none";
}

void TestTypedDate::read() {
    QFETCH(loan::DateStyle, style);
    QFETCH(QString, text);
    QFETCH(QString, date);
    QCOMPARE(Read(text, style), date);
}

void TestTypedDate::everyDateWrittenReadsBack_data() {
    QTest::addColumn<loan::DateStyle>("style");
    // Each pair gives the row name and the style to test; the name stays a plain string for
    // newRow.
    for (const auto &[name, style] :
         {std::pair{"ISO", kIso}, std::pair{"Italian", kItalian}, std::pair{"German", kGerman},
          std::pair{"US", kAmerican}, std::pair{"Hungarian", kHungarian},
          std::pair{"Bulgarian", kBulgarian}}) {
        QTest::newRow(name) << style;
    }
}

// What the program writes in a style, the user may type back into a box of that style.
void TestTypedDate::everyDateWrittenReadsBack() {
    QFETCH(loan::DateStyle, style);
    // The dates cover the first and last plan dates, a year shorter than four digits, a leap day,
    // and both one- and two-digit days and months.
    for (const loan::Date date : {Day(1, 1, 1), Day(7, 3, 5), Day(2024, 2, 29), Day(2025, 1, 31),
                                  Day(2025, 12, 1), Day(9999, 12, 31)}) {
        const std::string text = loan::DateText(date, style);
        const std::optional<loan::Date> read = loan::ReadTypedDate(text, style);
        // The message shows the written text, so a failure tells which form could not be read
        // back.
        QVERIFY2(read && *read == date, text.c_str());
    }
}

// DateLayout writes placeholder letters in the style's field order with its own separators. The
// day and month always take two letters even when the style leaves them unpadded, as the US row
// shows.
void TestTypedDate::layout_data() {
    QTest::addColumn<loan::DateStyle>("style");
    QTest::addColumn<QString>("layout");
    QTest::newRow("Italian") << kItalian << "GG/MM/AAAA";
    QTest::newRow("US") << kAmerican << "MM/GG/AAAA";
    QTest::newRow("ISO") << kIso << "AAAA-MM-GG";
    // The Hungarian trailing dot is kept in the layout, just like the separators between fields.
    QTest::newRow("Hungarian") << kHungarian << "AAAA. MM. GG.";
}

void TestTypedDate::layout() {
    QFETCH(loan::DateStyle, style);
    QFETCH(QString, layout);
    QCOMPARE(QString::fromStdString(loan::DateLayout(style)), layout);
}

QTEST_APPLESS_MAIN(TestTypedDate)
#include "tst_typed_date.moc"
