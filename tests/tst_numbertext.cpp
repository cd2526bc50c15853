// Reading input texts and writing amounts: the conventions every box and cell relies on.
#include "common/number_text.h"

#include <QTest>

#include <cfloat>
#include <cmath>
#include <limits>

using namespace loan;

// Each slot ending in _data fills a table of rows, and the slot of the same name without the
// suffix runs once per row, reading the columns back with QFETCH.
class TestNumberText : public QObject {
    Q_OBJECT

private slots:
    void parseNumber_data();
    void parseNumber();
    void formatAmount_data();
    void formatAmount();
    void integerText_data();
    void integerText();
    void roundToInt16_data();
    void roundToInt16();
    void roundToInt32_data();
    void roundToInt32();
};

// The rows fix how typed text is read. Blanks and tabs before the number are skipped, and one sign
// may stand directly before the digits. Digits with at most one point are taken, and the first
// other character ends the number. Text that yields no digit gives 0, so an empty box reads as
// zero.
void TestNumberText::parseNumber_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("expected");

    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("empty") << QByteArray("") << 0.0;
    QTest::newRow("whole number") << QByteArray("100000") << 100000.0;
    QTest::newRow("decimal") << QByteArray("5.25") << 5.25;
    QTest::newRow("leading point") << QByteArray(".5") << 0.5;
    QTest::newRow("trailing point") << QByteArray("7.") << 7.0;
    QTest::newRow("lone point") << QByteArray(".") << 0.0;
    QTest::newRow("second point ends the number") << QByteArray("1.2.3") << 1.2;
    QTest::newRow("leading zeros") << QByteArray("007") << 7.0;
    // A comma is no decimal separator here: reading stops at it, so "12,5 abc" gives 12, not 12.5.
    QTest::newRow("comma ends the number") << QByteArray("12,5 abc") << 12.0;
    QTest::newRow("blanks before are skipped") << QByteArray("  7") << 7.0;
    QTest::newRow("tab before is skipped") << QByteArray("\t7") << 7.0;
    QTest::newRow("blank inside ends the number") << QByteArray("1 000") << 1.0;
    QTest::newRow("minus sign") << QByteArray("-5") << -5.0;
    QTest::newRow("plus sign") << QByteArray("+5") << 5.0;
    QTest::newRow("sign alone") << QByteArray("-") << 0.0;
    // A sign must touch the digits. With a blank or a second sign between them, nothing is read
    // and the result is 0.
    QTest::newRow("sign apart from digits") << QByteArray("- 5") << 0.0;
    QTest::newRow("two signs") << QByteArray("--5") << 0.0;
    // No exponent is read, so "1e400" stops at the e and gives 1. An overflowing value can come
    // only from a long run of digits.
    QTest::newRow("exponent is not read") << QByteArray("1e400") << 1.0;
    QTest::newRow("percent sign") << QByteArray("5%") << 5.0;
    QTest::newRow("letters first") << QByteArray("abc") << 0.0;
    QTest::newRow("other digits") << QByteArray("١٢٣") << 0.0;
    QTest::newRow("twenty digits") << QByteArray("99999999999999999999") << 1e20;
    // Four hundred nines exceed the largest double, about 1.8e308, and the rows expect an infinity
    // that keeps the sign.
    QTest::newRow("too many digits") << QByteArray(400, '9') << inf;
    QTest::newRow("too many digits, negative") << "-" + QByteArray(400, '9') << -inf;
    // The lone 1 sits at the 401st decimal place, below the smallest denormal, so the value
    // underflows to 0.
    QTest::newRow("too small a fraction") << "0." + QByteArray(400, '0') + "1" << 0.0;
    QTest::newRow("long line of digits") << QByteArray(100000, '7') << inf;
}

void TestNumberText::parseNumber() {
    QFETCH(QByteArray, text);
    QFETCH(double, expected);
    // The view is built from the array's data and size, so it covers exactly the row's bytes, the
    // 100000-character one included.
    QCOMPARE(ParseNumber(std::string_view(text.constData(), text.size())), expected);
}

// Amounts get two decimals, no thousands grouping and the given separator. Rounding follows the
// double's exact binary value, with exact halves going away from zero. A value that rounds to zero
// cents loses its minus, and infinite or not-a-number values give an empty text.
void TestNumberText::formatAmount_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << 0.0 << "."
                          << "0.00";
    QTest::newRow("rounds up") << 659.955739 << "."
                               << "659.96";
    // 416.6666 - 0.0026 is 416.664, whose third decimal 4 rounds down to 416.66.
    QTest::newRow("rounds down") << 416.6666 - 0.0026 << "."
                                 << "416.66";
    QTest::newRow("no grouping") << 1234567.891 << "."
                                 << "1234567.89";
    QTest::newRow("negative") << -1.5 << "."
                              << "-1.50";
    QTest::newRow("negative that rounds to zero") << -0.004 << "."
                                                  << "0.00";
    QTest::newRow("negative zero") << -0.0 << "."
                                   << "0.00";
    QTest::newRow("tiny negative") << -7.7e-56 << "."
                                   << "0.00";
    // 0.125 and 0.375 are exact in binary, so they are true halves. Both go up, and -0.125 goes to
    // -0.13: away from zero, not to an even cent.
    QTest::newRow("exact half goes up") << 0.125 << "."
                                        << "0.13";
    QTest::newRow("exact half goes up, odd cent") << 0.375 << "."
                                                  << "0.38";
    QTest::newRow("exact negative half goes down") << -0.125 << "."
                                                   << "-0.13";
    // 2.675 and 1.005 are stored slightly below their decimal text and 0.005 slightly above, so
    // the expected cents follow the stored value: 2.67, 1.00 and 0.01.
    QTest::newRow("just below a half (2.675)") << 2.675 << "."
                                               << "2.67";
    QTest::newRow("just below a half (1.005)") << 1.005 << "."
                                               << "1.00";
    QTest::newRow("just above a half (0.005)") << 0.005 << "."
                                               << "0.01";
    QTest::newRow("comma") << 659.955739 << ","
                           << "659,96";
    QTest::newRow("comma, negative") << -58389.38 << ","
                                     << "-58389,38";
    QTest::newRow("two-character separator") << 1.5 << "٫"
                                             << "1٫50";
    QTest::newRow("long separator") << -1234.5 << " dec "
                                    << "-1234 dec 50";
    QTest::newRow("1e17") << 1e17 << "."
                          << "100000000000000000.00";
    // At 1e18 the count of cents, 1e20, is past 2^63, yet the row expects every digit written out.
    QTest::newRow("2^63 cents and beyond") << 1e18 << "."
                                           << "1000000000000000000.00";
    QTest::newRow("smallest denormal") << 4.9e-324 << "."
                                       << "0.00";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "."
                              << "";
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "."
                                    << "";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "."
                                  << "";
}

void TestNumberText::formatAmount() {
    QFETCH(double, value);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    // The separator reaches the function as UTF-8 bytes, so a non-ASCII separator arrives as more
    // than one byte. sep has to outlive the call, since the view points into it.
    const QByteArray sep = separator.toUtf8();
    const std::string text = FormatAmount(value, std::string_view(sep.constData(), sep.size()));
    QCOMPARE(QString::fromStdString(text), expected);
}

// Whole numbers get a sign column: a blank before zero and positive values and a minus before
// negative ones, so " 1" and "-3" are the same width. The rows span the whole int16_t range.
void TestNumberText::integerText_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one") << 1 << " 1";
    QTest::newRow("zero") << 0 << " 0";
    QTest::newRow("negative") << -3 << "-3";
    QTest::newRow("largest") << 32767 << " 32767";
    QTest::newRow("smallest") << -32768 << "-32768";
}

void TestNumberText::integerText() {
    QFETCH(int, value);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(IntegerText(static_cast<std::int16_t>(value))), expected);
}

// Rounding to a 16-bit count goes half to even, and out-of-range or non-finite input gives no
// value. 1.25 years of semiannual instalments is 2.5, which rounds to 2; 1.75 years is 3.5, which
// rounds to 4.
void TestNumberText::roundToInt16_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("hasValue");
    QTest::addColumn<int>("expected");
    QTest::newRow("2.5 to even") << 2.5 << true << 2;
    QTest::newRow("3.5 to even") << 3.5 << true << 4;
    QTest::newRow("0.5 to even") << 0.5 << true << 0;
    QTest::newRow("-2.5 to even") << -2.5 << true << -2;
    QTest::newRow("1.25 years semiannual") << 1.25 * 2 << true << 2;
    QTest::newRow("1.75 years semiannual") << 1.75 * 2 << true << 4;
    QTest::newRow("largest") << 32767.4 << true << 32767;
    // 32767.5 rounds to the even 32768, one past the largest, so there is no value. -32768.5
    // rounds to the even -32768, which still fits.
    QTest::newRow("rounds past the largest") << 32767.5 << false << 0;
    QTest::newRow("smallest, half to even") << -32768.5 << true << -32768;
    QTest::newRow("below the smallest") << -32769.0 << false << 0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false << 0;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false << 0;
}

void TestNumberText::roundToInt16() {
    QFETCH(double, value);
    QFETCH(bool, hasValue);
    QFETCH(int, expected);
    const auto result = RoundToInt16(value);
    QCOMPARE(result.has_value(), hasValue);
    if (hasValue) {
        QCOMPARE(int(*result), expected);
    }
}

// The same half-to-even rule at 32 bits: 2000 × 0.78125 is exactly 1562.5 and goes to 1562, and
// 2812.5 goes to 2812. 2100 × 0.78125 = 1640.625 is past the half and goes to 1641.
void TestNumberText::roundToInt32_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("hasValue");
    QTest::addColumn<int>("expected");
    QTest::newRow("1562.5 to even") << 2000 * 0.78125 << true << 1562;
    QTest::newRow("2812.5 to even") << 2000 * 1.40625 << true << 2812;
    QTest::newRow("1640.625") << 2100 * 0.78125 << true << 1641;
    QTest::newRow("largest") << 2147483647.0 << true << 2147483647;
    // 2147483647.5 rounds to the even 2147483648, past the int32 maximum, so there is no value.
    QTest::newRow("rounds past the largest") << 2147483647.5 << false << 0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false << 0;
}

void TestNumberText::roundToInt32() {
    QFETCH(double, value);
    QFETCH(bool, hasValue);
    QFETCH(int, expected);
    const auto result = RoundToInt32(value);
    QCOMPARE(result.has_value(), hasValue);
    if (hasValue) {
        QCOMPARE(*result, expected);
    }
}

// The functions under test need no application object, so none is created.
QTEST_APPLESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
