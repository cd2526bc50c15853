// The plan as the bank writes it: due dates, the TAE and the TAEG, prepayments. The
// figures come from tests/exact_bank_terms.py, which works them out at 60 digits by
// other means than the program (the balance carried forward, the TAEG's sum solved by
// bisection).
#include "calc/annual_rates.h"
#include "calc/due_dates.h"
#include "calc/plan.h"
#include "calc/plan_texts.h"
#include "calc/request.h"
#include "common/number_text.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>

using namespace loan;

// Registers these types with Qt's meta-type system so that QTest::addColumn and QFETCH can carry
// them through data rows.
Q_DECLARE_METATYPE(loan::Frequency)
Q_DECLARE_METATYPE(loan::PaymentTiming)
Q_DECLARE_METATYPE(loan::PlanProblem)
Q_DECLARE_METATYPE(loan::PrepaymentEffect)
Q_DECLARE_METATYPE(std::vector<loan::Prepayment>)
Q_DECLARE_METATYPE(loan::RequestTexts)
Q_DECLARE_METATYPE(loan::NumberRule)
Q_DECLARE_METATYPE(loan::RequestTerm)
Q_DECLARE_METATYPE(loan::TextMistake)

namespace {

using F = Frequency;
// Short names for the data tables. Rata stands for LowerInstalment and Durata for ShorterDuration.
constexpr auto End = PaymentTiming::EndOfPeriod;
constexpr auto Start = PaymentTiming::StartOfPeriod;
constexpr auto Rata = PrepaymentEffect::LowerInstalment;
constexpr auto Durata = PrepaymentEffect::ShorterDuration;

// Converts with an explicit length, so a string_view without a terminating null converts
// correctly.
QString q(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Builds a Date from year, month and day through chrono's year/month/day operators, which do not
// check that the day exists.
Date date(int y, unsigned m, unsigned d) {
    return std::chrono::year(y) / std::chrono::month(m) / std::chrono::day(d);
}

// Every test loan is 100000. Rate and years stay texts, as PlanRequest holds them, and costs,
// prepayments and the first due date keep PlanRequest's defaults.
PlanRequest request(const char *rate, const char *years, Frequency frequency,
                    PaymentTiming timing) {
    PlanRequest r;
    r.amount = "100000";
    r.rate = rate;
    r.years = years;
    r.frequency = frequency;
    r.timing = timing;
    return r;
}

// Renders one cell through AppendCell, choosing the column by its position in kPlainColumns.
// Column 0 is the row number, or "anticipo" for a prepayment, and checkWholePlan reads column 4 as
// what is still owed.
QString cell(const Plan &plan, std::size_t row, std::size_t column,
             NumberStyle style = NumberStyle::Signed) {
    std::string text;
    AppendCell(text, plan, row, kPlainColumns[column], style, TextStyle{});
    return q(text);
}

// What every plan with prepayments must be: its instalment rows counted, each
// prepayment a row after its instalment with no interest, the principal column adding
// up to the amount, nothing owed after the last row.
void checkWholePlan(const Plan &plan, double amount) {
    QVERIFY(plan.HasFigures());
    QVERIFY(!plan.instalments.empty());
    int instalments = 0;
    int lastNumber = 0;
    double principal = 0;
    // Sums principal over both row kinds. lastNumber is the number of the latest instalment row,
    // and a prepayment row must repeat it.
    for (std::size_t i = 0; i < plan.instalments.size(); ++i) {
        const Instalment &row = plan.instalments[i];
        principal += row.principal;
        if (row.kind == RowKind::Prepayment) {
            QCOMPARE(int(row.number), lastNumber); // right after its instalment
            QCOMPARE(row.interest, 0.0);
            // A prepayment row shows "anticipo" in place of a number under both number styles.
            QCOMPARE(cell(plan, i, 0), QString("anticipo"));
            QCOMPARE(cell(plan, i, 0, NumberStyle::Plain), QString("anticipo"));
        } else {
            // Instalment numbers must run 1, 2, 3 with no gaps, prepayment rows aside.
            QCOMPARE(int(row.number), ++lastNumber);
            ++instalments;
        }
    }
    // The plan's instalment count must equal the instalment rows, leaving prepayment rows out.
    QCOMPARE(int(plan.results.instalmentCount), instalments);
    // Allows a relative error of 1e-9, which is 1e-4 on 100000, for summing the rows in floating
    // point.
    QVERIFY2(std::fabs(principal - amount) <= 1e-9 * amount,
             qPrintable(QString::number(principal)));
    // The last row shows 0.00 owed, whether it is an instalment or a prepayment that settles the
    // plan.
    QCOMPARE(cell(plan, plan.instalments.size() - 1, 4), QString("0.00"));
}

} // namespace

// Each slot that has a _data twin runs once per row the twin adds. QFETCH reads that row's columns
// by name and type.
class TestBankTerms : public QObject {
    Q_OBJECT

private slots:
    void dueDates_data();
    void dueDates();
    void isoDates_data();
    void isoDates();
    void datesInThePlan();
    void tae_data();
    void tae();
    void taeBeyondAPercentage();
    void taeg_data();
    void taeg();
    void taegOfAFractionalPlan();
    void noTaeg_data();
    void noTaeg();
    void prepayments_data();
    void prepayments();
    void durataToAWholeCount_data();
    void durataToAWholeCount();
    void estinzione_data();
    void estinzione();
    void refused_data();
    void refused();
    void rowsOfAPlainPlan();
    void requestRead_data();
    void requestRead();
    void requestRefused_data();
    void requestRefused();
};

void TestBankTerms::dueDates_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<Frequency>("kind");
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("due"); // empty: none

    // Each case gives a start date, a frequency, the instalment number k counted from 1, and the
    // expected ISO date. The date is empty where the due date would fall past 9999.
    const struct {
        const char *name, *first;
        Frequency kind;
        int k;
        const char *due;
    } rows[] = {
        {"the first is the first", "2025-01-31", F::Monthly, 1, "2025-01-31"},
        {"31 January, one month on: end of February", "2025-01-31", F::Monthly, 2, "2025-02-28"},
        {"31 January, two months on: back to the 31st", "2025-01-31", F::Monthly, 3, "2025-03-31"},
        {"31 January, three months on: 30 April", "2025-01-31", F::Monthly, 4, "2025-04-30"},
        {"31 January in a leap year: 29 February", "2024-01-31", F::Monthly, 2, "2024-02-29"},
        {"29 February, a year on", "2024-02-29", F::Annual, 2, "2025-02-28"},
        {"29 February, three years on", "2024-02-29", F::Annual, 4, "2027-02-28"},
        {"29 February, four years on", "2024-02-29", F::Annual, 5, "2028-02-29"},
        {"2000 is a leap year", "1999-12-31", F::Monthly, 3, "2000-02-29"},
        {"2100 is not", "2099-12-31", F::Monthly, 3, "2100-02-28"},
        {"quarterly across the year's end", "2024-11-30", F::Quarterly, 2, "2025-02-28"},
        {"quarterly, a year on", "2024-11-30", F::Quarterly, 5, "2025-11-30"},
        {"semiannual into a leap February", "2023-08-31", F::Semiannual, 2, "2024-02-29"},
        {"semiannual, back to the 31st", "2023-08-31", F::Semiannual, 3, "2024-08-31"},
        {"the longest plan", "2025-01-15", F::Monthly, 32765, "4755-05-15"},
        {"the last day there is", "9999-11-30", F::Monthly, 2, "9999-12-30"},
        {"past 9999", "9999-12-31", F::Monthly, 2, ""},
        {"the longest plan past 9999", "9000-01-01", F::Monthly, 32765, ""},
    };
    for (const auto &r : rows) {
        // The row's name is the case's description, so a failure names the calendar rule broken.
        QTest::newRow(r.name) << QString(r.first) << r.kind << r.k << QString(r.due);
    }
}

void TestBankTerms::dueDates() {
    QFETCH(QString, first);
    QFETCH(Frequency, kind);
    QFETCH(int, k);
    QFETCH(QString, due);
    // The start text must parse. Otherwise the row stops here instead of passing an empty optional
    // to DueDate.
    const std::optional<Date> start = ParseIsoDate(first.toStdString());
    QVERIFY(start);
    // Each due date counts from the first one, not from the clamped one before it. From 31
    // January, monthly: k=2 gives 28 February and k=3 gives 31 March again. 32765 monthly
    // instalments from 2025-01-15 span 32764 months, which is 2730 years and 4 months, ending on
    // 4755-05-15.
    const std::optional<Date> got = DueDate(*start, ConstantsOf(kind).monthsPerPeriod, k);
    // A missing date compares as an empty QString, which matches the empty due column.
    QCOMPARE(got ? q(IsoDate(*got)) : QString(), due);
}

void TestBankTerms::isoDates_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("a date") << QByteArray("2025-01-31") << true;
    QTest::newRow("29 February of a leap year") << QByteArray("2024-02-29") << true;
    // Years 0001 through 9999 are accepted, and year 0000 is refused.
    QTest::newRow("the first plan date") << QByteArray("0001-01-01") << true;
    QTest::newRow("the last plan date") << QByteArray("9999-12-31") << true;
    QTest::newRow("29 February of another year") << QByteArray("2025-02-29") << false;
    QTest::newRow("31 April") << QByteArray("2025-04-31") << false;
    QTest::newRow("month 13") << QByteArray("2025-13-01") << false;
    QTest::newRow("month 0") << QByteArray("2025-00-10") << false;
    QTest::newRow("day 0") << QByteArray("2025-01-00") << false;
    QTest::newRow("year 0") << QByteArray("0000-01-01") << false;
    QTest::newRow("one-digit month") << QByteArray("2025-1-31") << false;
    // Parsing is strict: a trailing blank, a sign, other separators, another field order, a fifth
    // year digit and non-ASCII digits are all refused.
    QTest::newRow("a blank after it") << QByteArray("2025-01-31 ") << false;
    QTest::newRow("a sign") << QByteArray("+025-01-31") << false;
    QTest::newRow("slashes") << QByteArray("2025/01/31") << false;
    QTest::newRow("regional order") << QByteArray("31-01-2025") << false;
    QTest::newRow("five-digit year") << QByteArray("12025-01-31") << false;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("other digits") << QByteArray("２０２５-01-31") << false;
}

void TestBankTerms::isoDates() {
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    const std::optional<Date> date = ParseIsoDate(text.toStdString());
    QCOMPARE(bool(date), valid);
    // A valid date must also be a plan date and print back as the very same text, so parsing and
    // IsoDate round-trip, for example keeping 0001's leading zeros.
    if (date) {
        QVERIFY(IsPlanDate(*date));
        QCOMPARE(QByteArray::fromStdString(IsoDate(*date)), text);
    }
}

void TestBankTerms::datesInThePlan() {
    // The two requests differ only in the first due date.
    const Plan plain = ComputePlan(request("5", "20", F::Monthly, End));
    PlanRequest dated = request("5", "20", F::Monthly, End);
    dated.firstDueDate = date(2025, 1, 31);
    const Plan plan = ComputePlan(dated);
    QVERIFY(plan.HasFigures());

    // The same amounts, bit for bit, and the same results.
    QCOMPARE(plan.instalments.size(), plain.instalments.size());
    for (std::size_t i = 0; i < plan.instalments.size(); ++i) {
        for (auto amount : kInstalmentAmounts) {
            const double a = plan.instalments[i].*amount;
            const double b = plain.instalments[i].*amount;
            // Compares the doubles' bytes, so a due date must not change even the last bit or the
            // sign of a zero, which == would let through.
            QVERIFY(std::memcmp(&a, &b, sizeof a) == 0);
        }
    }
    QCOMPARE(plan.results.instalment, plain.results.instalment);
    QCOMPARE(plan.results.total, plain.results.total);

    // From the 31st the dates clamp to 28 February and return to the 31st in March. Instalment 240
    // falls 239 months after January 2025, in December 2044.
    QCOMPARE(q(IsoDate(*plan.instalments[0].due)), QString("2025-01-31"));
    QCOMPARE(q(IsoDate(*plan.instalments[1].due)), QString("2025-02-28"));
    QCOMPARE(q(IsoDate(*plan.instalments[2].due)), QString("2025-03-31"));
    QCOMPARE(q(IsoDate(*plan.instalments[239].due)), QString("2044-12-31"));
    QCOMPARE(q(IsoDate(*plan.results.lastDueDate)), QString("2044-12-31"));
    // Without a first due date neither the rows nor the results carry dates.
    QVERIFY(!plain.instalments[0].due);
    QVERIFY(!plain.results.lastDueDate);

    // A prepayment falls due with its instalment; the last date follows the plan as
    // the prepayment shortened it.
    dated.prepayments = {{10000, 60}};
    dated.prepaymentEffect = Durata;
    const Plan shorter = ComputePlan(dated);
    // Index 60 is the row after instalment 60 (index 59), and it carries that instalment's date,
    // 59 months after January 2025. 210 instalments remain, so the last falls 209 months on, in
    // June 2042, clamped from the 31st to the 30th.
    QCOMPARE(shorter.instalments[60].kind, RowKind::Prepayment);
    QCOMPARE(q(IsoDate(*shorter.instalments[60].due)), QString("2029-12-31"));
    QCOMPARE(int(shorter.results.instalmentCount), 210);
    QCOMPARE(q(IsoDate(*shorter.results.lastDueDate)), QString("2042-06-30"));
}

void TestBankTerms::tae_data() {
    QTest::addColumn<QByteArray>("rate");
    QTest::addColumn<Frequency>("kind");
    QTest::addColumn<double>("tae");
    // The expected values are (1 + rate / periods per year)^periods − 1 in percent. Semiannual 5
    // gives 1.025² − 1 = 5.0625 %, quarterly gives 1.0125⁴ − 1 = 5.09453369140625 %, and −5
    // semiannual gives 0.975² − 1 = −4.9375 %. Annual leaves the rate as it is.
    const struct {
        const char *rate;
        Frequency kind;
        double tae;
    } rows[] = {
        // clang-format off
        {"5", F::Semiannual, 5.0625},
        {"5", F::Annual, 5},
        {"5", F::Monthly, 5.11618978817332},
        {"5", F::Quarterly, 5.09453369140625},
        {"-5", F::Semiannual, -4.9375},
        {"-5", F::Annual, -5},
        {"-5", F::Monthly, -4.8869932811299},
        {"-5", F::Quarterly, -4.90702880859375},
        {"0", F::Semiannual, 0},
        {"0", F::Annual, 0},
        {"0", F::Monthly, 0},
        {"0", F::Quarterly, 0},
        {"12.5", F::Semiannual, 12.890625},
        {"12.5", F::Annual, 12.5},
        {"12.5", F::Monthly, 13.2416046415275},
        {"12.5", F::Quarterly, 13.0982398986816},
        // clang-format on
    };
    for (const auto &r : rows) {
        // Row names show the frequency's integer value.
        QTest::addRow("%s %%, kind %d", r.rate, int(r.kind))
            << QByteArray(r.rate) << r.kind << r.tae;
    }
}

void TestBankTerms::tae() {
    QFETCH(QByteArray, rate);
    QFETCH(Frequency, kind);
    QFETCH(double, tae);
    // Only rate and frequency vary. The 20 years and the end timing are the same in every row.
    const Plan plan = ComputePlan(request(rate.constData(), "20", kind, End));
    QVERIFY(plan.results.tae);
    // An absolute tolerance of 1e-10 on a percentage. The message prints 17 significant digits so
    // the whole double is visible.
    QVERIFY2(std::fabs(*plan.results.tae - tae) < 1e-10,
             qPrintable(QString::number(*plan.results.tae, 'g', 17)));
}

void TestBankTerms::taeBeyondAPercentage() {
    // 5e28 % a year is 4.2e25 a month: a TAE of 2.7e307 as a fraction, a double, but
    // beyond the doubles in percent. The plan stands, without a TAE it could not show.
    PlanRequest r = request("50000000000000000000000000000", "1", F::Monthly, End);
    // An amount of 1 and upfront costs of 0.5 make this a plan with costs, so the bank results
    // include those that depend on them.
    r.amount = "1";
    r.upfrontCosts = 0.5;
    const Plan plan = ComputePlan(r);
    QVERIFY(plan.HasFigures());
    QVERIFY(!plan.results.tae);
    // With the TAE missing, every bank result must still produce some text, and its title names
    // the one that fails.
    for (const BankResult result : BankResults(plan)) {
        std::string text;
        AppendBankResult(text, plan, result, TextStyle{});
        QVERIFY2(!text.empty(), BankResultTitle(result).data());
    }
}

void TestBankTerms::taeg_data() {
    QTest::addColumn<QByteArray>("rate");
    QTest::addColumn<QByteArray>("years");
    QTest::addColumn<Frequency>("kind");
    QTest::addColumn<PaymentTiming>("timing");
    QTest::addColumn<double>("upfront");
    QTest::addColumn<double>("perInstalment");
    QTest::addColumn<double>("taeg");
    QTest::addColumn<QString>("shown");

    // Upfront costs are taken from the sum lent, as RateOfCharge is given 100000 − upfront below,
    // and perInstalment is added to every instalment. shown is FormatAmount's two-decimal text, so
    // 5.37571306773585 shows as 5.38.
    const struct {
        const char *rate, *years;
        Frequency kind;
        PaymentTiming timing;
        double upfront, perInstalment, taeg;
        const char *shown;
    } rows[] = {
        // clang-format off
        {"5", "20", F::Monthly, End, 0, 0, 5.11618978817332, "5.12"},
        {"5", "20", F::Monthly, Start, 0, 0, 5.11618978817332, "5.12"},
        {"5", "20", F::Monthly, End, 1500, 3.5, 5.37283482229679, "5.37"},
        {"5", "20", F::Monthly, Start, 1500, 3.5, 5.37571306773585, "5.38"},
        {"5", "20", F::Quarterly, End, 1500, 10, 5.3450814613336, "5.35"},
        {"5", "20", F::Quarterly, Start, 1500, 10, 5.35356682096735, "5.35"},
        {"6", "3", F::Semiannual, Start, 250, 0, 6.31039576178608, "6.31"},
        {"0", "10", F::Annual, End, 1000, 20, 0.21966269904049, "0.22"},
        {"-5", "20", F::Monthly, Start, 500, 1, -4.81207634030607, "-4.81"},
        // clang-format on
    };
    for (const auto &r : rows) {
        // Row names print the costs with %g, so 1500 and 3.5 read as "costs 1500 + 3.5".
        QTest::addRow("%s %% over %s years, kind %d, %s, costs %g + %g", r.rate, r.years,
                      int(r.kind), r.timing == End ? "end" : "start", r.upfront, r.perInstalment)
            << QByteArray(r.rate) << QByteArray(r.years) << r.kind << r.timing << r.upfront
            << r.perInstalment << r.taeg << QString(r.shown);
    }
}

void TestBankTerms::taeg() {
    QFETCH(QByteArray, rate);
    QFETCH(QByteArray, years);
    QFETCH(Frequency, kind);
    QFETCH(PaymentTiming, timing);
    QFETCH(double, upfront);
    QFETCH(double, perInstalment);
    QFETCH(double, taeg);
    QFETCH(QString, shown);
    PlanRequest r = request(rate.constData(), years.constData(), kind, timing);
    r.upfrontCosts = upfront;
    r.costsPerInstalment = perInstalment;
    const Plan plan = ComputePlan(r);
    // The TAEG must exist for every row, and it must be within 1e-8 of the expected percentage.
    QVERIFY(plan.results.taeg);
    QVERIFY2(std::fabs(*plan.results.taeg - taeg) < 1e-8,
             qPrintable(QString::number(*plan.results.taeg, 'g', 17)));
    QCOMPARE(q(FormatAmount(*plan.results.taeg)), shown);
    // With no costs the TAEG must equal the TAE within 1e-8, as the first two rows show with
    // 5.11618978817332 for both timings.
    if (upfront == 0 && perInstalment == 0) {
        QVERIFY(std::fabs(*plan.results.taeg - *plan.results.tae) < 1e-8);
    }

    // The same flows one by one, as a plan with prepayments has them, give the same rate.
    std::vector<double> paid(std::size_t(plan.results.instalmentCount) + 1, 0.0);
    for (const Instalment &row : plan.instalments) {
        paid[std::size_t(timing == Start ? row.number - 1 : row.number)] +=
            row.interest + row.principal + perInstalment;
    }
    // RateOfCharge is given the net sum lent, the flows, the periods per year and the TAE as a
    // fraction. It returns a fraction, so its result is multiplied by 100 before it is compared
    // with the percentage.
    const std::optional<double> bySum = RateOfCharge(
        100000 - upfront, paid, ConstantsOf(kind).periodsPerYear, *plan.results.tae / 100);
    QVERIFY(bySum);
    QVERIFY2(std::fabs(100 * *bySum - taeg) < 1e-8, qPrintable(QString::number(100 * *bySum)));
}

void TestBankTerms::taegOfAFractionalPlan() {
    // 2.5 annual periods: the totals belong to an annuity of 2.5 periods, and so does the
    // TAEG, in closed form; with no costs it is the TAE.
    PlanRequest r = request("5", "2.5", F::Annual, End);
    // Without costs, 2.5 annual periods at 5 % give a TAEG of 5 within 1e-8. That is the annual
    // rate itself, as the TAE of an annual plan is.
    QVERIFY(std::fabs(*ComputePlan(r).results.taeg - 5) < 1e-8);
    r.upfrontCosts = 800;
    r.costsPerInstalment = 100;
    // With 800 upfront and 100 an instalment, the expected 5.6295707538591 comes from the closed
    // form for 2.5 periods.
    const Plan plan = ComputePlan(r);
    QVERIFY2(std::fabs(*plan.results.taeg - 5.6295707538591) < 1e-8,
             qPrintable(QString::number(*plan.results.taeg, 'g', 17)));
}

void TestBankTerms::noTaeg_data() {
    QTest::addColumn<QByteArray>("years");
    QTest::addColumn<PaymentTiming>("timing");
    QTest::addColumn<double>("upfront");
    QTest::addColumn<double>("perInstalment");
    QTest::addColumn<std::vector<Prepayment>>("prepayments");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Prepayment> none;
    const std::vector<Prepayment> one = {{10000, 12}};
    // Every row keeps rate 5 and annual instalments, and it must give a plan and a TAE but no
    // TAEG. Costs of 100000 or more leave nothing, or less than nothing, lent. NaN or infinite
    // costs leave no finite flows.
    QTest::newRow("costs as large as the amount")
        << QByteArray("20") << End << 100000.0 << 0.0 << none;
    QTest::newRow("costs above the amount") << QByteArray("20") << End << 150000.0 << 3.5 << none;
    QTest::newRow("costs above the amount, with a prepayment")
        << QByteArray("20") << End << 150000.0 << 3.5 << one;
    // One annual instalment with start timing is paid at time 0, the day the sum is lent.
    QTest::newRow("all paid back the day it is lent, and costs")
        << QByteArray("1") << Start << 10.0 << 0.0 << none;
    QTest::newRow("costs not a number") << QByteArray("20") << End << nan << 0.0 << none;
    QTest::newRow("costs not a number, with a prepayment")
        << QByteArray("20") << End << 0.0 << nan << one;
    QTest::newRow("infinite costs") << QByteArray("20") << Start << 0.0 << inf << none;
}

void TestBankTerms::noTaeg() {
    QFETCH(QByteArray, years);
    QFETCH(PaymentTiming, timing);
    QFETCH(double, upfront);
    QFETCH(double, perInstalment);
    QFETCH(std::vector<Prepayment>, prepayments);
    // The rate and the frequency are fixed, and only years, timing and costs vary by row.
    PlanRequest r = request("5", years.constData(), F::Annual, timing);
    r.upfrontCosts = upfront;
    r.costsPerInstalment = perInstalment;
    r.prepayments = prepayments;
    const Plan plan = ComputePlan(r);
    // Costs and prepayments must not stop the plan or its TAE. Only the TAEG is missing.
    QVERIFY(plan.HasFigures()); // the plan itself stands
    QVERIFY(plan.results.tae);
    QVERIFY(!plan.results.taeg);
}

void TestBankTerms::prepayments_data() {
    QTest::addColumn<QByteArray>("rate");
    QTest::addColumn<QByteArray>("years");
    QTest::addColumn<Frequency>("kind");
    QTest::addColumn<PaymentTiming>("timing");
    QTest::addColumn<PrepaymentEffect>("effect");
    QTest::addColumn<std::vector<Prepayment>>("prepayments");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("after");    // the instalment after the last prepayment
    QTest::addColumn<double>("last");     // the last instalment
    QTest::addColumn<double>("interest"); // in all
    QTest::addColumn<double>("saved");
    QTest::addColumn<double>("taeg"); // with 1500 upfront and 3.5 an instalment

    // Amount 100000.
    const struct {
        const char *name, *rate, *years;
        Frequency kind;
        PaymentTiming timing;
        bool shorter;
        std::vector<Prepayment> prepayments;
        int count;
        double after, last, interest, saved, taeg;
    } rows[] = {
        // clang-format off
        {"rata, end", "5", "20", F::Monthly, End, false, {{10000, 60}},
         240, 580.87637654250284, 580.87637654250284, 54155.092130649959, 4234.2852813478003, 5.38962554731998},
        {"rata, start", "5", "20", F::Monthly, Start, false, {{10000, 60}},
         240, 578.13797098558734, 578.13797098558734, 53497.874796990218, 4234.2852813478003, 5.39295232129963},
        {"durata, end", "5", "20", F::Monthly, End, true, {{10000, 60}},
         210, 659.95573921665732, 576.67715063152389, 48507.426646912907, 9881.9507650848536, 5.40437741519837},
        {"durata, start", "5", "20", F::Monthly, Start, true, {{10000, 60}},
         210, 657.21733365974171, 496.86431365758233, 47855.287048543607, 9876.8730297944112, 5.40818321228714},
        {"several, any order, rata", "5", "20", F::Monthly, End, false, {{10000, 120}, {5000, 24}, {3000, 24}},
         240, 497.64751581776596, 497.64751581776596, 51513.09062078844, 6876.2867912093207, 5.40136030169701},
        {"several, any order, durata", "5", "20", F::Monthly, End, true, {{10000, 120}, {3000, 24}, {5000, 24}},
         191, 659.95573921665732, 401.43024808328539, 43793.020699248184, 14596.356712749583, 5.42377378776486},
        {"with the first instalment, start", "5", "20", F::Monthly, Start, false, {{20000, 1}},
         240, 524.90428262167723, 524.90428262167723, 46109.34088024059, 11622.819198097433, 5.44203010056653},
        {"quarterly, durata, start", "4", "10", F::Quarterly, Start, true, {{25000, 8}},
         30, 3015.4057403343199, 457.33529689356914, 12904.101766588852, 7712.127846783952, 4.62491005937772},
        {"negative rate, rata, start", "-5", "20", F::Semiannual, Start, false, {{20000, 10}},
         40, 1023.0002720685081, 1023.0002720685081, -34683.536458877483, -6810.6420248534178, -4.75645178460296},
        {"negative rate, durata, end", "-5", "20", F::Annual, End, true, {{20000, 5}},
         17, 2794.0612289793007, 1282.7447717329258, -34012.275564598262, -10106.499855815722, -4.82221714423666},
        // clang-format on
    };
    for (const auto &r : rows) {
        // The shorter flag picks the effect, so each table row names its effect once.
        QTest::newRow(r.name) << QByteArray(r.rate) << QByteArray(r.years) << r.kind << r.timing
                              << (r.shorter ? Durata : Rata) << r.prepayments << r.count << r.after
                              << r.last << r.interest << r.saved << r.taeg;
    }
}

void TestBankTerms::prepayments() {
    QFETCH(QByteArray, rate);
    QFETCH(QByteArray, years);
    QFETCH(Frequency, kind);
    QFETCH(PaymentTiming, timing);
    QFETCH(PrepaymentEffect, effect);
    QFETCH(std::vector<Prepayment>, prepayments);
    QFETCH(int, count);
    QFETCH(double, after);
    QFETCH(double, last);
    QFETCH(double, interest);
    QFETCH(double, saved);
    QFETCH(double, taeg);

    PlanRequest r = request(rate.constData(), years.constData(), kind, timing);
    r.prepayments = prepayments;
    r.prepaymentEffect = effect;
    const Plan noCosts = ComputePlan(r);
    // checkWholePlan runs its checks inside a helper. A failure there returns from the helper
    // only, and this test goes on to its own checks.
    checkWholePlan(noCosts, 100000);
    const PlanResults &results = noCosts.results;
    QCOMPARE(int(results.instalmentCount), count);
    // An absolute tolerance of 1e-6, about a ten-thousandth of a cent.
    const auto near = [](double got, double expected) { return std::fabs(got - expected) <= 1e-6; };
    QVERIFY2(near(results.instalmentAfterPrepayments, after),
             qPrintable(QString::number(results.instalmentAfterPrepayments, 'g', 17)));
    // Searches from the back, skipping prepayment rows, so a plan that ends with a prepayment
    // still yields its last instalment.
    const Instalment &lastInstalment =
        *std::find_if(noCosts.instalments.rbegin(), noCosts.instalments.rend(),
                      [](const Instalment &row) { return row.kind == RowKind::Instalment; });
    QVERIFY2(
        near(lastInstalment.interest + lastInstalment.principal, last),
        qPrintable(QString::number(lastInstalment.interest + lastInstalment.principal, 'g', 17)));
    QVERIFY2(near(results.interest, interest),
             qPrintable(QString::number(results.interest, 'g', 17)));
    QVERIFY2(near(results.interestSaved, saved),
             qPrintable(QString::number(results.interestSaved, 'g', 17)));
    // The total paid must equal the amount plus all the interest.
    QVERIFY(near(results.total, 100000 + interest));
    // The contract's instalment stays the plan's instalment.
    QCOMPARE(
        results.instalment,
        ComputePlan(request(rate.constData(), years.constData(), kind, timing)).results.instalment);
    // Each prepayment has its row, by instalment and, for one instalment, in the order
    // given.
    std::vector<Prepayment> expected = prepayments;
    // stable_sort keeps the given order within one instalment. {10000,120}, {5000,24}, {3000,24}
    // is expected as 5000 and 3000 at 24, then 10000 at 120. The durata row lists 3000 first and
    // so expects 3000 before 5000.
    std::stable_sort(
        expected.begin(), expected.end(),
        [](const Prepayment &a, const Prepayment &b) { return a.instalment < b.instalment; });
    std::vector<Prepayment> shown;
    for (const Instalment &row : noCosts.instalments) {
        if (row.kind == RowKind::Prepayment) {
            // A prepayment row holds its amount as principal and the number of its instalment.
            shown.push_back({row.principal, row.number});
        }
    }
    QCOMPARE(shown.size(), expected.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        QCOMPARE(shown[i].amount, expected[i].amount);
        QCOMPARE(shown[i].instalment, expected[i].instalment);
    }
    // Without costs the prepayments, discounted at their own time, leave the TAE.
    QVERIFY(std::fabs(*results.scenarioTaeg - *results.tae) < 1e-8);

    // The same request with costs: 1500 upfront and 3.5 an instalment, the costs the table's taeg
    // column assumes.
    r.upfrontCosts = 1500;
    r.costsPerInstalment = 3.5;
    const Plan withCosts = ComputePlan(r);
    QVERIFY2(std::fabs(*withCosts.results.scenarioTaeg - taeg) < 1e-8,
             qPrintable(QString::number(*withCosts.results.scenarioTaeg, 'g', 17)));
    // The TAEG is the contract's, without the prepayments: that of the plain plan.
    PlanRequest contract = r;
    contract.prepayments.clear();
    // Compares the optionals, so they must be both present and equal, or both empty.
    QCOMPARE(withCosts.results.taeg, ComputePlan(contract).results.taeg);
    // A plan without prepayments has no scenario TAEG.
    QVERIFY(!ComputePlan(contract).results.scenarioTaeg);
}

void TestBankTerms::durataToAWholeCount_data() {
    QTest::addColumn<int>("left");
    // Twenty rows, for 90 through 109 instalments left.
    for (int left = 90; left < 110; ++left) {
        QTest::addRow("%d instalments left", left) << left;
    }
}

void TestBankTerms::durataToAWholeCount() {
    // A prepayment that leaves exactly what `left` instalments repay: the plan ends with
    // a whole instalment, not with one of a fraction of a cent after them.
    QFETCH(int, left);
    PlanRequest r = request("5", "20", F::Monthly, End);
    const Plan plain = ComputePlan(r);
    const double instalment = plain.results.instalment;
    // The monthly rate for 5 % a year.
    const double rate = 0.05 / 12;
    // kept is the present value of `left` instalments, instalment × (1 − (1 + rate)^−left) / rate.
    // expm1 and log1p keep digits that pow and a subtraction from 1 would lose when the rate is
    // small.
    const double kept = instalment * -std::expm1(-left * std::log1p(rate)) / rate;
    // instalments[59] is instalment 60's row. Paying its balance minus kept with instalment 60
    // leaves exactly kept to repay.
    r.prepayments = {{plain.instalments[59].owed - kept, 60}};
    r.prepaymentEffect = Durata;
    const Plan plan = ComputePlan(r);
    checkWholePlan(plan, 100000);
    // 60 instalments before the prepayment plus `left` after it, for example 150 for left = 90.
    QCOMPARE(int(plan.results.instalmentCount), 60 + left);
    const Instalment &last = plan.instalments.back();
    // The last row must be a full instalment within 1e-6, not a remainder.
    QVERIFY(std::fabs(last.interest + last.principal - instalment) < 1e-6);
}

void TestBankTerms::estinzione_data() {
    QTest::addColumn<PrepaymentEffect>("effect");
    QTest::addColumn<std::vector<Prepayment>>("prepayments");
    // 100000 at 5 % over 20 years, monthly, end: after instalment 60 the plan owes
    // 83454.8631778934... (tests/exact_bank_terms.py), which the grid shows as 83454.86.
    QTest::newRow("the balance as shown") << Rata << std::vector<Prepayment>{{83454.86, 60}};
    // Durata with a balance given to the mill, 0.0001778934 below the exact one.
    QTest::newRow("the balance to the mill") << Durata << std::vector<Prepayment>{{83454.863, 60}};
    // Two prepayments at the same instalment that add up to 83454.86.
    QTest::newRow("in two parts") << Rata << std::vector<Prepayment>{{3454.86, 60}, {80000, 60}};
}

void TestBankTerms::estinzione() {
    QFETCH(PrepaymentEffect, effect);
    QFETCH(std::vector<Prepayment>, prepayments);
    PlanRequest r = request("5", "20", F::Monthly, End);
    r.prepayments = prepayments;
    r.prepaymentEffect = effect;
    // A first date makes lastDueDate exist. Instalment 60 falls 59 months after 2025-01-31, on
    // 2029-12-31, and the settling prepayment shares that date.
    r.firstDueDate = date(2025, 1, 31);
    const Plan plan = ComputePlan(r);
    checkWholePlan(plan, 100000);
    QCOMPARE(int(plan.results.instalmentCount), 60);
    // The plan ends on the prepayment row, with no instalment left after it.
    QCOMPARE(plan.instalments.back().kind, RowKind::Prepayment);
    QCOMPARE(plan.results.instalmentAfterPrepayments, 0.0);
    QCOMPARE(q(IsoDate(*plan.results.lastDueDate)), QString("2029-12-31"));
}

void TestBankTerms::refused_data() {
    QTest::addColumn<PrepaymentEffect>("effect");
    QTest::addColumn<std::vector<Prepayment>>("prepayments");
    QTest::addColumn<PlanProblem>("problem");
    // refused is the zero-based index in the list as given, not as sorted. In "after the
    // estinzione, later", {100, 61} comes first and is refused at 0, because paying 83454.86 at 60
    // ends the plan there.
    QTest::addColumn<int>("refused");
    using P = std::vector<Prepayment>;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const auto tooLarge = PlanProblem::PrepaymentTooLarge;
    const auto outside = PlanProblem::PrepaymentOutsidePlan;
    const auto notPositive = PlanProblem::PrepaymentNotPositive;
    // The balance after instalment 60 is 83454.8631778934...
    QTest::newRow("a cent above the balance") << Rata << P{{83454.87, 60}} << tooLarge << 0;
    QTest::newRow("above what an earlier one left")
        << Rata << P{{80000, 60}, {3454.87, 60}} << tooLarge << 1;
    QTest::newRow("after the estinzione, with the same instalment")
        << Rata << P{{83454.86, 60}, {1, 60}} << tooLarge << 1;
    QTest::newRow("after the estinzione, later")
        << Durata << P{{100, 61}, {83454.86, 60}} << outside << 0;
    QTest::newRow("above the amount, with the first instalment")
        << Durata << P{{100000, 1}} << tooLarge << 0;
    // Nothing is owed after instalment 240, so even 1 is too large.
    QTest::newRow("with the last instalment") << Rata << P{{1, 240}} << tooLarge << 0;
    QTest::newRow("instalment 241 of 240") << Rata << P{{1000, 12}, {1000, 241}} << outside << 1;
    QTest::newRow("instalment 0") << Rata << P{{1000, 0}} << outside << 0;
    QTest::newRow("a negative instalment") << Durata << P{{1000, -3}} << outside << 0;
    // 50000 at instalment 10 shortens the plan to fewer than 200 instalments, so instalment 200
    // lies outside it.
    QTest::newRow("past the end of the shortened plan")
        << Durata << P{{50000, 10}, {100, 200}} << outside << 1;
    // Zero counts as not positive, as do negative, NaN and infinite amounts.
    QTest::newRow("nothing") << Rata << P{{1000, 10}, {0, 20}} << notPositive << 1;
    QTest::newRow("a negative amount") << Durata << P{{-1000, 10}} << notPositive << 0;
    QTest::newRow("not a number") << Rata << P{{nan, 10}} << notPositive << 0;
    QTest::newRow("infinite") << Rata << P{{inf, 10}} << notPositive << 0;
}

void TestBankTerms::refused() {
    QFETCH(PrepaymentEffect, effect);
    QFETCH(std::vector<Prepayment>, prepayments);
    QFETCH(PlanProblem, problem);
    QFETCH(int, refused);
    PlanRequest r = request("5", "20", F::Monthly, End);
    r.prepayments = prepayments;
    r.prepaymentEffect = effect;
    // The refused plan must carry previous.lastInterest into its results while every figure of its
    // own stays empty or zero.
    PlanResults previous;
    previous.lastInterest = 12.5;
    const Plan plan = ComputePlan(r, previous);
    QCOMPARE(plan.problem, problem);
    // The refused index is wrapped in an optional, so a refusal must name a prepayment.
    QCOMPARE(plan.refusedPrepayment, std::optional<std::size_t>(refused));
    QVERIFY(plan.instalments.empty());
    QCOMPARE(plan.results.instalment, 0.0);
    QCOMPARE(int(plan.results.instalmentCount), 0);
    QVERIFY(!plan.results.taeg);
    QCOMPARE(plan.results.lastInterest, 12.5);
    // Every problem must have a text longer than 8 chars.
    QVERIFY(ProblemText(plan.problem).size() > 8);
}

void TestBankTerms::rowsOfAPlainPlan() {
    // Numbered 1 to n, no prepayments, no dates; the problems of the dates.
    const Plan plan = ComputePlan(request("5", "20", F::Quarterly, Start));
    // 20 years of quarterly instalments gives 80 rows, numbered 1 to 80.
    QCOMPARE(plan.instalments.size(), std::size_t(80));
    for (std::size_t i = 0; i < plan.instalments.size(); ++i) {
        QCOMPARE(int(plan.instalments[i].number), int(i) + 1);
        QCOMPARE(plan.instalments[i].kind, RowKind::Instalment);
    }
    // The signed style puts a blank before the number where the plain style does not, so 80 shows
    // as " 80" and "80".
    QCOMPARE(cell(plan, 79, 0), QString(" 80"));
    QCOMPARE(cell(plan, 79, 0, NumberStyle::Plain), QString("80"));
    // Without prepayments, the instalment after them is the instalment itself, and nothing is
    // saved.
    QCOMPARE(plan.results.instalmentAfterPrepayments, plan.results.instalment);
    QCOMPARE(plan.results.interestSaved, 0.0);

    PlanRequest r = request("5", "20", F::Monthly, End);
    // year/2/30 builds 30 February without a check, and ComputePlan must refuse it.
    r.firstDueDate = std::chrono::year(2025) / 2 / 30;
    QCOMPARE(ComputePlan(r).problem, PlanProblem::NoSuchDate);
    // From 1 January 9990, instalment 240 would fall 239 months later, in December 10009, past
    // 9999. From 9980 it falls in December 9999, and the plan stands.
    r.firstDueDate = date(9990, 1, 1);
    QCOMPARE(ComputePlan(r).problem, PlanProblem::DueDateBeyond9999);
    QCOMPARE(q(ProblemText(PlanProblem::DueDateBeyond9999)), QString("scadenze oltre l'anno 9999"));
    r.firstDueDate = date(9980, 1, 1);
    QVERIFY(ComputePlan(r).HasFigures());
}

namespace {

// A request of every term, as typed: a loan, its costs, two prepayments, a first date.
RequestTexts typedRequest() {
    // Every term is set as text, so requestRead can compare the texts it expects to pass through
    // unchanged.
    RequestTexts typed;
    typed.amount = "100000";
    typed.rate = "5";
    typed.years = "20";
    typed.frequency = F::Quarterly;
    typed.timing = Start;
    typed.firstDueDate = "2025-01-31";
    typed.upfrontCosts = "1500";
    typed.costsPerInstalment = "2.5";
    typed.prepayments = {{"10000", "24"}, {"500.5", "3"}};
    typed.prepaymentEffect = Durata;
    return typed;
}

} // namespace

// What a request's texts give, by each front end's rule for its numbers.
void TestBankTerms::requestRead_data() {
    QTest::addColumn<RequestTexts>("typed");
    QTest::addColumn<NumberRule>("rule");
    QTest::addColumn<double>("upfrontCosts");
    QTest::addColumn<double>("costsPerInstalment");
    QTest::addColumn<std::vector<Prepayment>>("prepayments");

    // Under the Whole rule every term of typedRequest reads as typed.
    QTest::addRow("every term, whole numbers")
        << typedRequest() << NumberRule::Whole << 1500.0 << 2.5
        << std::vector<Prepayment>{{10000, 24}, {500.5, 3}};
    RequestTexts noCosts = typedRequest();
    // Absent costs read as 0 and no prepayments as an empty list.
    noCosts.upfrontCosts.reset();
    noCosts.costsPerInstalment.reset();
    noCosts.prepayments.clear();
    QTest::addRow("no costs, no prepayments")
        << noCosts << NumberRule::Whole << 0.0 << 0.0 << std::vector<Prepayment>{};
    // The Leading rule reads the number a text starts with. "1500abc" gives 1500, "" gives 0,
    // "10000,50" stops at the comma at 10000, "24.9" gives instalment 24, and "x" gives 0.
    RequestTexts lenient = typedRequest();
    lenient.upfrontCosts = "1500abc";
    lenient.costsPerInstalment = "";
    lenient.prepayments = {{"10000,50", "24.9"}, {"x", "0"}};
    QTest::addRow("the windows' leading numbers") << lenient << NumberRule::Leading << 1500.0 << 0.0
                                                  << std::vector<Prepayment>{{10000, 24}, {0, 0}};
    RequestTexts huge = typedRequest();
    huge.prepayments = {{"1", "99999999999999999999"}};
    // An instalment text beyond int32 is read as the int32 maximum rather than refused.
    QTest::addRow("an instalment beyond any plan")
        << huge << NumberRule::Whole << 1500.0 << 2.5
        << std::vector<Prepayment>{{1, std::numeric_limits<std::int32_t>::max()}};
}

void TestBankTerms::requestRead() {
    QFETCH(RequestTexts, typed);
    QFETCH(NumberRule, rule);
    QFETCH(double, upfrontCosts);
    QFETCH(double, costsPerInstalment);
    QFETCH(std::vector<Prepayment>, prepayments);
    const ReadRequestResult read = ReadRequest(typed, rule);
    QVERIFY(!read.mistake);
    const PlanRequest &r = read.request;
    // Amount, rate and years pass through as the typed texts.
    QCOMPARE(QString::fromStdString(r.amount), QString::fromStdString(typed.amount));
    QCOMPARE(QString::fromStdString(r.rate), QString::fromStdString(typed.rate));
    QCOMPARE(QString::fromStdString(r.years), QString::fromStdString(typed.years));
    QCOMPARE(r.frequency, typed.frequency);
    QCOMPARE(r.timing, typed.timing);
    QCOMPARE(r.prepaymentEffect, typed.prepaymentEffect);
    // The date exists exactly when it was typed, and it prints back as typed.
    QCOMPARE(r.firstDueDate.has_value(), typed.firstDueDate.has_value());
    if (typed.firstDueDate) {
        QCOMPARE(QString::fromStdString(IsoDate(*r.firstDueDate)),
                 QString::fromStdString(*typed.firstDueDate));
    }
    QCOMPARE(r.upfrontCosts, upfrontCosts);
    QCOMPARE(r.costsPerInstalment, costsPerInstalment);
    QCOMPARE(r.prepayments.size(), prepayments.size());
    // Prepayments keep their typed order and count.
    for (std::size_t i = 0; i < prepayments.size(); ++i) {
        QCOMPARE(r.prepayments[i].amount, prepayments[i].amount);
        QCOMPARE(r.prepayments[i].instalment, prepayments[i].instalment);
    }
}

// A request refused for what its texts say, with the term at fault and the reason both
// front ends show.
void TestBankTerms::requestRefused_data() {
    QTest::addColumn<RequestTexts>("typed");
    QTest::addColumn<NumberRule>("rule");
    QTest::addColumn<RequestTerm>("term");
    QTest::addColumn<TextMistake>("mistake");
    QTest::addColumn<int>("prepayment");
    QTest::addColumn<QString>("reason");

    // Copies the full typedRequest and applies one change, so each row has exactly one term at
    // fault.
    const auto with = [](auto change) {
        RequestTexts typed = typedRequest();
        change(typed);
        return typed;
    };
    using T = RequestTerm;
    using M = TextMistake;
    const char *const negative = "è negativo";
    const char *const notANumber = "non è un numero (cifre, con il punto come separatore decimale)";
    // These cases hold under both rules. A negative cost of 400 nines is reported as Negative, not
    // TooLarge.
    for (const NumberRule rule : {NumberRule::Leading, NumberRule::Whole}) {
        // Row names call the Leading rule the window's and the Whole rule the command line's.
        const char *const by = rule == NumberRule::Leading ? "window" : "command line";
        QTest::addRow("%s: negative upfront costs", by)
            << with([](RequestTexts &t) { t.upfrontCosts = "-500"; }) << rule << T::UpfrontCosts
            << M::Negative << 0 << negative;
        QTest::addRow("%s: negative costs per instalment", by)
            << with([](RequestTexts &t) { t.costsPerInstalment = "-0.01"; }) << rule
            << T::CostsPerInstalment << M::Negative << 0 << negative;
        QTest::addRow("%s: costs beyond the doubles", by)
            << with([](RequestTexts &t) { t.upfrontCosts = std::string(400, '9'); }) << rule
            << T::UpfrontCosts << M::TooLarge << 0 << "è troppo grande";
        QTest::addRow("%s: negative costs beyond the doubles", by)
            << with([](RequestTexts &t) { t.upfrontCosts = "-" + std::string(400, '9'); }) << rule
            << T::UpfrontCosts << M::Negative << 0 << negative;
        QTest::addRow("%s: an impossible date", by)
            << with([](RequestTexts &t) { t.firstDueDate = "2025-02-30"; }) << rule
            << T::FirstDueDate << M::NotADate << 0 << "non è una data AAAA-MM-GG";
    }
    // Under the Whole rule the whole text must be a number with a point. A comma, words, two
    // points, an empty cost and the exponent form "5e3" are all refused.
    QTest::addRow("command line: an amount with a comma")
        << with([](RequestTexts &t) { t.amount = "100000,5"; }) << NumberRule::Whole << T::Amount
        << M::NotANumber << 0 << notANumber;
    QTest::addRow("command line: years in words")
        << with([](RequestTexts &t) { t.years = "venti"; }) << NumberRule::Whole << T::Years
        << M::NotANumber << 0 << notANumber;
    QTest::addRow("command line: costs with two points")
        << with([](RequestTexts &t) { t.costsPerInstalment = "1.2.3"; }) << NumberRule::Whole
        << T::CostsPerInstalment << M::NotANumber << 0 << notANumber;
    QTest::addRow("command line: an empty cost")
        << with([](RequestTexts &t) { t.upfrontCosts = ""; }) << NumberRule::Whole
        << T::UpfrontCosts << M::NotANumber << 0 << notANumber;
    QTest::addRow("command line: the second prepayment's amount")
        << with([](RequestTexts &t) { t.prepayments[1].amount = "5e3"; }) << NumberRule::Whole
        << T::PrepaymentAmount << M::NotANumber << 1 << notANumber;
    // Instalment numbers must be plain digits, so "24.5", "-1" and "" are NotAnInstalment.
    QTest::addRow("command line: an instalment with a point")
        << with([](RequestTexts &t) { t.prepayments[0].instalment = "24.5"; }) << NumberRule::Whole
        << T::PrepaymentInstalment << M::NotAnInstalment << 0 << "non è un numero di rata (cifre)";
    QTest::addRow("command line: a negative instalment")
        << with([](RequestTexts &t) { t.prepayments[1].instalment = "-1"; }) << NumberRule::Whole
        << T::PrepaymentInstalment << M::NotAnInstalment << 1 << "non è un numero di rata (cifre)";
    QTest::addRow("command line: no instalment")
        << with([](RequestTexts &t) { t.prepayments[0].instalment = ""; }) << NumberRule::Whole
        << T::PrepaymentInstalment << M::NotAnInstalment << 0 << "non è un numero di rata (cifre)";
}

void TestBankTerms::requestRefused() {
    QFETCH(RequestTexts, typed);
    QFETCH(NumberRule, rule);
    QFETCH(RequestTerm, term);
    QFETCH(TextMistake, mistake);
    QFETCH(int, prepayment);
    QFETCH(QString, reason);
    // The mistake names the term, the kind of mistake and the prepayment's index, which is 0 for
    // terms outside the prepayments.
    const ReadRequestResult read = ReadRequest(typed, rule);
    QVERIFY(read.mistake.has_value());
    QCOMPARE(read.mistake->term, term);
    QCOMPARE(read.mistake->mistake, mistake);
    QCOMPARE(read.mistake->prepayment, std::size_t(prepayment));
    // The reason depends only on the kind of mistake, so both rules show the same text.
    QCOMPARE(q(MistakeReason(mistake)), reason);
}

// Runs the test class without creating a QApplication.
QTEST_APPLESS_MAIN(TestBankTerms)
#include "tst_bank_terms.moc"
