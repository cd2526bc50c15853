// The annuity formulas and the panel calculation, against worked examples and against
// figures computed offline at high precision (tests/exact_plans.py).
#include "calc/annuity.h"
#include "calc/plan.h"
#include "calc/plan_texts.h"
#include "calc/plan_words.h"
#include "common/number_text.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

using namespace loan;

// The three enums are used as QTest data columns and read back with QFETCH, which needs each type
// declared to Qt's meta-type system.
Q_DECLARE_METATYPE(loan::Frequency)
Q_DECLARE_METATYPE(loan::PaymentTiming)
Q_DECLARE_METATYPE(loan::PlanProblem)

namespace {

// Short names for the two timings, so that each data row fits on one line.
constexpr auto End = PaymentTiming::EndOfPeriod;
constexpr auto Start = PaymentTiming::StartOfPeriod;

// Reads the std::string's bytes as UTF-8, so accented letters in file names compare correctly
// against QString literals.
QString q(const std::string &s) {
    return QString::fromStdString(s);
}

// The four results as the window's boxes show them.
QStringList texts(const Plan &r, std::string_view separator = ".") {
    QStringList out;
    // The separator becomes the decimal mark of every figure. For example, "," turns 659.96 into
    // "659,96", as regionalSeparator checks.
    for (const auto &t : ResultTexts(r, TextStyle{std::string(separator)})) {
        out << q(t);
    }
    return out;
}

// The five texts of instalment k's row as the window's grid shows them.
QStringList rowTexts(const Plan &r, int k, std::string_view separator = ".") {
    QStringList out;
    // The expected rows in workedExamples and hardPlansMatchExactFigures show the five columns.
    // Index 0 is the instalment number with a leading blank (" 1"), 1 is the interest, 2 the
    // principal portion, 3 the principal repaid so far and 4 the balance owed.
    for (const ScheduleColumn column : kPlainColumns) {
        std::string text;
        // Callers number instalments from 1 and the plan stores them from 0, hence k - 1. This
        // helper does not check k against the row count.
        AppendCell(text, r, std::size_t(k - 1), column, NumberStyle::Signed,
                   TextStyle{std::string(separator)});
        out << q(text);
    }
    return out;
}

// The text of the last row's cell in `column`.
QString lastCell(const Plan &r, int column) {
    // The last instalment's number equals the row count, so that count is passed as k. The column
    // index is as in rowTexts: 3 is the principal repaid and 4 is the balance owed.
    return rowTexts(r, int(r.instalments.size())).at(column);
}

// Passes the inputs as typed text, the way the window would. previous defaults to empty results,
// and nothingToShow uses it to see which fields survive a refused plan.
Plan compute(const char *amount, const char *rate, const char *years, Frequency frequency,
             PaymentTiming timing, const PlanResults &previous = {}) {
    return ComputePlan({amount, rate, years, frequency, timing}, previous);
}

} // namespace

// Qt Test runs each private slot as a test. A slot named x_data fills a table, and x then runs
// once per row, reading the columns with QFETCH.
class TestCalc : public QObject {
    Q_OBJECT

private slots:
    void formulas_data();
    void formulas();
    void scheduleConstants();
    void workedExamples_data();
    void workedExamples();
    void fractionalPlan();
    void fractionalCountRounding_data();
    void fractionalCountRounding();
    void wholePlanAddsUp_data();
    void wholePlanAddsUp();
    void hardPlansMatchExactFigures_data();
    void hardPlansMatchExactFigures();
    void nothingToShow_data();
    void nothingToShow();
    void secondCommandReplacesFirst();
    void regionalSeparator();
    void noTextIsEverNanInfOrNegativeZero();
    void fileName_data();
    void fileName();
    void everyChoiceHasItsWords();
};

// These rows call AnnuityPayment and InterestPortion directly, with no texts involved. For a
// positive pv both return negative figures, as money paid out. With a negative rate the interest
// comes back positive.
void TestCalc::formulas_data() {
    QTest::addColumn<bool>("payment"); // AnnuityPayment, else InterestPortion
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("period");
    QTest::addColumn<double>("periods");
    QTest::addColumn<double>("pv");
    QTest::addColumn<PaymentTiming>("timing");
    QTest::addColumn<double>("expected");

    // m is the monthly rate for 5 % a year, 0.05 / 12, and 240 periods make 20 years.
    const double m = 0.05 / 12;
    QTest::newRow("payment, monthly, end")
        << true << m << 0.0 << 240.0 << 1e5 << End << -659.955739;
    QTest::newRow("payment, monthly, start")
        << true << m << 0.0 << 240.0 << 1e5 << Start << -657.217334;
    // With end-of-period payment, the first interest is the whole balance times the rate: 100000 ×
    // 0.05 / 12 = 416.666667.
    QTest::newRow("interest 1, end") << false << m << 1.0 << 240.0 << 1e5 << End << -416.666667;
    QTest::newRow("interest 2, end") << false << m << 2.0 << 240.0 << 1e5 << End << -415.652962;
    QTest::newRow("interest 240, end") << false << m << 240.0 << 240.0 << 1e5 << End << -2.738406;
    // With start-of-period payment, the first instalment is paid before any interest accrues, so
    // its interest portion is zero.
    QTest::newRow("interest 1, start") << false << m << 1.0 << 240.0 << 1e5 << Start << 0.0;
    QTest::newRow("interest 2, start") << false << m << 2.0 << 240.0 << 1e5 << Start << -413.928261;
    QTest::newRow("interest 240, start")
        << false << m << 240.0 << 240.0 << 1e5 << Start << -2.727043;
    // 3 % per period over 6 periods is the semiannual worked example: 6 % a year on 10000 over 3
    // years.
    QTest::newRow("payment 3 %, 6, end")
        << true << 0.03 << 0.0 << 6.0 << 1e4 << End << -1845.975005;
    QTest::newRow("payment 3 %, 6, start")
        << true << 0.03 << 0.0 << 6.0 << 1e4 << Start << -1792.208742;
    // The period count may be fractional. With 2.5 periods the payment, 43542.68, lies between the
    // 2-period payment (53780.49) and the 3-period one.
    QTest::newRow("fractional periods, end")
        << true << 0.05 << 0.0 << 2.5 << 1e5 << End << -43542.679118;
    QTest::newRow("fractional periods, start")
        << true << 0.05 << 0.0 << 2.5 << 1e5 << Start << -41469.218208;
    QTest::newRow("two periods") << true << 0.05 << 0.0 << 2.0 << 1e5 << End << -53780.487805;
    // This is the second interest of a plan with exactly 2 periods. The first payment repays
    // 53780.49 - 5000 = 48780.49, which leaves 51219.51, and 51219.51 × 0.05 = 2560.98.
    QTest::newRow("interest of its own plan")
        << false << 0.05 << 2.0 << 2.0 << 1e5 << End << -2560.975610;
    // A negative rate: the balance shrinks by itself, and the interest is negative.
    const double n = -0.05 / 12;
    QTest::newRow("payment, -5 %, monthly, end")
        << true << n << 0.0 << 240.0 << 1e5 << End << -241.690679;
    QTest::newRow("payment, -5 %, monthly, start")
        << true << n << 0.0 << 240.0 << 1e5 << Start << -242.701938;
    QTest::newRow("interest 2, -5 %, end")
        << false << n << 2.0 << 240.0 << 1e5 << End << 413.923511;
    QTest::newRow("interest 2, -5 %, start")
        << false << n << 2.0 << 240.0 << 1e5 << Start << 415.655409;
    QTest::newRow("interest 240, -5 %, start")
        << false << n << 240.0 << 240.0 << 1e5 << Start << 1.015489;
    // At zero rate the payment is simply pv / periods, 12000 / 3 = 4000, for either timing.
    QTest::newRow("zero rate, end") << true << 0.0 << 0.0 << 3.0 << 12000.0 << End << -4000.0;
    QTest::newRow("zero rate, start") << true << 0.0 << 0.0 << 3.0 << 12000.0 << Start << -4000.0;
    // At zero rate every interest portion is zero, for each of the 3 periods and both timings.
    for (int k = 1; k <= 3; ++k) {
        for (PaymentTiming t : {End, Start}) {
            QTest::addRow("zero rate, interest %d, %s", k, t == End ? "end" : "start")
                << false << 0.0 << double(k) << 3.0 << 12000.0 << t << 0.0;
        }
    }
}

void TestCalc::formulas() {
    QFETCH(bool, payment);
    QFETCH(double, rate);
    QFETCH(double, period);
    QFETCH(double, periods);
    QFETCH(double, pv);
    QFETCH(PaymentTiming, timing);
    QFETCH(double, expected);
    const double got = payment ? AnnuityPayment(rate, periods, pv, 0, timing)
                               : InterestPortion(rate, period, periods, pv, 0, timing);
    // The expected values are given to six decimals, so their own rounding error is at most 5e-7,
    // inside the 1e-6 allowed. On failure the message prints the computed value to nine decimals.
    QVERIFY2(std::fabs(got - expected) < 1e-6, qPrintable(QString::number(got, 'f', 9)));
}

// For each frequency, rateDivisor is 100 × periodsPerYear, so a yearly percentage becomes a
// per-period fraction; hardPlansMatchExactFigures divides a monthly plan's rate by 1200 in the
// same way. monthlyDivisor equals monthsPerPeriod in every case.
void TestCalc::scheduleConstants() {
    const FrequencyConstants &s = ConstantsOf(Frequency::Semiannual);
    const FrequencyConstants &a = ConstantsOf(Frequency::Annual);
    const FrequencyConstants &m = ConstantsOf(Frequency::Monthly);
    const FrequencyConstants &q = ConstantsOf(Frequency::Quarterly);
    QCOMPARE(QList<double>({s.periodsPerYear, s.rateDivisor, s.monthlyDivisor}),
             QList<double>({2, 200, 6}));
    QCOMPARE(QList<double>({a.periodsPerYear, a.rateDivisor, a.monthlyDivisor}),
             QList<double>({1, 100, 12}));
    QCOMPARE(QList<double>({m.periodsPerYear, m.rateDivisor, m.monthlyDivisor}),
             QList<double>({12, 1200, 1}));
    QCOMPARE(QList<double>({q.periodsPerYear, q.rateDivisor, q.monthlyDivisor}),
             QList<double>({4, 400, 3}));
    QCOMPARE(
        QList<int>({s.monthsPerPeriod, a.monthsPerPeriod, m.monthsPerPeriod, q.monthsPerPeriod}),
        QList<int>({6, 12, 1, 3}));
    // The kinds keep their values, new ones come after them.
    QCOMPARE(QList<int>({int(Frequency::Semiannual), int(Frequency::Annual),
                         int(Frequency::Monthly), int(Frequency::Quarterly)}),
             QList<int>({0, 1, 2, 3}));
}

// Each row gives the inputs as text, then the expected count, the four result texts and a few grid
// rows. A grid row starts with its grid row number, one more than the instalment number, followed
// by its five cells.
void TestCalc::workedExamples_data() {
    QTest::addColumn<QByteArray>("amount");
    QTest::addColumn<QByteArray>("rate");
    QTest::addColumn<QByteArray>("years");
    QTest::addColumn<Frequency>("kind");
    QTest::addColumn<PaymentTiming>("timing");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QList<QStringList>>("rows"); // grid row number first, then 5 cells

    const auto M = Frequency::Monthly;
    const auto S = Frequency::Semiannual;
    const auto A = Frequency::Annual;
    const auto Q = Frequency::Quarterly;
    // For 100000 at 5 % over 240 months, the total is 659.955739 × 240 = 158389.38 and the
    // interest is 158389.38 - 100000 = 58389.38.
    QTest::newRow("Mensile1") << QByteArray("100000") << QByteArray("5") << QByteArray("20") << M
                              << End << 240
                              << QStringList{"659.96", "659.96", "158389.38", "58389.38"}
                              << QList<QStringList>{
                                     {"2", " 1", "416.67", "243.29", "243.29", "99756.71"},
                                     {"3", " 2", "415.65", "244.30", "487.59", "99512.41"},
                                     {"241", " 240", "2.74", "657.22", "100000.00", "0.00"}};
    // With start timing the first row's interest is 0.00, so the whole 657.22 repays principal and
    // leaves 99342.78 owed.
    QTest::newRow("Mensile2") << QByteArray("100000") << QByteArray("5") << QByteArray("20") << M
                              << Start << 240
                              << QStringList{"657.22", "657.22", "157732.16", "57732.16"}
                              << QList<QStringList>{
                                     {"2", " 1", "0.00", "657.22", "657.22", "99342.78"},
                                     {"3", " 2", "413.93", "243.29", "900.51", "99099.49"},
                                     {"241", " 240", "2.73", "654.49", "100000.00", "0.00"}};
    // The second result is the instalment divided by the frequency's monthlyDivisor: 1845.98 / 6 =
    // 307.66. Monthly plans therefore show the instalment twice.
    QTest::newRow("Semestrale1") << QByteArray("10000") << QByteArray("6") << QByteArray("3") << S
                                 << End << 6
                                 << QStringList{"1845.98", "307.66", "11075.85", "1075.85"}
                                 << QList<QStringList>{
                                        {"2", " 1", "300.00", "1545.98", "1545.98", "8454.02"},
                                        {"7", " 6", "53.77", "1792.21", "10000.00", "0.00"}};
    QTest::newRow("Semestrale2") << QByteArray("10000") << QByteArray("6") << QByteArray("3") << S
                                 << Start << 6
                                 << QStringList{"1792.21", "298.70", "10753.25", "753.25"}
                                 << QList<QStringList>{
                                        {"2", " 1", "0.00", "1792.21", "1792.21", "8207.79"},
                                        {"7", " 6", "52.20", "1740.01", "10000.00", "0.00"}};
    // 4 periods a year at 5 / 4 %, by the annuity formula at 60 digits.
    QTest::newRow("Trimestrale1") << QByteArray("100000") << QByteArray("5") << QByteArray("20")
                                  << Q << End << 80
                                  << QStringList{"1984.65", "661.55", "158772.19", "58772.19"}
                                  << QList<QStringList>{
                                         {"2", " 1", "1250.00", "734.65", "734.65", "99265.35"},
                                         {"3", " 2", "1240.82", "743.84", "1478.49", "98521.51"},
                                         {"81", " 80", "24.50", "1960.15", "100000.00", "0.00"}};
    QTest::newRow("Trimestrale2") << QByteArray("100000") << QByteArray("5") << QByteArray("20")
                                  << Q << Start << 80
                                  << QStringList{"1960.15", "653.38", "156812.04", "56812.04"}
                                  << QList<QStringList>{
                                         {"2", " 1", "0.00", "1960.15", "1960.15", "98039.85"},
                                         {"3", " 2", "1225.50", "734.65", "2694.80", "97305.20"},
                                         {"81", " 80", "24.20", "1935.95", "100000.00", "0.00"}};
    // The 2.5 periods round to 2 rows, but the instalment is the 2.5-period payment. So 20475.62
    // is still owed after the last row, and the total is 2.5 × 43542.68 = 108856.70.
    QTest::newRow("Annuale1, fractional count")
        << QByteArray("100000") << QByteArray("5") << QByteArray("2.5") << A << End << 2
        << QStringList{"43542.68", "3628.56", "108856.70", "8856.70"}
        << QList<QStringList>{{"2", " 1", "5000.00", "38542.68", "38542.68", "61457.32"},
                              {"3", " 2", "2560.98", "40981.70", "79524.38", "20475.62"}};
    // At zero rate every interest cell is 0.00 and the balance drops by 4000 each row. The second
    // result is 4000 / 12 = 333.33.
    QTest::newRow("Annuale1, zero rate")
        << QByteArray("12000") << QByteArray("0") << QByteArray("3") << A << End << 3
        << QStringList{"4000.00", "333.33", "12000.00", "0.00"}
        << QList<QStringList>{{"2", " 1", "0.00", "4000.00", "4000.00", "8000.00"},
                              {"3", " 2", "0.00", "4000.00", "8000.00", "4000.00"},
                              {"4", " 3", "0.00", "4000.00", "12000.00", "0.00"}};
}

void TestCalc::workedExamples() {
    QFETCH(QByteArray, amount);
    QFETCH(QByteArray, rate);
    QFETCH(QByteArray, years);
    QFETCH(Frequency, kind);
    QFETCH(PaymentTiming, timing);
    QFETCH(int, count);
    QFETCH(QStringList, results);
    QFETCH(QList<QStringList>, rows);

    const Plan r = compute(amount.constData(), rate.constData(), years.constData(), kind, timing);
    // The count in the results and the number of stored rows must both equal the expected count.
    QCOMPARE(int(r.results.instalmentCount), count);
    QCOMPARE(int(r.instalments.size()), count);
    QCOMPARE(texts(r), results);
    for (const QStringList &row : rows) {
        // The first element is the grid row; mid(1) leaves the five cell texts.
        const int gridRow = row.first().toInt();
        // Instalment k in grid row k + 1.
        QCOMPARE(rowTexts(r, gridRow - 1), row.mid(1));
    }
}

void TestCalc::fractionalPlan() {
    // 2.5 annual periods: the instalment and totals belong to 2.5 periods, the rows to 2.
    const Plan r = compute("100000", "5", "2.5", Frequency::Annual, End);
    // The total multiplies by the unrounded 2.5 periods, not by the 2 rows written. QCOMPARE on
    // doubles allows a small relative difference.
    QCOMPARE(r.results.total, 2.5 * r.results.instalment);
    // principalRepaid counts only the two written rows, which leaves 100000 - 79524.38 = 20475.62
    // unpaid.
    QCOMPARE(q(FormatAmount(100000 - r.results.principalRepaid)), QString("20475.62"));
    // lastInterest is stored positive. It equals the negated InterestPortion for period 2 of a
    // 2-period plan, 2560.98, which is the figure the worked example shows in that row.
    QCOMPARE(r.results.lastInterest, -InterestPortion(0.05, 2, 2, 100000, 0, End));
}

void TestCalc::fractionalCountRounding_data() {
    QTest::addColumn<QByteArray>("years");
    QTest::addColumn<int>("count");
    QTest::newRow("1.25 years: 2.5 periods go to 2") << QByteArray("1.25") << 2;
    QTest::newRow("1.75 years: 3.5 periods go to 4") << QByteArray("1.75") << 4;
    QTest::newRow("0.25 years: 0.5 periods go to 0") << QByteArray("0.25") << 0;
}

void TestCalc::fractionalCountRounding() {
    QFETCH(QByteArray, years);
    QFETCH(int, count);
    const Plan r = compute("10000", "6", years.constData(), Frequency::Semiannual, End);
    QCOMPARE(int(r.results.instalmentCount), count);
    QCOMPARE(int(r.instalments.size()), count);
    // Compare nothingToShow: there, zero or negative years leave every text empty. Here 0.5
    // periods still produce figures, even though the count rounds to 0.
    QVERIFY(!texts(r)[0].isEmpty()); // a plan of a fraction of a period still has an instalment
}

// Every rate and term pair runs with all four frequencies and both timings, 9 × 4 × 2 = 72 rows.
// The pairs include zero, tiny, huge and negative rates.
void TestCalc::wholePlanAddsUp_data() {
    QTest::addColumn<QByteArray>("rate");
    QTest::addColumn<QByteArray>("years");
    QTest::addColumn<Frequency>("kind");
    QTest::addColumn<PaymentTiming>("timing");
    const struct {
        const char *rate, *years;
    } plans[] = {{"5", "20"},
                 {"0", "7"},
                 {"12.5", "30"},
                 {"100", "40"},
                 {"1000", "100"},
                 {"0.001", "50"},
                 {"-5", "20"},  // a negative rate: the balance shrinks by itself
                 {"-60", "40"}, // ... so fast that the instalments are nearly nothing
                 {"6270002702700027000", "64"}}; // instalments far above the amount
    for (const auto &p : plans) {
        for (Frequency kind :
             {Frequency::Semiannual, Frequency::Annual, Frequency::Monthly, Frequency::Quarterly}) {
            for (PaymentTiming t : {End, Start}) {
                QTest::addRow("%s %% over %s years, kind %d, %s", p.rate, p.years, int(kind),
                              t == End ? "end" : "start")
                    << QByteArray(p.rate) << QByteArray(p.years) << kind << t;
            }
        }
    }
}

void TestCalc::wholePlanAddsUp() {
    QFETCH(QByteArray, rate);
    QFETCH(QByteArray, years);
    QFETCH(Frequency, kind);
    QFETCH(PaymentTiming, timing);
    const double amount = 250000;
    const Plan r = compute("250000", rate.constData(), years.constData(), kind, timing);
    // Every one of these plans must produce rows, or the checks below would read a missing last
    // row.
    QVERIFY(r.results.instalmentCount > 0);
    // The principal portions add up to the amount, and nothing is owed at the end.
    QVERIFY(std::fabs(r.results.principalRepaid - amount) <= 1e-9 * amount);
    // Column 4 is the balance owed and column 3 the principal repaid. Rounding to the cent hides
    // the relative error of up to 1e-9 allowed above.
    QCOMPARE(lastCell(r, 4), QString("0.00"));
    QCOMPARE(lastCell(r, 3), QString("250000.00"));
    // The interest is the total less the amount; here the amount is 250000 in every row.
    QCOMPARE(r.results.interest, r.results.total - amount);
}

void TestCalc::hardPlansMatchExactFigures_data() {
    QTest::addColumn<QByteArray>("rate");
    QTest::addColumn<QByteArray>("years");
    QTest::addColumn<PaymentTiming>("timing");
    QTest::addColumn<int>("k");
    QTest::addColumn<double>("instalment");
    QTest::addColumn<double>("interest");
    QTest::addColumn<double>("repaid");
    QTest::addColumn<double>("owed");

    // Amount 100000, monthly; printed by tests/exact_plans.py. The literal formulas lose
    // the first plan's interest by tens of thousands and overflow on the second.
    const struct {
        // Each row pins one instalment k of one monthly plan: the plan's instalment, that row's
        // interest, the principal repaid through k and the balance owed after k.
        const char *rate, *years;
        Frequency kind;
        PaymentTiming timing;
        int k;
        double instalment, interest, repaid, owed;
    } rows[] = {
        // clang-format off
        {"100", "40", Frequency::Monthly, End, 1, 8333.3333333333339, 8333.3333333333321, 1.7179390417088746e-13, 100000},
        {"100", "40", Frequency::Monthly, End, 2, 8333.3333333333339, 8333.3333333333321, 3.5790396702268223e-13, 100000},
        {"100", "40", Frequency::Monthly, End, 240, 8333.3333333333339, 8333.3332984071476, 0.00045404039812888019, 99999.999545959596},
        {"100", "40", Frequency::Monthly, End, 479, 8333.3333333333339, 1232.7416173570018, 92307.692307692312, 7692.3076923076924},
        {"100", "40", Frequency::Monthly, End, 480, 8333.3333333333339, 641.02564102564099, 100000, 0},
        {"1000", "100", Frequency::Monthly, End, 1, 83333.333333333343, 83333.333333333343, 1.0742293759653847e-311, 100000},
        {"1000", "100", Frequency::Monthly, End, 600, 83333.333333333343, 83333.333333333343, 1.1353744981980128e-153, 100000},
        {"1000", "100", Frequency::Monthly, End, 1199, 83333.333333333343, 58539.944903581272, 54545.454545454544, 45454.545454545456},
        {"1000", "100", Frequency::Monthly, End, 1200, 83333.333333333343, 37878.78787878788, 100000, 1.4724865196500505e-279},
        {"1000", "100", Frequency::Monthly, Start, 2, 45454.545454545456, 45454.545454545456, 45454.545454545456, 54545.454545454544},
        {"1000", "100", Frequency::Monthly, Start, 600, 45454.545454545456, 45454.545454545456, 45454.545454545456, 54545.454545454544},
        {"1000", "100", Frequency::Monthly, Start, 1200, 45454.545454545456, 20661.157024793389, 100000, -1.029628320561781e-280},
        {"5", "2730.4", Frequency::Monthly, End, 1, 416.66666666666669, 416.66666666666669, 2.8384721252836073e-57, 100000},
        {"5", "2730.4", Frequency::Monthly, End, 16000, 416.66666666666669, 416.66666666666669, 5.3180023805915123e-26, 100000},
        {"5", "2730.4", Frequency::Monthly, End, 32764, 416.66666666666669, 3.4506407717957104, 99585.062240663901, 414.93775933609959},
        {"5", "2730.4", Frequency::Monthly, End, 32765, 416.66666666666669, 1.7289073305670815, 100000, -7.7308950759839395e-56},
        {"5", "2730.4", Frequency::Monthly, Start, 2, 414.93775933609959, 414.93775933609959, 414.93775933609959, 99585.062240663901},
        {"5", "2730.4", Frequency::Monthly, Start, 32765, 414.93775933609959, 1.7217334412286289, 100000, -7.698816673179027e-56},
        {"-5", "20", Frequency::Monthly, End, 1, 241.69067949152563, -416.66666666666669, 658.35734615819229, 99341.642653841802},
        {"-5", "20", Frequency::Monthly, End, 2, 241.69067949152563, -413.9235110576742, 1313.971536707392, 98686.028463292605},
        {"-5", "20", Frequency::Monthly, End, 120, 241.69067949152563, -158.87536793262791, 62270.477743593452, 37729.522256406548},
        {"-5", "20", Frequency::Monthly, End, 240, 241.69067949152563, -1.0112580731862997, 100000, 0},
        {"-5", "20", Frequency::Monthly, Start, 2, 242.70193756471193, -415.65540859348039, 901.05928372290418, 99098.940716277095},
        {"-5", "20", Frequency::Monthly, Start, 3, 242.70193756471193, -412.91225298448791, 1556.6734742721039, 98443.326525727898},
        {"-5", "20", Frequency::Monthly, Start, 120, 242.70193756471193, -159.54011842606988, 62112.613633734014, 37887.386366265986},
        {"-5", "20", Frequency::Monthly, Start, 240, 242.70193756471193, -1.0154892785134391, 100000, 0},
        {"-60", "40", Frequency::Monthly, Start, 2, 1.0680139804466123e-07, -4999.9999999946604, 5000.0000002082634, 94999.999999791733},
        {"-60", "40", Frequency::Monthly, Start, 240, 1.0680139804466123e-07, -0.024956645182453687, 99999.525823848337, 0.47417615166522198},
        {"-60", "40", Frequency::Monthly, Start, 480, 1.0680139804466123e-07, -5.6211262128769076e-09, 100000, 0},
        // clang-format on
    };
    // Each row's name repeats the rate, term, timing and k, so a failing row can be found by name.
    for (const auto &r : rows) {
        QTest::addRow("%s %% over %s years, %s, instalment %d", r.rate, r.years,
                      r.timing == End ? "end" : "start", r.k)
            << QByteArray(r.rate) << QByteArray(r.years) << r.timing << r.k << r.instalment
            << r.interest << r.repaid << r.owed;
    }
}

void TestCalc::hardPlansMatchExactFigures() {
    QFETCH(QByteArray, rate);
    QFETCH(QByteArray, years);
    QFETCH(PaymentTiming, timing);
    QFETCH(int, k);
    QFETCH(double, instalment);
    QFETCH(double, interest);
    QFETCH(double, repaid);
    QFETCH(double, owed);

    const double amount = 100000;
    // The tolerance is relative to the amount, 1e-9 × 100000 = 1e-4, far below a cent.
    const double tolerance = 1e-9 * amount;
    const Plan r =
        compute("100000", rate.constData(), years.constData(), Frequency::Monthly, timing);
    // n is the rounded count. For example, 2730.4 years × 12 = 32764.8 months, which rounds to
    // 32765, so the last rows of that plan use k = 32765.
    const int n = r.results.instalmentCount;
    QVERIFY(n >= k);
    QVERIFY(std::fabs(r.results.instalment - instalment) <= tolerance);

    // The period rate is rebuilt as the yearly percent over 1200, for example 100 / 1200 ≈ 0.0833.
    // InterestPortion returns interest as a negative figure, so it is negated.
    const double periodRate = ParseNumber(rate.constData()) / 1200;
    const double got = -InterestPortion(periodRate, k, n, amount, 0, timing);
    QVERIFY2(std::fabs(got - interest) <= tolerance, qPrintable(QString::number(got, 'g', 17)));

    // The grid shows the exact figures, rounded to the cent.
    const QStringList row = rowTexts(r, k);
    // The cells are compared with FormatAmount of the exact figures, so the grid's own figures
    // must round to the same cent. row[1] is the interest, row[3] the repaid principal and row[4]
    // the balance owed.
    QCOMPARE(row[1], q(FormatAmount(interest)));
    QCOMPARE(row[3], q(FormatAmount(repaid)));
    QCOMPARE(row[4], q(FormatAmount(owed)));
    // lastInterest and principalRepaid describe the last written row, so they are checked only
    // when k is that row.
    if (k == n) {
        QVERIFY(std::fabs(r.results.lastInterest - interest) <= tolerance);
        QVERIFY(std::fabs(r.results.principalRepaid - repaid) <= tolerance);
    }
}

void TestCalc::nothingToShow_data() {
    QTest::addColumn<QByteArray>("amount");
    QTest::addColumn<QByteArray>("rate");
    QTest::addColumn<QByteArray>("years");
    QTest::addColumn<PlanProblem>("problem");
    // 400 nines are far beyond the largest double, about 1.8e308. In years the rows expect this to
    // count as too many instalments; in amount or rate, as not finite.
    const QByteArray nines(400, '9');
    QTest::newRow("empty years") << QByteArray("100000") << QByteArray("5") << QByteArray("")
                                 << PlanProblem::NoInstalments;
    QTest::newRow("zero years") << QByteArray("100000") << QByteArray("5") << QByteArray("0")
                                << PlanProblem::NoInstalments;
    QTest::newRow("negative years") << QByteArray("100000") << QByteArray("5") << QByteArray("-5")
                                    << PlanProblem::NoInstalments;
    // 2730.5 years × 12 = 32766 months, one past the 32765 that hardPlansMatchExactFigures still
    // accepts.
    QTest::newRow("32766 instalments") << QByteArray("100000") << QByteArray("5")
                                       << QByteArray("2730.5") << PlanProblem::TooManyInstalments;
    QTest::newRow("beyond any count")
        << QByteArray("100000") << QByteArray("5") << nines << PlanProblem::TooManyInstalments;
    // -1200 % a year is -100 % a month, which makes the period factor 1 + r zero. Rates at or
    // below that are refused.
    QTest::newRow("rate of -100 % a month") << QByteArray("100000") << QByteArray("-1200")
                                            << QByteArray("20") << PlanProblem::RateTooLow;
    QTest::newRow("rate below -100 % a month") << QByteArray("100000") << QByteArray("-5000")
                                               << QByteArray("20") << PlanProblem::RateTooLow;
    QTest::newRow("infinite amount")
        << nines << QByteArray("5") << QByteArray("20") << PlanProblem::NotFinite;
    QTest::newRow("infinite rate")
        << QByteArray("100000") << nines << QByteArray("20") << PlanProblem::NotFinite;
    // 1e307 is itself a finite double. The instalment is about 1e307 × 0.05 / 12 ≈ 4.2e304, and
    // over 24000 months the total reaches about 1e309, past the largest double.
    QTest::newRow("total beyond a double")
        << QByteArray("1" + QByteArray(307, '0')) << QByteArray("5") << QByteArray("2000")
        << PlanProblem::NotFinite;
}

void TestCalc::nothingToShow() {
    QFETCH(QByteArray, amount);
    QFETCH(QByteArray, rate);
    QFETCH(QByteArray, years);
    QFETCH(PlanProblem, problem);
    // previous holds figures from an earlier plan. A refused plan must zero the count, instalment
    // and total, yet carry lastInterest over unchanged.
    PlanResults previous;
    previous.lastInterest = 12.5;
    previous.instalmentCount = 240;
    previous.instalment = 659.96;
    const Plan r = compute(amount.constData(), rate.constData(), years.constData(),
                           Frequency::Monthly, End, previous);
    QCOMPARE(int(r.results.instalmentCount), 0);
    QVERIFY(r.instalments.empty());
    QCOMPARE(texts(r), QStringList({"", "", "", ""}));
    QCOMPARE(r.results.instalment, 0.0);
    QCOMPARE(r.results.total, 0.0);
    QCOMPARE(r.results.lastInterest, 12.5); // only a written row changes it
    QCOMPARE(r.problem, problem);
    // Each problem these rows reach has a message to show.
    QVERIFY(!ProblemText(r.problem).empty());
}

void TestCalc::secondCommandReplacesFirst() {
    // The annual plan receives the monthly plan's results as previous. Its 20 rows and its repaid
    // figure must come from the new inputs alone, with nothing left of the 240-row plan.
    const Plan first = compute("100000", "5", "20", Frequency::Monthly, End);
    const Plan second = compute("100000", "5", "20", Frequency::Annual, End, first.results);
    QCOMPARE(int(second.results.instalmentCount), 20);
    QCOMPARE(int(second.instalments.size()), 20);
    // Cell 0 of the last row is the instalment number with its leading blank.
    QCOMPARE(lastCell(second, 0), QString(" 20"));
    QVERIFY(std::fabs(second.results.principalRepaid - 100000) < 1e-6);
}

void TestCalc::regionalSeparator() {
    const Plan r = compute("100000", "5", "20", Frequency::Monthly, End);
    // Only the decimal mark changes; no thousands grouping appears, as in 158389,38.
    QCOMPARE(texts(r, ","), QStringList({"659,96", "659,96", "158389,38", "58389,38"}));
    QCOMPARE(rowTexts(r, 1, ",")[1], QString("416,67"));
    // The instalment number has no decimals, so the separator leaves it unchanged.
    QCOMPARE(rowTexts(r, 1, ",")[0], QString(" 1"));
}

// Sweeps 7 amounts × 9 rates × 7 terms × 4 frequencies × 2 timings = 3528 plans. The sweep
// includes refused and extreme ones, and every result and cell text is checked.
void TestCalc::noTextIsEverNanInfOrNegativeZero() {
    const char *amounts[] = {
        "0", "1", "100000", "-100000", "1e308", "0.001", "99999999999999999999"};
    const char *rates[] = {"0", "5", "-5", "100", "1000", "-1199.99", "-1200", "99999", "1e-300"};
    const char *years[] = {"0.2", "0.3", "1", "2.5", "40", "100", "-1"};
    int shown = 0;
    for (const char *a : amounts) {
        for (const char *rt : rates) {
            for (const char *y : years) {
                for (Frequency kind : {Frequency::Semiannual, Frequency::Annual, Frequency::Monthly,
                                       Frequency::Quarterly}) {
                    for (PaymentTiming t : {End, Start}) {
                        const Plan r = compute(a, rt, y, kind, t);
                        // The row count must match the results' count, with a count below zero
                        // treated as no rows.
                        QCOMPARE(int(r.instalments.size()),
                                 std::max(0, int(r.results.instalmentCount)));
                        const QStringList results = texts(r);
                        // shown counts the plans that have figures. The final check therefore
                        // proves the sweep reached real plans, not only refused ones.
                        shown += results[0].isEmpty() ? 0 : 1;
                        auto check = [&](const QString &s) {
                            // A "-0.00" text would come from a negative figure smaller than half a
                            // cent, such as the -1e-280 balance in the exact-figures rows; it must
                            // show as 0.00.
                            if (s.contains("nan") || s.contains("inf") || s == "-0.00") {
                                QFAIL(qPrintable(QString("%1 for %2 / %3 / %4").arg(s, a, rt, y)));
                            }
                        };
                        for (const QString &text : results) {
                            check(text);
                        }
                        for (int k = 1; k <= int(r.instalments.size()); ++k) {
                            for (const QString &text : rowTexts(r, k)) {
                                check(text);
                            }
                        }
                    }
                }
            }
        }
    }
    QVERIFY(shown > 0);
}

// The name is built from the inputs as typed, not from the parsed numbers, so 10000.50 keeps its
// trailing zero and 4.5 stays 4.5.
void TestCalc::fileName_data() {
    QTest::addColumn<QByteArray>("amount");
    QTest::addColumn<QByteArray>("rate");
    QTest::addColumn<QByteArray>("years");
    QTest::addColumn<Frequency>("frequency");
    QTest::addColumn<PaymentTiming>("timing");
    QTest::addColumn<QString>("name");

    QTest::newRow("worked example")
        << QByteArray("100000") << QByteArray("5") << QByteArray("20") << Frequency::Monthly << End
        << "Piano 100000 al 5% in 20 anni, rate mensili a fine periodo";
    QTest::newRow("the bottom panel's twin")
        << QByteArray("100000") << QByteArray("5") << QByteArray("20") << Frequency::Monthly
        << Start << "Piano 100000 al 5% in 20 anni, rate mensili a inizio periodo";
    QTest::newRow("semiannual, numbers as typed")
        << QByteArray("10000.50") << QByteArray("4.5") << QByteArray("2.5") << Frequency::Semiannual
        << End << "Piano 10000.50 al 4.5% in 2.5 anni, rate semestrali a fine periodo";
    // With exactly 1 year, the word after the number changes to its singular form, anno.
    QTest::newRow("one year") << QByteArray("1200") << QByteArray("0") << QByteArray("1")
                              << Frequency::Annual << Start
                              << "Piano 1200 al 0% in 1 anno, rate annuali a inizio periodo";
    // Characters that file systems refuse, control bytes, the tab and blanks are dropped, so only
    // the digits 1234567890 remain of the amount.
    QTest::newRow("pasted separators, controls and blanks left out")
        << QByteArray(" 1/2\\3:4*5?6\"7<8>9|0 ") << QByteArray("5\t\x7f\xc2\x85")
        << QByteArray("3 ") << Frequency::Annual << End
        << "Piano 1234567890 al 5% in 3 anni, rate annuali a fine periodo";
    // Letters outside ASCII are kept as UTF-8, which is why fileName decodes the built name with
    // fromUtf8.
    QTest::newRow("letters and accents kept")
        << QByteArray("mille\xc3\xa8") << QByteArray("5") << QByteArray("3") << Frequency::Annual
        << End << "Piano milleè al 5% in 3 anni, rate annuali a fine periodo";
    // When filtering leaves a field empty, the whole name falls back to the fixed "Piano di
    // restituzione".
    QTest::newRow("a number left with nothing")
        << QByteArray("100000") << QByteArray("//") << QByteArray("20") << Frequency::Monthly << End
        << "Piano di restituzione";
    // 300 nines would push the name past the 240-byte limit that fileName checks, so the same
    // fallback is used.
    QTest::newRow("too long for a file system")
        << QByteArray(300, '9') << QByteArray("5") << QByteArray("20") << Frequency::Monthly << End
        << "Piano di restituzione";

    // Every frequency with every timing names both, with one blank between.
    const struct {
        Frequency frequency;
        PaymentTiming timing;
        const char *name;
    } every[] = {
        {Frequency::Semiannual, End,
         "Piano 100000 al 5% in 20 anni, rate semestrali a fine periodo"},
        {Frequency::Semiannual, Start,
         "Piano 100000 al 5% in 20 anni, rate semestrali a inizio periodo"},
        {Frequency::Annual, End, "Piano 100000 al 5% in 20 anni, rate annuali a fine periodo"},
        {Frequency::Annual, Start, "Piano 100000 al 5% in 20 anni, rate annuali a inizio periodo"},
        {Frequency::Monthly, End, "Piano 100000 al 5% in 20 anni, rate mensili a fine periodo"},
        {Frequency::Monthly, Start, "Piano 100000 al 5% in 20 anni, rate mensili a inizio periodo"},
        {Frequency::Quarterly, End,
         "Piano 100000 al 5% in 20 anni, rate trimestrali a fine periodo"},
        {Frequency::Quarterly, Start,
         "Piano 100000 al 5% in 20 anni, rate trimestrali a inizio periodo"},
    };
    // Eight more rows, one for each frequency and timing pair, all with the same amount, rate and
    // term.
    for (const auto &row : every) {
        QTest::addRow("every choice: %s", row.name)
            << QByteArray("100000") << QByteArray("5") << QByteArray("20") << row.frequency
            << row.timing << row.name;
    }
}

void TestCalc::fileName() {
    QFETCH(QByteArray, amount);
    QFETCH(QByteArray, rate);
    QFETCH(QByteArray, years);
    QFETCH(Frequency, frequency);
    QFETCH(PaymentTiming, timing);
    QFETCH(QString, name);
    const Plan plan =
        compute(amount.constData(), rate.constData(), years.constData(), frequency, timing);
    const std::string built = PlanFileName(plan);
    // The comparison decodes the bytes as UTF-8, while the size limit below counts bytes, not
    // characters.
    QCOMPARE(QString::fromUtf8(built.data(), qsizetype(built.size())), name);
    QVERIFY(built.size() <= 240);
}

// Each value of each choice goes through every reader of its words in the calculation:
// its names are there, distinct from the other values' (the command line and the
// window's lists tell them apart by them), and the texts made of them hold them whole.
void TestCalc::everyChoiceHasItsWords() {
    // distinct takes its vector by value, so sorting never reorders the caller's copy. Any equal
    // neighbours after sorting mean a duplicate word.
    const auto distinct = [](auto words) {
        std::sort(words.begin(), words.end());
        return std::adjacent_find(words.begin(), words.end()) == words.end();
    };
    // options is reused for three kinds of choice and cleared between them, because words only
    // need to differ within one kind.
    std::vector<std::string_view> choices, plurals, options, titles;
    for (const Frequency frequency : kAllFrequencies) {
        choices.push_back(WordsOf(frequency).choice);
        plurals.push_back(WordsOf(frequency).plural);
        for (const PaymentTiming timing : kAllTimings) {
            const Plan plan = compute("100000", "5", "20", frequency, timing);
            QVERIFY(plan.HasFigures());
            const std::string name = PlanFileName(plan);
            // The file name must end with ", rate ", the frequency's plural and the timing's name,
            // matching the expected names in fileName_data.
            const std::string ending = std::string(", rate ") +
                                       std::string(WordsOf(frequency).plural) + ' ' +
                                       std::string(WordsOf(timing).name);
            QVERIFY2(name.ends_with(ending), name.c_str());
            // The description must end with the percent sign and the timing's description, so each
            // timing's words appear whole.
            const std::string description = PlanDescription(plan, TextStyle{});
            QVERIFY2(description.ends_with(std::string(" %, ") +
                                           std::string(WordsOf(timing).description)),
                     description.c_str());
        }
    }
    QVERIFY(distinct(choices));
    QVERIFY(distinct(plurals));
    for (const PaymentTiming timing : kAllTimings) {
        options.push_back(WordsOf(timing).option);
    }
    QVERIFY(distinct(options));
    options.clear();
    for (const PrepaymentEffect effect : kAllEffects) {
        options.push_back(WordsOf(effect).option);
        // A button's text with its & removed must equal the phrase; & is the marker Qt uses for a
        // keyboard mnemonic.
        QCOMPARE(QString::fromUtf8(WordsOf(effect).button).remove(u'&'),
                 QString::fromUtf8(WordsOf(effect).phrase));
    }
    QVERIFY(distinct(options));
    options.clear();
    for (const ComparedValue value : kAllComparedValues) {
        options.push_back(WordsOf(value).option);
        titles.push_back(ComparedValueTitle(value));
        // ComparedValueTitle must return the words' title, and titles must differ across values.
        QCOMPARE(ComparedValueTitle(value), WordsOf(value).title);
    }
    QVERIFY(distinct(options));
    QVERIFY(distinct(titles));
}

// QTEST_APPLESS_MAIN runs the tests without creating a QApplication, so nothing tested here can
// need one.
QTEST_APPLESS_MAIN(TestCalc)
#include "tst_calc.moc"
