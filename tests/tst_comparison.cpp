// The comparison table of rates and durations: each cell against the annuity formula
// worked out here by the textbook, and against the plan ComputePlan gives for that
// cell, bit for bit; the default lists; the lists as the user writes them.
#include "calc/comparison.h"
#include "calc/plan.h"
#include "calc/plan_texts.h"
#include "common/number_text.h"

#include <QTest>

#include <cmath>
#include <string>

using namespace loan;

// These declarations let QTest data columns and QFETCH carry the loan types and the number
// vectors; a column of an undeclared type would not compile.
Q_DECLARE_METATYPE(loan::PlanRequest)
Q_DECLARE_METATYPE(loan::Frequency)
Q_DECLARE_METATYPE(loan::PaymentTiming)
Q_DECLARE_METATYPE(loan::PlanProblem)
Q_DECLARE_METATYPE(std::vector<double>)

namespace {

using F = Frequency;
// These short names keep the data rows to one line; the whole file uses only the two timings.
constexpr auto End = PaymentTiming::EndOfPeriod;
constexpr auto Start = PaymentTiming::StartOfPeriod;

// The request is filled from text, as the user would type it. Every other field keeps its default,
// so each test sets costs, dates or changes afterwards as it needs.
PlanRequest request(const char *amount, const char *rate, const char *years, Frequency frequency,
                    PaymentTiming timing) {
    PlanRequest r;
    r.amount = amount;
    r.rate = rate;
    r.years = years;
    r.frequency = frequency;
    r.timing = timing;
    return r;
}

// The textbook annuity, in long double: A = P r / ((1 - (1 + r)^-n) (1 + r t)), or P / n
// without interest.
long double textbookInstalment(long double amount, long double rate, long double periods,
                               PaymentTiming timing) {
    // At a zero rate the general formula would divide zero by zero, so the amount is simply split:
    // 100000 over 120 periods gives 833.33 each.
    if (rate == 0) {
        return amount / periods;
    }
    // Paying at the start discounts each payment by one period, so the end-of-period instalment is
    // divided by 1 + r. Example: 100000 at 5 % yearly, monthly over 10 years, has r = 0.05/12 and
    // n = 120. That gives about 1060.66 at the end and about 1056.25 at the start.
    const long double t = timing == PaymentTiming::StartOfPeriod ? 1 : 0;
    return amount * rate / ((1 - std::pow(1 + rate, -periods)) * (1 + rate * t));
}

// What a cell must be: the figure of the plan ComputePlan gives for it.
ComparisonCell planCell(const PlanRequest &base, double rate, double years, ComparedValue value) {
    // The plan comes from CellRequest with the cell's rate and years, not from the base's own. A
    // problem in the plan wins over any figure, and the cell then carries no value.
    const Plan plan = ComputePlan(CellRequest(base, rate, years));
    if (plan.problem != PlanProblem::None) {
        return {std::nullopt, plan.problem};
    }
    // A plan with no problem but no instalments still has no figure, so it is reported as
    // NoInstalments.
    if (plan.instalments.empty()) {
        return {std::nullopt, PlanProblem::NoInstalments};
    }
    // The result field chosen matches the compared value, so each of the four tables can be
    // checked against the same plan.
    switch (value) {
    case ComparedValue::Instalment:
        return {plan.results.instalment};
    case ComparedValue::Interest:
        return {plan.results.interest};
    case ComparedValue::Total:
        return {plan.results.total};
    case ComparedValue::Taeg:
        return {plan.results.taeg};
    }
    // Any value not handled by the switch falls through to an empty cell with no problem.
    return {};
}

} // namespace

// QTest runs each private slot as a test. A slot ending in _data fills the rows that the slot of
// the same name reads with QFETCH.
class ComparisonTest : public QObject {
    Q_OBJECT

private slots:
    void cellsFollowTheAnnuityFormula_data();
    void cellsFollowTheAnnuityFormula();
    void cellsWithoutPlanSayWhy_data();
    void cellsWithoutPlanSayWhy();
    void cellsEqualTheWholePlan_data();
    void cellsEqualTheWholePlan();
    void contractsOfEveryType_data();
    void contractsOfEveryType();
    void taegOnlyWithCosts();
    void defaultLists_data();
    void defaultLists();
    void tableMarksTheRequestsOwnCell();
    void listsAsTheUserWritesThem_data();
    void listsAsTheUserWritesThem();
    void headersTexts();
};

// The grid is 4 frequencies × 2 timings × 5 rates × 3 durations, so 120 rows, plus one row at the
// largest instalment count.
void ComparisonTest::cellsFollowTheAnnuityFormula_data() {
    QTest::addColumn<F>("frequency");
    QTest::addColumn<PaymentTiming>("timing");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("years");
    QTest::addColumn<double>("periodsPerYear");

    struct Kind {
        const char *name;
        F frequency;
        double periodsPerYear;
    };
    const Kind kinds[] = {{"mensile", F::Monthly, 12},
                          {"trimestrale", F::Quarterly, 4},
                          {"semestrale", F::Semiannual, 2},
                          {"annuale", F::Annual, 1}};
    for (const Kind &kind : kinds) {
        for (const auto &[timingName, timing] :
             {std::pair{"fine", End}, std::pair{"inizio", Start}}) {
            // The rates include zero, which takes the P / n branch, and a negative rate, where 1 +
            // r stays positive so the formula still holds.
            for (const double rate : {5.0, 0.0, 4.75, 12.5, -5.0}) {
                for (const double years : {10.0, 25.0, 7.5}) {
                    QTest::addRow("%s a %s, %g %% in %g anni", kind.name, timingName, rate, years)
                        << kind.frequency << timing << rate << years << kind.periodsPerYear;
                }
            }
        }
    }
    // 2730.4 years of months is 32764.8 periods, at the edge of what the table accepts. 2730.5
    // years, or 32766 months, is refused in cellsWithoutPlanSayWhy.
    QTest::newRow("mensile a fine, 5 % in 2730.4 anni (32765 rate)")
        << F::Monthly << End << 5.0 << 2730.4 << 12.0;
}

// Only the amount, frequency and timing of the base matter here. The cell's own rate and years
// replace the base's 5 % and 20 years, so one base serves every row.
void ComparisonTest::cellsFollowTheAnnuityFormula() {
    QFETCH(F, frequency);
    QFETCH(PaymentTiming, timing);
    QFETCH(double, rate);
    QFETCH(double, years);
    QFETCH(double, periodsPerYear);
    const PlanRequest base = request("100000", "5", "20", frequency, timing);
    // Periods are not rounded. Annual over 7.5 years gives 7.5 periods, and quarterly gives 30.
    const long double periods = static_cast<long double>(years) * periodsPerYear;
    // The yearly percentage becomes a rate per period: 5 % monthly is 0.05 / 12, about 0.0041667.
    const long double instalment = textbookInstalment(
        100000, static_cast<long double>(rate) / 100 / periodsPerYear, periods, timing);
    // The tolerance is relative, 1e-9 of the expected value, and at least 1e-9 absolute. That
    // floor matters at a zero rate, where the expected interest is 0.
    const auto close = [](double got, long double expected) {
        return std::fabs(static_cast<long double>(got) - expected) <=
               1e-9L * std::max(1.0L, std::fabs(expected));
    };

    const ComparisonCell a = CompareCell(base, rate, years, ComparedValue::Instalment);
    const ComparisonCell t = CompareCell(base, rate, years, ComparedValue::Total);
    const ComparisonCell i = CompareCell(base, rate, years, ComparedValue::Interest);
    QVERIFY(a.value && t.value && i.value);
    QVERIFY2(close(*a.value, instalment), qPrintable(QString::number(*a.value, 'g', 17)));
    // The base has no costs, so the total is the instalments alone and the interest is that total
    // less the 100000 lent.
    QVERIFY(close(*t.value, instalment * periods));
    QVERIFY(close(*i.value, instalment * periods - 100000));
    QCOMPARE(a.problem, PlanProblem::None);
}

// Each row gives a rate and duration whose cell gets no figure, with the problem it must report
// and the reason text shown for it.
void ComparisonTest::cellsWithoutPlanSayWhy_data() {
    QTest::addColumn<F>("frequency");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("years");
    QTest::addColumn<PlanProblem>("problem");
    QTest::addColumn<QString>("reason");

    // 2730.5 × 12 is 32766 instalments, one past the bound. Quarterly, 8192 × 4 is 32768, and 1e6
    // years is 12 million months.
    QTest::newRow("32766 rate mensili")
        << F::Monthly << 5.0 << 2730.5 << PlanProblem::TooManyInstalments << "oltre 32765 rate";
    QTest::newRow("32768 rate trimestrali")
        << F::Quarterly << 5.0 << 8192.0 << PlanProblem::TooManyInstalments << "oltre 32765 rate";
    QTest::newRow("oltre un int16")
        << F::Monthly << 5.0 << 1e6 << PlanProblem::TooManyInstalments << "oltre 32765 rate";
    // Zero or negative years leave no instalment. 0.04 years of months is 0.48, which is under
    // half an instalment, so it too has none.
    QTest::newRow("zero anni") << F::Monthly << 5.0 << 0.0 << PlanProblem::NoInstalments
                               << "nessuna rata";
    QTest::newRow("anni negativi")
        << F::Annual << 5.0 << -3.0 << PlanProblem::NoInstalments << "nessuna rata";
    QTest::newRow("meno di mezza rata")
        << F::Monthly << 5.0 << 0.04 << PlanProblem::NoInstalments << "nessuna rata";
    // An infinite duration is reported as too many instalments, while an infinite rate is reported
    // as figures out of range.
    QTest::newRow("durata infinita")
        << F::Monthly << 5.0 << HUGE_VAL << PlanProblem::TooManyInstalments << "oltre 32765 rate";
    QTest::newRow("tasso infinito")
        << F::Monthly << HUGE_VAL << 20.0 << PlanProblem::NotFinite << "importi fuori misura";
    // -100 % a year with annual payments makes the rate per period -1, so 1 + r is 0.
    QTest::newRow("tasso di -100 % a periodo")
        << F::Annual << -100.0 << 10.0 << PlanProblem::RateTooLow
        << "tasso di -100 % a periodo o meno";
}

void ComparisonTest::cellsWithoutPlanSayWhy() {
    QFETCH(F, frequency);
    QFETCH(double, rate);
    QFETCH(double, years);
    QFETCH(PlanProblem, problem);
    QFETCH(QString, reason);
    const PlanRequest base = request("100000", "5", "20", frequency, End);
    const ComparisonCell cell = CompareCell(base, rate, years, ComparedValue::Instalment);
    QVERIFY(!cell.value);
    QCOMPARE(cell.problem, problem);
    QCOMPARE(QString::fromUtf8(CellReason(cell).data(), qsizetype(CellReason(cell).size())),
             reason);
    // With finite inputs the cell's problem must equal the one the plan reports for the same cell.
    if (std::isfinite(rate) && std::isfinite(years)) {
        QCOMPARE(planCell(base, rate, years, ComparedValue::Instalment).problem, problem);
    } else {
        // Digits beyond a double's range read as infinity: the plan says the same.
        const std::string huge(400, '9');
        // Only the infinite field is replaced by 400 nines; the other keeps the base's value, so
        // the plan's problem can come from that field alone.
        const PlanRequest written =
            request("100000", std::isfinite(rate) ? "5" : huge.c_str(),
                    std::isfinite(years) ? "20" : huge.c_str(), frequency, End);
        QCOMPARE(ComputePlan(written).problem, problem);
    }
}

// There are 4 frequencies × 2 timings × 3 contracts, so 24 rows. Two more monthly rows have
// amounts near the top of the double range: 1 followed by 301 zeros, and 305 nines.
void ComparisonTest::cellsEqualTheWholePlan_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("tan");
    QTest::addColumn<F>("frequency");
    QTest::addColumn<PaymentTiming>("timing");

    for (const F frequency : {F::Monthly, F::Quarterly, F::Semiannual, F::Annual}) {
        for (const PaymentTiming timing : {End, Start}) {
            const char *when = timing == End ? "fine" : "inizio";
            const int f = static_cast<int>(frequency);
            QTest::addRow("100000 al 5 %%, frequenza %d, %s", f, when)
                << "100000"
                << "5" << frequency << timing;
            QTest::addRow("250000 al 3.1234 %%, frequenza %d, %s", f, when)
                << "250000"
                << "3.1234" << frequency << timing;
            QTest::addRow("50000 al 0.5 %% (righe negative), frequenza %d, %s", f, when)
                << "50000"
                << "0.5" << frequency << timing;
        }
    }
    QTest::newRow("importo oltre 1e300")
        << QString(u'1') + QString(301, u'0') << "5" << F::Monthly << End;
    QTest::newRow("importo quasi al limite")
        << QString(QString("9").repeated(305)) << "5" << F::Monthly << Start;
}

void ComparisonTest::cellsEqualTheWholePlan() {
    QFETCH(QString, amount);
    QFETCH(QString, tan);
    QFETCH(F, frequency);
    QFETCH(PaymentTiming, timing);
    // Amount and rate are set after the call because request takes C strings. The costs make the
    // TAEG one of the table's values.
    PlanRequest base = request("", "", "20", frequency, timing);
    base.amount = amount.toStdString();
    base.rate = tan.toStdString();
    base.upfrontCosts = 1500;
    base.costsPerInstalment = 3.5;
    // The request's own first due date and prepayments do not enter the table.
    base.firstDueDate = std::chrono::year(2025) / 1 / 31;
    base.prepayments = {{10000, 24}};
    std::vector<double> years = DefaultYears(base);
    // The extra durations add fractional years, a duration under half an instalment (0.04), the
    // edge at 2730.4, one past it at 2731 (32772 months) and zero. The table therefore also holds
    // cells that have problems.
    years.insert(years.end(), {0.3, 0.04, 7.3, 2730.4, 2731, 0});
    for (const ComparedValue value : {ComparedValue::Instalment, ComparedValue::Interest,
                                      ComparedValue::Total, ComparedValue::Taeg}) {
        // A whole table of DefaultRates × years is built for each value, and At(r, c) is read by
        // rate row and years column.
        const Comparison table = Compare(base, DefaultRates(base), years, value);
        for (std::size_t r = 0; r < table.rates.size(); ++r) {
            for (std::size_t c = 0; c < table.years.size(); ++c) {
                const ComparisonCell expected =
                    planCell(base, table.rates[r], table.years[c], value);
                const ComparisonCell &got = table.At(r, c);
                const QByteArray where = QByteArray::number(table.rates[r], 'g', 17) + " % in " +
                                         QByteArray::number(table.years[c], 'g', 17) + " anni, " +
                                         ComparedValueTitle(value).data();
                // The problem is compared first, then whether a value exists, then the value
                // itself, so a failure names the first difference.
                QVERIFY2(got.problem == expected.problem, where);
                QVERIFY2(got.value.has_value() == expected.value.has_value(), where);
                // Exactly, not within a tolerance: the same figures as the plan.
                QVERIFY2(!got.value || *got.value == *expected.value,
                         where + ": " + QByteArray::number(got.value.value_or(0), 'g', 17) +
                             " != " + QByteArray::number(expected.value.value_or(0), 'g', 17));
            }
        }
    }
}

// The Italian plan, a cap, a pre-amortisation: every cell the figures of the plan of its
// rate and duration, and the request's own cell the plan's contract, whatever its rate
// changes and prepayments.
void ComparisonTest::contractsOfEveryType_data() {
    QTest::addColumn<PlanRequest>("base");
    // Every contract starts from 100000 at 5 % over 20 years, monthly, at the end, with both kinds
    // of cost. Each row then applies its own change to that base.
    const auto with = [](auto change) {
        PlanRequest r = request("100000", "5", "20", F::Monthly, End);
        r.upfrontCosts = 1500;
        r.costsPerInstalment = 3.5;
        change(r);
        return r;
    };
    QTest::newRow("Italian, monthly") << with([](PlanRequest &r) { r.type = PlanType::Italian; });
    QTest::newRow("Italian, annual, rate changes and a prepayment") << with([](PlanRequest &r) {
        r.type = PlanType::Italian;
        r.frequency = F::Annual;
        // This row adds a rate change and a prepayment to an annual Italian plan; the table's
        // cells must still match their own plans.
        r.rateChanges = {{3, 7}};
        r.prepayments = {{10000, 2}};
    });
    QTest::newRow("Italian at the start of each period") << with([](PlanRequest &r) {
        r.type = PlanType::Italian;
        r.timing = Start;
    });
    QTest::newRow("a cap within the rates") << with([](PlanRequest &r) {
        r.rateCap = 5.25;
        r.rateChanges = {{1, 6}};
    });
    QTest::newRow("a pre-amortisation, quarterly at the start") << with([](PlanRequest &r) {
        r.frequency = F::Quarterly;
        r.timing = Start;
        r.firstDueDate = std::chrono::year(2025) / 3 / 31;
        r.disbursement = std::chrono::year(2025) / 1 / 10;
        r.dayCount = DayCount::Commercial;
    });
    // The disbursement and first due date are near year 9999. With 2731 years in the duration
    // list, the longest cells have due dates past that year.
    QTest::newRow("a pre-amortisation, Italian, dates past 9999 for the longest")
        << with([](PlanRequest &r) {
               r.type = PlanType::Italian;
               r.firstDueDate = std::chrono::year(9975) / 3 / 1;
               r.disbursement = std::chrono::year(9975) / 1 / 20;
           });
}

void ComparisonTest::contractsOfEveryType() {
    QFETCH(PlanRequest, base);
    std::vector<double> years = DefaultYears(base);
    // Fractional years, 0.04, 7.3 and 2731 are added to the defaults, so cells with no instalments
    // and with too many are compared too.
    years.insert(years.end(), {0.3, 0.04, 7.3, 2731});
    for (const ComparedValue value : {ComparedValue::Instalment, ComparedValue::Interest,
                                      ComparedValue::Total, ComparedValue::Taeg}) {
        const Comparison table = Compare(base, DefaultRates(base), years, value);
        for (std::size_t r = 0; r < table.rates.size(); ++r) {
            for (std::size_t c = 0; c < table.years.size(); ++c) {
                const ComparisonCell expected =
                    planCell(base, table.rates[r], table.years[c], value);
                const ComparisonCell &got = table.At(r, c);
                const QByteArray where = QByteArray::number(table.rates[r], 'g', 17) + " % in " +
                                         QByteArray::number(table.years[c], 'g', 17) + " anni";
                QVERIFY2(got.problem == expected.problem, where);
                // The optionals are compared whole, so both an empty value and an exact figure
                // must match the plan.
                QVERIFY2(got.value == expected.value,
                         where + ": " + QByteArray::number(got.value.value_or(0), 'g', 17) +
                             " != " + QByteArray::number(expected.value.value_or(0), 'g', 17));
            }
        }
        // The request's own cell: the plan's TAEG, and its instalment (the first) unless a
        // change of rate at instalment 1 makes the plan start elsewhere than its contract.
        const Plan plan = ComputePlan(base);
        // 5 % and 20 years are the base's own rate and duration, so this cell stands for the
        // request itself.
        const ComparisonCell own = CompareCell(base, 5, 20, value);
        QCOMPARE(own.problem, plan.problem);
        // If any rate change falls on instalment 1, the plan's first instalment does not follow
        // the contracted rate. The instalment is then not compared.
        const bool startsAsContracted =
            std::none_of(base.rateChanges.begin(), base.rateChanges.end(),
                         [](const RateChange &change) { return change.instalment == 1; });
        if (value == ComparedValue::Taeg) {
            QCOMPARE(own.value, plan.results.taeg);
        } else if (value == ComparedValue::Instalment && plan.HasFigures() && startsAsContracted) {
            QCOMPARE(own.value, std::optional<double>(plan.results.instalment));
        }
    }
}

// With no costs only three values can be compared. Either a cost per instalment or an upfront cost
// adds TAEG as the last value.
void ComparisonTest::taegOnlyWithCosts() {
    PlanRequest base = request("100000", "5", "20", F::Monthly, End);
    QCOMPARE(ComparableValues(base).size(), std::size_t(3));
    base.costsPerInstalment = 2;
    QCOMPARE(ComparableValues(base).back(), ComparedValue::Taeg);
    base.costsPerInstalment = 0;
    base.upfrontCosts = 1000;
    QCOMPARE(ComparableValues(base).back(), ComparedValue::Taeg);
    const ComparisonCell taeg = CompareCell(base, 5, 20, ComparedValue::Taeg);
    // 1000 of upfront cost on 100000 at 5 % over 20 years must lift the TAEG above 5.12 but keep
    // it under 5.5.
    QVERIFY(taeg.value && *taeg.value > 5.12 && *taeg.value < 5.5);
    // Costs that eat up the amount: a plan, but no TAEG.
    base.upfrontCosts = 100000;
    // An upfront cost equal to the amount leaves a valid plan, so the problem is None. The cell
    // still has no TAEG, and its reason text must say why.
    const ComparisonCell none = CompareCell(base, 5, 20, ComparedValue::Taeg);
    QVERIFY(!none.value);
    QCOMPARE(none.problem, PlanProblem::None);
    QVERIFY(!CellReason(none).empty());
}

// The rows show the defaults: nine rates from the request's rate −1 to +1 in steps of 0.25, and
// the durations 10, 15, 20, 25 and 30.
void ComparisonTest::defaultLists_data() {
    QTest::addColumn<QString>("tan");
    QTest::addColumn<QString>("years");
    QTest::addColumn<std::vector<double>>("rates");
    QTest::addColumn<std::vector<double>>("durations");

    QTest::newRow("5 % in 20 anni")
        << "5"
        << "20" << std::vector<double>{4, 4.25, 4.5, 4.75, 5, 5.25, 5.5, 5.75, 6}
        << std::vector<double>{10, 15, 20, 25, 30};
    // 12 years is not among the defaults, so it is inserted in order between 10 and 15. 7.5 goes
    // before 10, and 40 goes after 30.
    QTest::newRow("anni non tra i soliti, in ordine")
        << "3.5"
        << "12" << std::vector<double>{2.5, 2.75, 3, 3.25, 3.5, 3.75, 4, 4.25, 4.5}
        << std::vector<double>{10, 12, 15, 20, 25, 30};
    // A zero rate gives rates from −1 to 1, so the default list can include negative rates.
    QTest::newRow("meno di 10 anni, frazionari")
        << "0"
        << "7.5" << std::vector<double>{-1, -0.75, -0.5, -0.25, 0, 0.25, 0.5, 0.75, 1}
        << std::vector<double>{7.5, 10, 15, 20, 25, 30};
    QTest::newRow("oltre 30 anni")
        << "5"
        << "40" << std::vector<double>{4, 4.25, 4.5, 4.75, 5, 5.25, 5.5, 5.75, 6}
        << std::vector<double>{10, 15, 20, 25, 30, 40};
}

void ComparisonTest::defaultLists() {
    QFETCH(QString, tan);
    QFETCH(QString, years);
    QFETCH(std::vector<double>, rates);
    QFETCH(std::vector<double>, durations);
    const PlanRequest base =
        request("100000", tan.toUtf8().constData(), years.toUtf8().constData(), F::Monthly, End);
    QCOMPARE(DefaultRates(base), rates);
    QCOMPARE(DefaultYears(base), durations);
}

void ComparisonTest::tableMarksTheRequestsOwnCell() {
    // 5.1 % gives rates 4.1, 4.35, 4.6, 4.85, 5.1 and so on, so the request's rate is row 4. 12
    // years gives 10, 12, 15 and so on, so it is column 1. That makes a table of 9 × 6 cells.
    const PlanRequest base = request("100000", "5.1", "12", F::Monthly, End);
    const Comparison table =
        Compare(base, DefaultRates(base), DefaultYears(base), ComparedValue::Instalment);
    QCOMPARE(table.currentRow, std::optional<std::size_t>(4));
    QCOMPARE(table.currentColumn, std::optional<std::size_t>(1));
    QCOMPARE(table.cells.size(), std::size_t(9 * 6));
    QCOMPARE(*table.At(4, 1).value, ComputePlan(base).results.instalment);
    // Neither 5.1 nor 12 appears in these lists, so the table has no current row or column.
    const Comparison other = Compare(base, {1, 2}, {5}, ComparedValue::Instalment);
    QVERIFY(!other.currentRow);
    QVERIFY(!other.currentColumn);
}

// Each row gives a text, whether the regional comma style is used, the numbers expected and the
// mistake message expected, which is empty for a valid list.
void ComparisonTest::listsAsTheUserWritesThem_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("regionalComma");
    QTest::addColumn<std::vector<double>>("numbers");
    QTest::addColumn<QString>("mistake");

    using V = std::vector<double>;
    QTest::newRow("punto e virgole") << "4.5, 5,5.5 " << false << V{4.5, 5, 5.5} << "";
    QTest::newRow("un valore") << "20" << false << V{20} << "";
    QTest::newRow("segni") << "-0.5, +1" << false << V{-0.5, 1} << "";
    // In the regional style a semicolon, when present, separates values and the comma is the
    // decimal mark. Without a semicolon, the comma separates, so "4,5" reads as 4 and 5.
    QTest::newRow("virgola decimale e punti e virgola")
        << "4,5; 5 ;5,25" << true << V{4.5, 5, 5.25} << "";
    QTest::newRow("virgola regionale senza punto e virgola: separa")
        << "4,5" << true << V{4, 5} << "";
    // Without the regional style the comma separates, so "4,5; 5" splits into "4" and "5; 5", and
    // the second part is not a number.
    QTest::newRow("punto e virgola senza stile regionale")
        << "4,5; 5" << false << V{} << "\"5; 5\" non è un numero";
    QTest::newRow("vuota") << "  " << false << V{} << "la lista è vuota";
    // Values are counted from 1, so a trailing comma makes an empty third value in "1, 2,".
    QTest::newRow("valore vuoto") << "1,,2" << false << V{} << "il valore n. 2 è vuoto";
    QTest::newRow("virgola finale") << "1, 2," << false << V{} << "il valore n. 3 è vuoto";
    QTest::newRow("lettere") << "5, abc" << false << V{} << "\"abc\" non è un numero";
    // Exponents and percent signs are refused as numbers. 400 nines is refused as too large.
    QTest::newRow("esponente") << "1e5" << false << V{} << "\"1e5\" non è un numero";
    QTest::newRow("percento") << "5%" << false << V{} << "\"5%\" non è un numero";
    QTest::newRow("infinito") << QString(400, u'9') << false << V{}
                              << "\"" + QString(400, u'9') + "\" è troppo grande";
    QStringList many;
    V numbers;
    for (int i = 1; i <= 200; ++i) {
        many << QString::number(i);
        numbers.push_back(i);
    }
    // 200 values is the most a list may hold; the 201st makes the whole list a mistake with no
    // numbers.
    QTest::newRow("200 valori") << many.join(u',') << false << numbers << "";
    many << QStringLiteral("201");
    QTest::newRow("201 valori") << many.join(u',') << false << V{} << "più di 200 valori";
}

// The whole list is parsed at once; on any mistake the number list comes back empty.
void ComparisonTest::listsAsTheUserWritesThem() {
    QFETCH(QString, text);
    QFETCH(bool, regionalComma);
    QFETCH(std::vector<double>, numbers);
    QFETCH(QString, mistake);
    // The text goes in as a std::string from QString, so non-ASCII input reaches the parser as
    // UTF-8.
    const NumberList list = ParseNumberList(text.toStdString(), regionalComma);
    QCOMPARE(QString::fromStdString(list.mistake), mistake);
    QCOMPARE(list.numbers, numbers);
    if (mistake.isEmpty()) {
        // Written back, the list reads as the same numbers.
        QCOMPARE(
            ParseNumberList(NumberListText(list.numbers, regionalComma), regionalComma).numbers,
            numbers);
    }
}

// Rates show at least two decimals and more only when needed: 5 gives "5,00", and 5.125 gives
// "5,125". The separator is the one passed in.
void ComparisonTest::headersTexts() {
    QCOMPARE(QString::fromStdString(RateNumberText(5, ",")), QStringLiteral("5,00"));
    QCOMPARE(QString::fromStdString(RateNumberText(4.75, ".")), QStringLiteral("4.75"));
    QCOMPARE(QString::fromStdString(RateNumberText(5.125, ",")), QStringLiteral("5,125"));
    // 5.1234 − 0.25 is not exactly 4.8734 in binary, yet the text drops the error. −1e-14 shows as
    // 0.00 with no minus sign.
    QCOMPARE(QString::fromStdString(RateNumberText(5.1234 - 0.25, ".")), QStringLiteral("4.8734"));
    QCOMPARE(QString::fromStdString(RateNumberText(-0.5, ".")), QStringLiteral("-0.50"));
    QCOMPARE(QString::fromStdString(RateNumberText(-1e-14, ".")), QStringLiteral("0.00"));
    // One year takes the singular word, and fractional years use the given decimal separator.
    QCOMPARE(QString::fromStdString(YearsTitle(20, ",")), QStringLiteral("20 anni"));
    QCOMPARE(QString::fromStdString(YearsTitle(1, ",")), QStringLiteral("1 anno"));
    QCOMPARE(QString::fromStdString(YearsTitle(2.5, ",")), QStringLiteral("2,5 anni"));
    QCOMPARE(QString::fromStdString(ShortNumberText(0.1)), QStringLiteral("0.1"));
    // The short text of 1e-7 must read back through ParseNumber to exactly the same double.
    QCOMPARE(ParseNumber(ShortNumberText(1e-7)), 1e-7);
}

// QTEST_GUILESS_MAIN supplies a main that runs the tests without a GUI application. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(ComparisonTest)
#include "tst_comparison.moc"
