// The plans beside the French annuity at one rate: the Italian plan, rates that change
// under a cap, the pre-amortisation, the contract's TAEG beside the scenario's, and the
// plan year by year. The figures come from tests/exact_plan_types.py, which works them
// out at 60 digits by other means than the program (the balance carried forward, the
// calendar of Python's own dates, the TAEG's sum solved by bisection).
#include "calc/annual_rates.h"
#include "calc/due_dates.h"
#include "calc/plan.h"
#include "calc/plan_texts.h"
#include "calc/plan_words.h"
#include "calc/request.h"
#include "common/number_text.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

using namespace loan;

// Every type carried in a data column needs a metatype so QTest::addColumn and QFETCH can store
// and read it, the optional and the vectors included.
Q_DECLARE_METATYPE(loan::Frequency)
Q_DECLARE_METATYPE(loan::PaymentTiming)
Q_DECLARE_METATYPE(loan::PlanProblem)
Q_DECLARE_METATYPE(loan::PlanRequest)
Q_DECLARE_METATYPE(loan::PrepaymentEffect)
Q_DECLARE_METATYPE(std::vector<loan::Prepayment>)
Q_DECLARE_METATYPE(std::vector<loan::RateChange>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(loan::RequestTexts)
Q_DECLARE_METATYPE(loan::NumberRule)
Q_DECLARE_METATYPE(loan::RequestTerm)
Q_DECLARE_METATYPE(loan::TextMistake)

namespace {

using F = Frequency;
// Shorthands for the two payment timings used throughout the rows.
constexpr auto End = PaymentTiming::EndOfPeriod;
constexpr auto Start = PaymentTiming::StartOfPeriod;

// Builds the QString from UTF-8 bytes with the view's own length, since a string_view need not end
// with a NUL.
QString q(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The parsed optional is dereferenced without a check, so callers pass only literals that parse as
// ISO dates. Rows that need an impossible date build it with std::chrono instead.
Date date(const char *iso) {
    return *ParseIsoDate(iso);
}

// The base request borrows 100000, with the rate and years given as typed strings, so each row's
// text goes through the same reading. By default it is an end-of-period French plan.
PlanRequest request(const char *rate, const char *years, Frequency frequency,
                    PaymentTiming timing = End, PlanType type = PlanType::French) {
    PlanRequest r;
    r.amount = "100000";
    r.rate = rate;
    r.years = years;
    r.frequency = frequency;
    r.timing = timing;
    r.type = type;
    return r;
}

// These are the costs behind every taeg column in the data rows: 1500 paid up front and 3.5 with
// each instalment.
PlanRequest withCosts(PlanRequest r) {
    r.upfrontCosts = 1500;
    r.costsPerInstalment = 3.5;
    return r;
}

// The tolerance is absolute, 1e-6 by default. checkWhole tightens it to 1e-7 for the principal
// total and the final balance.
bool near(double got, double expected, double within = 1e-6) {
    return std::fabs(got - expected) <= within;
}

// Seventeen significant digits print any double so that it reads back unchanged, so a failure
// message shows the exact value.
QByteArray g17(double value) {
    return QByteArray::number(value, 'g', 17);
}

// What an instalment pays apart from costs: interest plus principal.
double paid(const Instalment &row) {
    return row.interest + row.principal;
}

// The instalment rows alone.
std::vector<Instalment> instalmentsOf(const Plan &plan) {
    std::vector<Instalment> rows;
    for (const Instalment &row : plan.instalments) {
        if (row.kind == RowKind::Instalment) {
            rows.push_back(row);
        }
    }
    return rows;
}

// What every plan must be: instalments numbered 1 to their count, each prepayment after
// its instalment, the principal adding up to the amount and nothing owed at the end.
void checkWhole(const Plan &plan) {
    QVERIFY(plan.HasFigures());
    int number = 0;
    double principal = 0;
    for (const Instalment &row : plan.instalments) {
        principal += row.principal;
        if (row.kind == RowKind::Instalment) {
            QCOMPARE(int(row.number), ++number);
        } else if (row.kind == RowKind::Prepayment) {
            QCOMPARE(int(row.number), number);
        }
    }
    // The count in the results must equal the instalment rows alone, not all rows.
    QCOMPARE(int(plan.results.instalmentCount), number);
    QVERIFY2(near(principal, 100000, 1e-7), g17(principal));
    QVERIFY2(near(plan.instalments.back().owed, 0, 1e-7), g17(plan.instalments.back().owed));
}

} // namespace

// Covers the Italian plan, rate changes under a cap, pre-amortisation, the contract's and the
// scenario's TAEG, the year-by-year view and the reading of typed terms.
class TestPlanTypes : public QObject {
    Q_OBJECT

private slots:
    void italianPlans_data();
    void italianPlans();
    void italianWorkedExample();
    void italianFractional_data();
    void italianFractional();
    void italianPrepayments_data();
    void italianPrepayments();
    void rateChanges_data();
    void rateChanges();
    void rateChangesWithPrepayments_data();
    void rateChangesWithPrepayments();
    void ratesOfEachInstalment();
    void preAmortisation_data();
    void preAmortisation();
    void preAmortisationRow();
    void contractAndScenario();
    void termsThatChangeNothing();
    void refused_data();
    void refused();
    void byYear();
    void byYearTexts();
    void requestRead();
    void requestRefused_data();
    void requestRefused();
    void everyNewChoiceHasWords();
};

// In an Italian plan each instalment repays the same principal plus the interest on the balance
// before it. Take 100000 at 5 % over 10 annual instalments: 10000 of principal each, a first
// interest of 5000 giving 15000, and a last of 500 on the final 10000 giving 10500. Total interest
// is 5000 × (10 + 9 + … + 1) / 10 = 27500.
void TestPlanTypes::italianPlans_data() {
    QTest::addColumn<QByteArray>("rate");
    QTest::addColumn<QByteArray>("years");
    QTest::addColumn<Frequency>("kind");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");
    QTest::addColumn<double>("interest");
    QTest::addColumn<double>("taeg"); // with 1500 upfront and 3.5 an instalment
    const struct {
        const char *name, *rate, *years;
        Frequency kind;
        double first, last, interest, taeg;
    } rows[] = {
        // clang-format off
        {"the worked example, annual", "5", "10", F::Annual, 15000, 10500, 27500, 5.33906261106674},
        {"monthly", "5", "20", F::Monthly, 833.33333333333337, 418.40277777777777, 50208.333333333336, 5.40762998091292},
        {"quarterly", "3.5", "15", F::Quarterly, 2541.666666666667, 1681.25, 26687.500000000004, 3.81528054897532},
        {"semiannual", "4.25", "7.5", F::Semiannual, 8791.6666666666661, 6808.333333333333, 17000, 4.74353985791998},
        {"negative rate, monthly", "-2", "20", F::Monthly, 250, 415.97222222222223, -20083.333333333336, -1.76461791303665},
        {"zero rate, annual", "0", "10", F::Annual, 10000, 10000, 0, 0.282148604299256},
        // clang-format on
    };
    for (const auto &r : rows) {
        QTest::newRow(r.name) << QByteArray(r.rate) << QByteArray(r.years) << r.kind << r.first
                              << r.last << r.interest << r.taeg;
    }
}

void TestPlanTypes::italianPlans() {
    QFETCH(QByteArray, rate);
    QFETCH(QByteArray, years);
    QFETCH(Frequency, kind);
    QFETCH(double, first);
    QFETCH(double, last);
    QFETCH(double, interest);
    QFETCH(double, taeg);
    const PlanRequest r =
        request(rate.constData(), years.constData(), kind, End, PlanType::Italian);
    const Plan plan = ComputePlan(r);
    checkWhole(plan);
    const PlanResults &results = plan.results;
    QVERIFY2(near(results.instalment, first), g17(results.instalment));
    QVERIFY2(near(results.lastInstalment, last), g17(results.lastInstalment));
    QVERIFY2(near(results.interest, interest), g17(results.interest));
    QVERIFY(near(results.total, 100000 + interest));
    // The rows: an even share of principal, the interest on the balance before each, and
    // the results in closed form agree with them.
    const double share = 100000.0 / results.instalmentCount;
    double rowsInterest = 0;
    for (const Instalment &row : plan.instalments) {
        QVERIFY(near(row.principal, share));
        // owed is the balance after the row, so adding the row's principal back gives the balance
        // the interest was charged on. The rate is the typed one divided by the frequency's
        // rateDivisor.
        QVERIFY(near(row.interest, (row.owed + row.principal) * ParseNumber(r.rate) /
                                       ConstantsOf(kind).rateDivisor));
        rowsInterest += row.interest;
    }
    QVERIFY(near(paid(plan.instalments.front()), first));
    QVERIFY(near(paid(plan.instalments.back()), last));
    QVERIFY(near(rowsInterest, interest));
    // Without costs the TAEG is the TAE; with them, the sum over the instalments.
    QVERIFY(std::fabs(*results.taeg - *results.tae) < 1e-8);
    QVERIFY(!results.scenarioTaeg);
    // The same plan with the standard costs must match the row's taeg. Even the zero-rate row has
    // a positive TAEG, coming from the costs alone.
    const Plan costly = ComputePlan(withCosts(r));
    QVERIFY2(std::fabs(*costly.results.taeg - taeg) < 1e-8, g17(*costly.results.taeg));
}

void TestPlanTypes::italianWorkedExample() {
    // 100000 at 5 % over 10 years, annual: the first instalment 15000.00 (10000.00
    // principal, 5000.00 interest), the last 10500.00, interest 27500.00.
    const Plan plan = ComputePlan(request("5", "10", F::Annual, End, PlanType::Italian));
    QVERIFY(plan.HasFigures());
    QStringList titles;
    QStringList texts;
    for (const std::string_view title : ResultTitles(plan)) {
        titles << q(title);
    }
    // TextStyle{","} writes amounts with a decimal comma, while the default TextStyle{} below uses
    // the point.
    for (const std::string &text : ResultTexts(plan, TextStyle{","})) {
        texts << q(text);
    }
    QCOMPARE(titles, QStringList({"Prima rata", "Ultima rata", "Totale", "Interessi"}));
    QCOMPARE(texts, QStringList({"15000,00", "10500,00", "127500,00", "27500,00"}));
    std::string first;
    // Joins the first row's cells with '|' so the whole row is compared at once. The instalment
    // number carries the blank of the sign column, as in " 1".
    for (const ScheduleColumn column : ScheduleColumns(plan)) {
        AppendCell(first, plan, 0, column, NumberStyle::Signed, TextStyle{});
        first += '|';
    }
    QCOMPARE(q(first), QString(" 1|5000.00|10000.00|10000.00|90000.00|"));
    // Two blanks stand before 10 in the expected text, because the count keeps its sign-column
    // blank.
    QCOMPARE(q(PlanDescription(plan, TextStyle{})),
             QString("Piano di restituzione all'italiana per 100000 Euro in 10 anni con  10 rate "
                     "da 15000.00 a 10500.00 Euro al tasso del 5 %, pagamento a fine periodo."));
    QCOMPARE(q(PlanFileName(plan)),
             QString("Piano all'italiana 100000 al 5% in 10 anni, rate annuali a fine periodo"));
    // The French plan's texts stay as they were.
    const Plan french = ComputePlan(request("5", "10", F::Annual));
    // Only the Italian plan gets its own titles and wording. The French plan keeps kResultTitles
    // and a file name without the Italian label.
    QCOMPARE(ResultTitles(french), kResultTitles);
    QCOMPARE(q(PlanFileName(french)),
             QString("Piano 100000 al 5% in 10 anni, rate annuali a fine periodo"));
    QVERIFY(q(PlanDescription(french, TextStyle{})).startsWith("Piano di restituzione per "));
}

void TestPlanTypes::italianFractional_data() {
    QTest::addColumn<QByteArray>("years");
    QTest::addColumn<Frequency>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");
    QTest::addColumn<double>("interest");
    // The count rounded as the French schedule's, and the whole amount repaid by it.
    QTest::newRow("2.4 years, annual")
        << QByteArray("2.4") << F::Annual << 2 << 55000.0 << 52500.0 << 7500.0;
    QTest::newRow("3.3 years, quarterly") << QByteArray("3.3") << F::Quarterly << 13
                                          << 8942.3076923076915 << 7788.4615384615381 << 8750.0;
}

void TestPlanTypes::italianFractional() {
    QFETCH(QByteArray, years);
    QFETCH(Frequency, kind);
    QFETCH(int, count);
    QFETCH(double, first);
    QFETCH(double, last);
    QFETCH(double, interest);
    const Plan plan = ComputePlan(request("5", years.constData(), kind, End, PlanType::Italian));
    checkWhole(plan);
    QCOMPARE(int(plan.results.instalmentCount), count);
    QVERIFY2(near(plan.results.instalment, first), g17(plan.results.instalment));
    QVERIFY2(near(plan.results.lastInstalment, last), g17(plan.results.lastInstalment));
    QVERIFY2(near(plan.results.interest, interest), g17(plan.results.interest));
}

// A prepayment is an amount and the instalment it follows. LowerInstalment spreads the lower
// balance over the instalments left, while ShorterDuration keeps the share and ends sooner.
void TestPlanTypes::italianPrepayments_data() {
    QTest::addColumn<PrepaymentEffect>("effect");
    QTest::addColumn<std::vector<Prepayment>>("prepayments");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("after");
    QTest::addColumn<double>("last");
    QTest::addColumn<double>("interest");
    QTest::addColumn<double>("saved");
    QTest::addColumn<double>("scenarioTaeg");
    // After 60 instalments of 416.67 the balance is 75000, and prepaying 10000 leaves 65000.
    // Lowering the instalment spreads that over the 180 left at 361.11 each, with 270.83 of
    // interest on 65000, so the next instalment is 631.94. Interest falls from 50208.33 to
    // 46437.50, saving 3770.83.
    const auto rata = PrepaymentEffect::LowerInstalment;
    const auto durata = PrepaymentEffect::ShorterDuration;
    // 100000 at 5 % over 20 years, monthly.
    QTest::newRow("riduci la rata")
        << rata << std::vector<Prepayment>{{10000, 60}} << 240 << 631.94444444444446
        << 362.61574074074076 << 46437.5 << 3770.8333333333335 << 5.42718059536474;
    // Shortening keeps 416.67 a month, so the 65000 takes 156 more instalments, 216 in all. The
    // next one pays 416.67 + 270.83 = 687.50, and the last pays the same 418.40 as without the
    // prepayment.
    QTest::newRow("riduci la durata")
        << durata << std::vector<Prepayment>{{10000, 60}} << 216 << 687.5 << 418.40277777777777
        << 43187.5 << 7020.833333333333 << 5.43709539681673;
    // The prepayments are listed out of order. 5000 after instalment 12 and 20000 after instalment
    // 100 leave 33333.33 to repay at 416.67 a month: 80 more instalments, 180 in all. after is the
    // instalment following the later prepayment: 416.67 + 138.89 = 555.56.
    QTest::newRow("two, riduci la durata")
        << durata << std::vector<Prepayment>{{20000, 100}, {5000, 12}} << 180 << 555.55555555555554
        << 418.40277777777777 << 36864.583333333336 << 13343.75 << 5.4662978023162;
}

void TestPlanTypes::italianPrepayments() {
    QFETCH(PrepaymentEffect, effect);
    QFETCH(std::vector<Prepayment>, prepayments);
    QFETCH(int, count);
    QFETCH(double, after);
    QFETCH(double, last);
    QFETCH(double, interest);
    QFETCH(double, saved);
    QFETCH(double, scenarioTaeg);
    PlanRequest r = request("5", "20", F::Monthly, End, PlanType::Italian);
    r.prepayments = prepayments;
    r.prepaymentEffect = effect;
    const Plan plan = ComputePlan(withCosts(r));
    checkWhole(plan);
    const PlanResults &results = plan.results;
    QCOMPARE(int(results.instalmentCount), count);
    QVERIFY2(near(results.instalmentAfterPrepayments, after),
             g17(results.instalmentAfterPrepayments));
    QVERIFY2(near(results.lastInstalment, last), g17(results.lastInstalment));
    QVERIFY2(near(paid(instalmentsOf(plan).back()), last), g17(paid(instalmentsOf(plan).back())));
    QVERIFY2(near(results.interest, interest), g17(results.interest));
    QVERIFY2(near(results.interestSaved, saved), g17(results.interestSaved));
    // The scenario TAEG is the plan as it actually runs, prepayments included, with the same
    // costs.
    QVERIFY2(std::fabs(*results.scenarioTaeg - scenarioTaeg) < 1e-8, g17(*results.scenarioTaeg));
    // The first instalment and the TAEG are the contract's.
    const Plan contract =
        ComputePlan(withCosts(request("5", "20", F::Monthly, End, PlanType::Italian)));
    // Exact comparisons: a prepayment must not move the first instalment or the TAEG at all.
    QCOMPARE(results.instalment, contract.results.instalment);
    QCOMPARE(results.taeg, contract.results.taeg);
}

// A rate change is the instalment it starts at plus the new annual rate. When a cap is set, it
// limits every rate from above, the first one included, and leaves lower and negative rates as
// they are.
void TestPlanTypes::rateChanges_data() {
    QTest::addColumn<QByteArray>("rate");
    QTest::addColumn<QByteArray>("years");
    QTest::addColumn<Frequency>("kind");
    QTest::addColumn<PaymentTiming>("timing");
    QTest::addColumn<bool>("italian");
    QTest::addColumn<std::vector<RateChange>>("changes");
    QTest::addColumn<std::optional<double>>("cap");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("atK");
    QTest::addColumn<int>("k");
    QTest::addColumn<double>("last");
    QTest::addColumn<double>("interest");
    QTest::addColumn<double>("taeg");         // the contract's, 1500 upfront, 3.5 an instalment
    QTest::addColumn<double>("scenarioTaeg"); // the same costs
    // Italian, from instalment 5: the share is 10000 and the balance before instalment 5 is 60000,
    // so at 7 % it pays 10000 + 4200 = 14200 and the last pays 10000 + 700 = 10700. In the capped
    // negative row, 1 % from instalment 90 is cut to 0.25 %: 555.56 + 50555.56 × 0.0025 / 12 =
    // 566.09.
    const struct {
        const char *name, *rate, *years;
        Frequency kind;
        PaymentTiming timing;
        bool italian;
        std::vector<RateChange> changes;
        std::optional<double> cap;
        double first, atK;
        int k;
        double last, interest, taeg, scenarioTaeg;
    } rows[] = {
        // clang-format off
        {"French, from instalment 25", "5", "20", F::Monthly, End, false, {{25, 6}}, std::nullopt,
         659.95573921665732, 711.70623443765908, 25, 711.70623443765908, 69567.484379734131, 5.37283482229679, 6.18905003440683},
        {"French, at the first instalment", "5", "20", F::Monthly, End, false, {{1, 3}}, std::nullopt,
         554.59759785391202, 554.59759785391202, 2, 554.59759785391202, 33103.423484938889, 5.37283482229679, 3.2866783185477},
        {"French, at the first instalment, start", "5", "20", F::Monthly, Start, false, {{1, 3}}, std::nullopt,
         553.21456145028628, 553.21456145028628, 2, 553.21456145028628, 32771.494748068719, 5.37571306773585, 3.28916130352348},
        {"French, at the last instalment", "5", "20", F::Monthly, End, false, {{240, 9}}, std::nullopt,
         659.95573921665732, 662.14646366218983, 240, 662.14646366218983, 58391.568136443297, 5.37283482229679, 5.3729336201636},
        {"French, several out of order, start", "4", "10", F::Quarterly, Start, false, {{20, 2.5}, {5, 5.5}, {33, 3}}, std::nullopt,
         3015.4057403343199, 2970.1450901433741, 20, 2986.6511534898441, 22780.234903781016, 4.43493803727753, 4.91992291939134},
        {"French, negative rates", "-1", "10", F::Semiannual, End, false, {{7, -2.5}}, std::nullopt,
         4741.6659758792566, 4475.2428979390734, 7, 4475.2428979390734, -8896.6035735774276, -0.702124093002437, -1.4613579581303},
        {"French, cap below the first rate", "5", "20", F::Annual, End, false, {{10, 6}}, 4.5,
         7687.6144324048046, 7687.6144324048046, 10, 7687.6144324048046, 53752.288648096102, 4.68037635489877, 4.68037635489877},
        {"French, cap between", "3", "20", F::Monthly, End, false, {{13, 4}, {61, 7}}, 5,
         554.59759785391202, 645.34537356856265, 61, 645.34537356856265, 51792.029028199853, 3.2866783185477, 4.74509208144999},
        {"Italian, from instalment 5", "5", "10", F::Annual, End, true, {{5, 7}}, std::nullopt,
         15000, 14200, 5, 10700, 31700.000000000004, 5.33906261106674, 5.99649948221511},
        {"Italian, at the first and the last", "5", "20", F::Quarterly, End, true, {{1, 4}, {80, 6}}, std::nullopt,
         2250, 1268.75, 80, 1268.75, 40506.25, 5.33237818936541, 4.28550488603705},
        {"Italian, negative rates, cap", "-0.5", "15", F::Monthly, End, true, {{90, 1}, {120, -1.5}}, 0.25,
         513.88888888888891, 566.08796296296293, 90, 554.86111111111109, -3849.4212962962965, -0.219089950894144, -0.230487204643735},
        // clang-format on
    };
    for (const auto &r : rows) {
        QTest::newRow(r.name) << QByteArray(r.rate) << QByteArray(r.years) << r.kind << r.timing
                              << r.italian << r.changes << r.cap << r.first << r.atK << r.k
                              << r.last << r.interest << r.taeg << r.scenarioTaeg;
    }
}

void TestPlanTypes::rateChanges() {
    QFETCH(QByteArray, rate);
    QFETCH(QByteArray, years);
    QFETCH(Frequency, kind);
    QFETCH(PaymentTiming, timing);
    QFETCH(bool, italian);
    QFETCH(std::vector<RateChange>, changes);
    QFETCH(std::optional<double>, cap);
    QFETCH(double, first);
    QFETCH(double, atK);
    QFETCH(int, k);
    QFETCH(double, last);
    QFETCH(double, interest);
    QFETCH(double, taeg);
    QFETCH(double, scenarioTaeg);
    PlanRequest r = request(rate.constData(), years.constData(), kind, timing,
                            italian ? PlanType::Italian : PlanType::French);
    r.rateChanges = changes;
    r.rateCap = cap;
    // In the French row capped at 4.5 %, both the 5 % start and the change to 6 % are above the
    // cap. One instalment of 7687.61 therefore runs throughout, and the two TAEGs agree.
    const Plan plan = ComputePlan(withCosts(r));
    checkWhole(plan);
    const PlanResults &results = plan.results;
    QVERIFY2(near(paid(plan.instalments.front()), first), g17(paid(plan.instalments.front())));
    QVERIFY2(near(results.instalment, first), g17(results.instalment));
    // k counts from 1, and these plans have no pre-amortisation or prepayment rows, so instalment
    // k sits at index k - 1.
    QVERIFY2(near(paid(plan.instalments[std::size_t(k - 1)]), atK),
             g17(paid(plan.instalments[std::size_t(k - 1)])));
    QVERIFY2(near(results.lastInstalment, last), g17(results.lastInstalment));
    QVERIFY2(near(results.interest, interest), g17(results.interest));
    QVERIFY(near(results.total, 100000 + interest));
    // The contract's TAEG is taken at the starting rate. The row that changes to 3 % at instalment
    // 1 therefore shows 5.37 for the contract but 3.29 for the scenario.
    QVERIFY2(std::fabs(*results.taeg - taeg) < 1e-8, g17(*results.taeg));
    QVERIFY2(std::fabs(*results.scenarioTaeg - scenarioTaeg) < 1e-8, g17(*results.scenarioTaeg));
    // The contract's TAEG and TAE are those of the plan without the changes.
    r.rateChanges.clear();
    const Plan contract = ComputePlan(withCosts(r));
    QCOMPARE(results.taeg, contract.results.taeg);
    QCOMPARE(results.tae, contract.results.tae);
}

void TestPlanTypes::rateChangesWithPrepayments_data() {
    QTest::addColumn<PrepaymentEffect>("effect");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("interest");
    QTest::addColumn<double>("saved");
    // 5 % over 20 years monthly, 6.5 % from instalment 37, 15000 prepaid with 24: the
    // interest saved against the same plan, rates changing alike, without the prepayment.
    QTest::newRow("riduci la rata")
        << PrepaymentEffect::LowerInstalment << 240 << 63413.267261616034 << 10213.019941375249;
    QTest::newRow("riduci la durata")
        << PrepaymentEffect::ShorterDuration << 190 << 49241.577890622983 << 24384.709312368297;
}

void TestPlanTypes::rateChangesWithPrepayments() {
    QFETCH(PrepaymentEffect, effect);
    QFETCH(int, count);
    QFETCH(double, interest);
    QFETCH(double, saved);
    PlanRequest r = request("5", "20", F::Monthly);
    r.rateChanges = {{37, 6.5}};
    r.prepayments = {{15000, 24}};
    r.prepaymentEffect = effect;
    // These run without costs. checkWhole still requires the whole 100000 repaid and nothing owed
    // after the last of 240 or 190 instalments.
    const Plan plan = ComputePlan(r);
    checkWhole(plan);
    QCOMPARE(int(plan.results.instalmentCount), count);
    QVERIFY2(near(plan.results.interest, interest), g17(plan.results.interest));
    QVERIFY2(near(plan.results.interestSaved, saved), g17(plan.results.interestSaved));
}

void TestPlanTypes::ratesOfEachInstalment() {
    // The steps the chart draws: the first rate, then each change the plan reaches that
    // alters the rate in force, capped.
    PlanRequest r = request("3", "20", F::Monthly);
    // The changes are listed out of order. 4 from instalment 13 and 7 from 61, capped to 5, each
    // make a step. 5 from 100 and 5.5 from 200, also capped to 5, leave the rate in force
    // unchanged, so they add none: {1,3}, {13,4}, {61,5}.
    r.rateChanges = {{61, 7}, {13, 4}, {100, 5}, {200, 5.5}};
    r.rateCap = 5;
    Plan plan = ComputePlan(r);
    QVERIFY(plan.HasFigures());
    std::vector<std::pair<int, double>> steps;
    for (const RateStep &step : plan.rateSteps) {
        steps.emplace_back(step.instalment, step.ratePercent);
    }
    QCOMPARE(steps, (std::vector<std::pair<int, double>>{{1, 3}, {13, 4}, {61, 5}}));
    // One step for a plan at one rate, the cap below the TAN included.
    r.rateChanges.clear();
    // A cap of 2.5 is below the 3 % TAN, so the only step is at 2.5 and the TAE follows it. The
    // expected (1 + 0.025/12)^12 - 1 is written with expm1 and log1p to keep precision.
    r.rateCap = 2.5;
    plan = ComputePlan(r);
    QCOMPARE(plan.rateSteps.size(), std::size_t(1));
    QCOMPARE(plan.rateSteps[0].ratePercent, 2.5);
    QVERIFY(std::fabs(*plan.results.tae - 100 * std::expm1(12 * std::log1p(0.025 / 12))) < 1e-10);
    // Changes past the end of a plan that a prepayment shortened are never reached.
    r = request("5", "20", F::Monthly);
    // Prepaying 50000 after instalment 12 with ShorterDuration ends the plan before instalment
    // 230, so the change to 8 % there leaves a single step.
    r.prepayments = {{50000, 12}};
    r.prepaymentEffect = PrepaymentEffect::ShorterDuration;
    r.rateChanges = {{230, 8}};
    plan = ComputePlan(r);
    QVERIFY(plan.HasFigures());
    QVERIFY(plan.results.instalmentCount < 230);
    QCOMPARE(plan.rateSteps.size(), std::size_t(1));
}

// Pre-amortisation interest is amount × annual rate × days from disbursement to the first period's
// start ÷ 365, or ÷ 360 on the commercial count. Paying at the end, the first period starts one
// period before the first due date; paying at the start, it starts on that date. So a monthly
// 2025-03-01 starts on 2025-02-01, 12 days after 2025-01-20: 100000 × 0.05 × 12 / 365 = 164.38, or
// 166.67 on 360.
void TestPlanTypes::preAmortisation_data() {
    QTest::addColumn<PlanRequest>("terms");
    QTest::addColumn<int>("days");
    QTest::addColumn<double>("interest");
    QTest::addColumn<double>("startYears");
    QTest::addColumn<double>("taeg"); // the contract's, 1500 upfront, 3.5 an instalment
    // Month ends clamp: 2025-03-31 less a month is 2025-02-28, 28 days after 2025-01-31. The civil
    // count stays at 365 across 29 February, so 49 days at 4 % give 536.99. The quarterly row's
    // period starts 2025-04-15, 102 days after 2025-01-03.
    const struct {
        const char *name, *rate, *years;
        Frequency kind;
        PaymentTiming timing;
        bool italian;
        const char *first, *disbursed;
        bool commercial;
        int days;
        double interest, startYears, taeg;
    } rows[] = {
        // clang-format off
        {"across a month's end", "5", "20", F::Monthly, End, false, "2025-03-01", "2025-01-20", false,
         12, 164.38356164383561, 0.03287671232876712, 5.37216433122044},
        {"the same, 360 days", "5", "20", F::Monthly, End, false, "2025-03-01", "2025-01-20", true,
         12, 166.66666666666666, 0.03287671232876712, 5.37245642493069},
        {"across 29 February", "4", "10", F::Monthly, End, false, "2024-04-30", "2024-02-10", false,
         49, 536.98630136986299, 0.13538812785388127, 4.47560255544348},
        {"from 31 January, short months", "4", "10", F::Monthly, End, false, "2025-03-31", "2025-01-31", false,
         28, 306.84931506849313, 0.083333333333333329, 4.47458630627697},
        {"more than a period before, quarterly", "3", "15", F::Quarterly, End, false, "2025-07-15", "2025-01-03", false,
         102, 838.35616438356169, 0.2828767123287671, 3.27058649764679},
        {"at the start of each period", "5", "20", F::Monthly, Start, false, "2025-02-28", "2025-01-10", false,
         49, 671.23287671232879, 0.13264840182648402, 5.37375907438614},
        {"semiannual, across a leap year's end", "6", "5", F::Semiannual, End, false, "2024-06-30", "2023-11-15", true,
         45, 750, 0.12328767123287671, 6.69860228352586},
        {"Italian, annual", "5", "10", F::Annual, End, true, "2026-01-31", "2024-12-01", false,
         61, 835.61643835616439, 0.16712328767123288, 5.33377803805826},
        {"Italian, negative rate, 360", "-2", "20", F::Monthly, End, true, "2025-05-10", "2025-03-25", true,
         16, -88.888888888888886, 0.043835616438356165, -1.76566373770141},
        {"a fractional plan", "5", "2.5", F::Annual, End, false, "2026-06-01", "2025-04-01", false,
         61, 835.61643835616439, 0.16712328767123288, 5.86162236087724},
        // clang-format on
    };
    // Each row becomes a whole PlanRequest, with its dates and day count set, so the test fetches
    // it as one column.
    for (const auto &r : rows) {
        PlanRequest terms = request(r.rate, r.years, r.kind, r.timing,
                                    r.italian ? PlanType::Italian : PlanType::French);
        terms.firstDueDate = date(r.first);
        terms.disbursement = date(r.disbursed);
        terms.dayCount = r.commercial ? DayCount::Commercial : DayCount::Civil;
        QTest::newRow(r.name) << terms << r.days << r.interest << r.startYears << r.taeg;
    }
}

void TestPlanTypes::preAmortisation() {
    QFETCH(PlanRequest, terms);
    QFETCH(int, days);
    QFETCH(double, interest);
    QFETCH(double, startYears);
    QFETCH(double, taeg);
    const PreAmortisation pre = PreAmortisationOf(terms);
    QCOMPARE(pre.problem, PlanProblem::None);
    QCOMPARE(pre.days, days);
    // startYears is held to 1e-15, close to a double's own precision.
    QVERIFY2(std::fabs(pre.startYears - startYears) < 1e-15, g17(pre.startYears));
    const Plan plan = ComputePlan(withCosts(terms));
    QVERIFY(plan.HasFigures());
    QVERIFY2(near(plan.results.preAmortisationInterest, interest, 1e-9),
             g17(plan.results.preAmortisationInterest));
    QVERIFY2(std::fabs(*plan.results.taeg - taeg) < 1e-8, g17(*plan.results.taeg));
    // A pre-amortisation alone makes no scenario: the TAEG counts it, and scenarioTaeg stays
    // empty.
    QVERIFY(!plan.results.scenarioTaeg);
    // The interest counts in the plan's, on top of the plan's own without it.
    PlanRequest undated = terms;
    undated.disbursement.reset();
    const Plan without = ComputePlan(undated);
    QVERIFY(near(plan.results.interest, without.results.interest + interest));
    QVERIFY(near(plan.results.total, without.results.total + interest));
}

void TestPlanTypes::preAmortisationRow() {
    PlanRequest r = request("5", "20", F::Monthly);
    r.firstDueDate = date("2025-03-01");
    r.disbursement = date("2025-01-20");
    const Plan plan = ComputePlan(r);
    // There are 241 rows: the pre-amortisation row first, then 240 instalments, and
    // instalmentCount counts only the instalments.
    QCOMPARE(plan.instalments.size(), std::size_t(241));
    const Instalment &row = plan.instalments.front();
    QCOMPARE(row.kind, RowKind::PreAmortisation);
    QCOMPARE(int(row.number), 0);
    QCOMPARE(row.principal, 0.0);
    QCOMPARE(row.owed, 100000.0);
    // The row falls due at the first period's start, 2025-02-01, a month before the first due
    // date.
    QCOMPARE(q(IsoDate(*row.due)), QString("2025-02-01"));
    QCOMPARE(int(plan.results.instalmentCount), 240);
    std::string cells;
    for (const ScheduleColumn column : ScheduleColumns(plan)) {
        AppendCell(cells, plan, 0, column, NumberStyle::Signed, TextStyle{});
        cells += '|';
    }
    QCOMPARE(q(cells), QString("preammortamento|2025-02-01|164.38|0.00|0.00|100000.00|"));
    // The instalments after it are the dated plan's, bit for bit.
    PlanRequest dated = r;
    dated.disbursement.reset();
    const Plan plain = ComputePlan(dated);
    // memcmp demands identical bits, where QCOMPARE on doubles accepts a fuzzy match.
    // kInstalmentAmounts lists pointers to the amount members, and each row of plan sits one index
    // later because of its pre-amortisation row.
    for (std::size_t i = 0; i < plain.instalments.size(); ++i) {
        for (auto amount : kInstalmentAmounts) {
            const double a = plan.instalments[i + 1].*amount;
            const double b = plain.instalments[i].*amount;
            QVERIFY(std::memcmp(&a, &b, sizeof a) == 0);
        }
    }
    // With a prepayment the pre-amortisation stays in both TAEGs: the contract's is the
    // plan's without the prepayment.
    const Plan contract = ComputePlan(withCosts(r));
    r.prepayments = {{10000, 24}};
    const Plan prepaid = ComputePlan(withCosts(r));
    QCOMPARE(prepaid.instalments.front().kind, RowKind::PreAmortisation);
    QCOMPARE(prepaid.results.taeg, contract.results.taeg);
    QVERIFY2(std::fabs(*prepaid.results.scenarioTaeg - 5.39541919961375) < 1e-8,
             g17(*prepaid.results.scenarioTaeg));
}

void TestPlanTypes::contractAndScenario() {
    // The command line's plan: 1500 upfront, 2 a month, 10000 prepaid with instalment 24.
    PlanRequest r = request("5", "20", F::Monthly);
    r.upfrontCosts = 1500;
    r.costsPerInstalment = 2;
    const Plan plain = ComputePlan(r);
    // With no prepayment the plan has a TAEG but no scenario.
    QVERIFY(std::fabs(*plain.results.taeg - 5.34421526919275) < 1e-8);
    QVERIFY(!plain.results.scenarioTaeg);
    r.prepayments = {{10000, 24}};
    for (const auto &[effect, scenario] :
         {std::pair{PrepaymentEffect::LowerInstalment, 5.36504179996137},
          std::pair{PrepaymentEffect::ShorterDuration, 5.38971560186326}}) {
        r.prepaymentEffect = effect;
        const Plan plan = ComputePlan(r);
        QCOMPARE(plan.results.taeg, plain.results.taeg);
        QVERIFY2(std::fabs(*plan.results.scenarioTaeg - scenario) < 1e-8,
                 g17(*plan.results.scenarioTaeg));
        // With a prepayment the bank results list the TAEG second and the scenario TAEG third.
        const std::vector<BankResult> shown = BankResults(plan);
        QCOMPARE(shown[1], BankResult::Taeg);
        QCOMPARE(shown[2], BankResult::ScenarioTaeg);
        std::string text;
        // Written with a decimal comma to two places, 5.36504 becomes 5,37 and 5.38972 becomes
        // 5,39.
        AppendBankResult(text, plan, BankResult::ScenarioTaeg, TextStyle{","});
        QCOMPARE(q(BankResultTitle(BankResult::ScenarioTaeg)) + ": " + q(text),
                 effect == PrepaymentEffect::LowerInstalment
                     ? QString("TAEG dello scenario: 5,37 %")
                     : QString("TAEG dello scenario: 5,39 %"));
    }
    // Without prepayments or rate changes there is no scenario's line.
    const std::vector<BankResult> plainShown = BankResults(plain);
    QVERIFY(std::find(plainShown.begin(), plainShown.end(), BankResult::ScenarioTaeg) ==
            plainShown.end());
}

void TestPlanTypes::termsThatChangeNothing() {
    // A cap above every rate, a disbursement on the first period's start, a change to the
    // rate in force: the same rows, bit for bit, as the plan without them.
    const auto sameRows = [](const Plan &a, const Plan &b) {
        // Plans with different row counts cannot match. Otherwise every amount of every row is
        // compared bit for bit.
        if (a.instalments.size() != b.instalments.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.instalments.size(); ++i) {
            for (auto amount : kInstalmentAmounts) {
                const double x = a.instalments[i].*amount;
                const double y = b.instalments[i].*amount;
                if (std::memcmp(&x, &y, sizeof x) != 0) {
                    return false;
                }
            }
        }
        return true;
    };
    for (const PaymentTiming timing : {End, Start}) {
        PlanRequest base = withCosts(request("5", "20", F::Monthly, timing));
        // A first due date is set so that a disbursement date can be given.
        base.firstDueDate = date("2025-03-31");
        const Plan plain = ComputePlan(base);
        PlanRequest capped = base;
        capped.rateCap = 5;
        const Plan cappedPlan = ComputePlan(capped);
        QVERIFY(sameRows(plain, cappedPlan));
        QCOMPARE(cappedPlan.results.taeg, plain.results.taeg);
        QVERIFY(!cappedPlan.results.scenarioTaeg);
        PlanRequest onTheStart = base;
        // This is the first period's start: 2025-02-28 when paying at the end, a month before
        // 2025-03-31, and the due date itself when paying at the start. No day of pre-amortisation
        // arises.
        onTheStart.disbursement = date(timing == End ? "2025-02-28" : "2025-03-31");
        const Plan startPlan = ComputePlan(onTheStart);
        QVERIFY(sameRows(plain, startPlan));
        QCOMPARE(startPlan.results.taeg, plain.results.taeg);
        PlanRequest same = base;
        same.rateChanges = {{100, 5}};
        const Plan samePlan = ComputePlan(same);
        QVERIFY(sameRows(plain, samePlan));
        // A change to the rate already in force still produces a scenario TAEG, equal to the
        // contract's within 1e-9.
        QVERIFY(std::fabs(*samePlan.results.scenarioTaeg - *plain.results.taeg) < 1e-9);
    }
}

void TestPlanTypes::refused_data() {
    QTest::addColumn<PlanRequest>("terms");
    QTest::addColumn<PlanProblem>("problem");
    QTest::addColumn<int>("refusedChange"); // -1: none
    QTest::addColumn<QString>("reason");

    // Each row starts from a monthly 20-year plan first due on 2025-03-01, whose first period
    // starts 2025-02-01, and changes only the term it is about.
    const auto with = [](auto change) {
        PlanRequest r = request("5", "20", F::Monthly);
        r.firstDueDate = date("2025-03-01");
        change(r);
        return r;
    };
    QTest::newRow("an Italian plan at the start of each period")
        << with([](PlanRequest &r) {
               r.type = PlanType::Italian;
               r.timing = Start;
           })
        << PlanProblem::ItalianAtStart << -1
        << "ammortamento all'italiana solo con rate a fine periodo";
    // refusedChange is the index of the refused entry in rateChanges as given. Here it is 1, the
    // change at instalment 0, even though that change follows a valid one.
    QTest::newRow("a change at instalment 0") << with([](PlanRequest &r) {
        r.rateChanges = {{12, 4}, {0, 4}};
    }) << PlanProblem::RateChangeOutsidePlan << 1
                                              << "variazione di tasso su una rata fuori dal piano";
    QTest::newRow("a change at instalment 241 of 240")
        << with([](PlanRequest &r) {
               r.rateChanges = {{241, 4}};
           })
        << PlanProblem::RateChangeOutsidePlan << 0
        << "variazione di tasso su una rata fuori dal piano";
    // The refused index is 2, the second entry at instalment 30, not the first one.
    QTest::newRow("two changes at one instalment") << with([](PlanRequest &r) {
        r.rateChanges = {{30, 4}, {12, 6}, {30, 4.5}};
    }) << PlanProblem::RateChangeTwice << 2 << "due variazioni di tasso sulla stessa rata";
    // -1200 % a year over 12 monthly periods is -100 % a period.
    QTest::newRow("a change to -100 % a period") << with([](PlanRequest &r) {
        r.rateChanges = {{30, -1200}};
    }) << PlanProblem::RateTooLow << 0 << "tasso di -100 % a periodo o meno";
    QTest::newRow("a change to no number") << with([](PlanRequest &r) {
        r.rateChanges = {{30, std::numeric_limits<double>::quiet_NaN()}};
    }) << PlanProblem::NotFinite << 0 << "importi fuori misura";
    QTest::newRow("a disbursement after the first period's start")
        << with([](PlanRequest &r) { r.disbursement = date("2025-02-02"); })
        << PlanProblem::DisbursementTooLate << -1 << "erogazione dopo l'inizio del primo periodo";
    // Paying at the end, the first due date lies a period after the first period's start, so a
    // disbursement on it is too late. Paying at the start, the start is the due date itself, and
    // only a later day is refused.
    QTest::newRow("a disbursement on the first due date, at the end")
        << with([](PlanRequest &r) { r.disbursement = date("2025-03-01"); })
        << PlanProblem::DisbursementTooLate << -1 << "erogazione dopo l'inizio del primo periodo";
    QTest::newRow("a disbursement after the first due date, at the start")
        << with([](PlanRequest &r) {
               r.timing = Start;
               r.disbursement = date("2025-03-02");
           })
        << PlanProblem::DisbursementTooLate << -1 << "erogazione dopo l'inizio del primo periodo";
    QTest::newRow("a disbursement without a first due date") << with([](PlanRequest &r) {
        r.firstDueDate.reset();
        r.disbursement = date("2025-01-02");
    }) << PlanProblem::DisbursementUndated << -1 << "erogazione senza data di prima scadenza";
    // A 30 February built with std::chrono is an invalid year_month_day, which date() could not
    // produce.
    QTest::newRow("a disbursement that is no date")
        << with([](PlanRequest &r) { r.disbursement = std::chrono::year(2025) / 2 / 30; })
        << PlanProblem::NoSuchDisbursement << -1 << "data di erogazione inesistente";
    QTest::newRow("a disbursement with a first due date that is no date")
        << with([](PlanRequest &r) {
               r.firstDueDate = std::chrono::year(2025) / 2 / 30;
               r.disbursement = date("2025-01-02");
           })
        << PlanProblem::NoSuchDate << -1 << "data di prima scadenza inesistente";
}

void TestPlanTypes::refused() {
    QFETCH(PlanRequest, terms);
    QFETCH(PlanProblem, problem);
    QFETCH(int, refusedChange);
    QFETCH(QString, reason);
    PlanResults previous;
    previous.lastInterest = 12.5;
    // The earlier results come in with lastInterest 12.5. A refused plan must keep that value
    // while its rows, rate steps, instalment and TAEG are empty or zero.
    const Plan plan = ComputePlan(terms, previous);
    QCOMPARE(plan.problem, problem);
    QCOMPARE(plan.refusedRateChange, refusedChange < 0
                                         ? std::optional<std::size_t>()
                                         : std::optional<std::size_t>(std::size_t(refusedChange)));
    QVERIFY(plan.instalments.empty());
    QVERIFY(plan.rateSteps.empty());
    QCOMPARE(plan.results.instalment, 0.0);
    QVERIFY(!plan.results.taeg);
    QCOMPARE(plan.results.lastInterest, 12.5);
    QCOMPARE(q(ProblemText(plan.problem)), reason);
}

void TestPlanTypes::byYear() {
    // 100000 at 5 % over 3 years, monthly, 2 an instalment, 5000 prepaid with 18:
    // instalments 1 to 12 one by one, then years 2 and 3, then the total.
    PlanRequest r = request("5", "3", F::Monthly);
    r.costsPerInstalment = 2;
    r.prepayments = {{5000, 18}};
    const Plan plan = ComputePlan(r);
    const std::vector<YearRow> rows = PlanByYear(plan);
    // The first year is shown instalment by instalment, each later year as one row, then a total:
    // 12 + 2 + 1 rows for 36 monthly instalments.
    QCOMPARE(rows.size(), std::size_t(12 + 2 + 1));
    for (std::size_t i = 0; i < 12; ++i) {
        QCOMPARE(rows[i].kind, YearRowKind::PlanRow);
        QCOMPARE(rows[i].planRow, i);
        QCOMPARE(rows[i].instalments, 1);
    }
    // paid includes costs. The instalment on 100000 at 5 % over 36 months is 2997.09, so with 2 of
    // costs it is 2999.09.
    QVERIFY(near(rows[11].paid, 2999.0897104665469));
    QVERIFY(near(rows[11].owed, 68315.35833794545));
    const struct {
        int year;
        double paid, interest, costs, principal, owed;
    } years[] = {
        {2, 39255.660488838912, 2551.2361671176536, 24, 36680.424321721257, 31634.934016224197},
        {3, 32522.24445207926, 863.31043585506438, 24, 31634.934016224197, 0},
    };
    // Year 2 includes the 5000 prepaid after instalment 18, in both paid and principal. Each year
    // charges 12 × 2 = 24 of costs.
    for (std::size_t i = 0; i < 2; ++i) {
        const YearRow &row = rows[12 + i];
        QCOMPARE(row.kind, YearRowKind::Year);
        QCOMPARE(row.year, years[i].year);
        QCOMPARE(row.instalments, 12);
        QVERIFY2(near(row.paid, years[i].paid), g17(row.paid));
        QVERIFY2(near(row.interest, years[i].interest), g17(row.interest));
        QVERIFY2(near(row.costs, years[i].costs), g17(row.costs));
        QVERIFY2(near(row.principal, years[i].principal), g17(row.principal));
        QVERIFY2(near(row.owed, years[i].owed, 1e-7), g17(row.owed));
    }
    const YearRow &total = rows.back();
    QCOMPARE(total.kind, YearRowKind::Total);
    QCOMPARE(total.instalments, 36);
    QVERIFY2(near(total.paid, 107766.98146651674), g17(total.paid));
    QVERIFY2(near(total.interest, 7694.981466516736), g17(total.interest));
    QVERIFY(near(total.interest, plan.results.interest));
    // Costs come to 36 × 2 = 72 over the plan, and the principal of all rows adds up to the
    // amount.
    QVERIFY(near(total.costs, 72));
    QVERIFY(near(total.principal, 100000));
    // An annual plan: its first instalment alone, then a row a year.
    const Plan annual = ComputePlan(request("5", "10", F::Annual, End, PlanType::Italian));
    const std::vector<YearRow> annualRows = PlanByYear(annual);
    // Ten annual instalments give the first alone, nine year rows for years 2 to 10, and the
    // total. Year 2 is instalment 2: 10000 + 5 % of 90000 = 14500.
    QCOMPARE(annualRows.size(), std::size_t(1 + 9 + 1));
    QCOMPARE(annualRows[1].year, 2);
    QVERIFY(near(annualRows[1].paid, 14500));
    // No plan, no rows.
    QVERIFY(PlanByYear(ComputePlan(request("5", "0", F::Annual))).empty());
}

void TestPlanTypes::byYearTexts() {
    // The pre-amortisation and a prepayment in the first year, dates as the reader writes
    // them; a year's due date is its last row's.
    PlanRequest r = request("5", "2", F::Quarterly);
    // Quarterly and first due 2025-03-31, the first period starts 2024-12-31, 16 days after
    // disbursement. That gives 100000 × 0.05 × 16 / 365 = 219.18 of pre-amortisation interest.
    r.firstDueDate = date("2025-03-31");
    r.disbursement = date("2024-12-15");
    r.prepayments = {{10000, 2}};
    const Plan plan = ComputePlan(r);
    const std::vector<YearRow> rows = PlanByYear(plan);
    using Field = DateStyle::Field;
    // Day, month, year, with '/' between the fields and nothing before or after, and a decimal
    // comma.
    const TextStyle italian{",", {{Field::Day, Field::Month, Field::Year}, {"", "/", "/", ""}}};
    QStringList lines;
    QStringList titles;
    for (const YearColumn column : YearColumns(plan)) {
        titles << q(YearColumnTitle(column));
    }
    QCOMPARE(titles, QStringList({"Periodo", "Scadenza", "Importo pagato", "Quota interessi",
                                  "Spese", "Quota capitale", "Capitale da restituire"}));
    for (const YearRow &row : rows) {
        std::string line;
        for (const YearColumn column : YearColumns(plan)) {
            AppendYearCell(line, plan, row, column, italian);
            line += '|';
        }
        lines << q(line);
    }
    // Eight lines: pre-amortisation, instalments 1 to 4 of the first year with the prepayment
    // after instalment 2, year 2 as one row, and the total.
    QCOMPARE(lines.size(), 1 + 4 + 1 + 1 + 1);
    QCOMPARE(lines[0], QString("preammortamento|31/12/2024|219,18|219,18|0,00|0,00|100000,00|"));
    QVERIFY2(lines[1].startsWith("rata 1|31/03/2025|"), qPrintable(lines[1]));
    // The prepayment row carries instalment 2's due date and is all principal.
    QVERIFY2(lines[3].startsWith("anticipo|30/06/2025|10000,00|0,00|0,00|10000,00|"),
             qPrintable(lines[3]));
    // Year 2 takes the due date of its last instalment, and nothing is owed after it.
    QVERIFY2(lines[6].startsWith("anno 2|31/12/2026|"), qPrintable(lines[6]));
    QVERIFY2(lines[6].endsWith("|0,00|"), qPrintable(lines[6]));
    QVERIFY2(lines[7].startsWith("Totale||"), qPrintable(lines[7]));
    // A plan with no dates has six columns instead of seven.
    QCOMPARE(YearColumns(ComputePlan(request("5", "2", F::Quarterly))).size(), std::size_t(6));
}

void TestPlanTypes::requestRead() {
    RequestTexts typed;
    typed.amount = "100000";
    typed.rate = "5";
    typed.years = "20";
    typed.type = PlanType::Italian;
    typed.rateChanges = {{"25", "3.5"}, {"100", "-0.25"}};
    typed.rateCap = "6";
    typed.firstDueDate = "2025-03-01";
    typed.disbursement = "2025-01-20";
    typed.dayCount = DayCount::Commercial;
    // Whole takes a text only if all of it is the number, and here every term comes through, down
    // to the rate changes, cap, dates and day count.
    const ReadRequestResult read = ReadRequest(typed, NumberRule::Whole);
    QVERIFY(!read.mistake);
    const PlanRequest &r = read.request;
    QCOMPARE(r.type, PlanType::Italian);
    QCOMPARE(r.rateChanges.size(), std::size_t(2));
    QCOMPARE(r.rateChanges[0].instalment, 25);
    QCOMPARE(r.rateChanges[0].ratePercent, 3.5);
    QCOMPARE(r.rateChanges[1].instalment, 100);
    QCOMPARE(r.rateChanges[1].ratePercent, -0.25);
    QCOMPARE(r.rateCap, std::optional<double>(6));
    QCOMPARE(q(IsoDate(*r.disbursement)), QString("2025-01-20"));
    QCOMPARE(r.dayCount, DayCount::Commercial);
    // The windows' leading numbers: an instalment's whole part, a rate's leading digits.
    typed.rateChanges = {{"25.9", "3,5"}};
    typed.rateCap = "6abc";
    // Leading keeps the leading number and drops the rest: "25.9" gives instalment 25, "3,5" gives
    // 3 and "6abc" gives 6.
    const ReadRequestResult lenient = ReadRequest(typed, NumberRule::Leading);
    QVERIFY(!lenient.mistake);
    QCOMPARE(lenient.request.rateChanges[0].instalment, 25);
    QCOMPARE(lenient.request.rateChanges[0].ratePercent, 3.0);
    QCOMPARE(lenient.request.rateCap, std::optional<double>(6));
    // "K@X" split once, for the command line.
    const auto pair = SplitAtSign("25@3.5");
    QVERIFY(pair);
    QCOMPARE(q(pair->first), QString("25"));
    QCOMPARE(q(pair->second), QString("3.5"));
    QVERIFY(!SplitAtSign("25"));
    QVERIFY(!SplitAtSign("2@5@3"));
}

// A mistake names the term, its kind and, for a rate change, the entry's index; the cap and
// disbursement rows expect index 0. MistakenText returns the text as typed where the mistake is.
void TestPlanTypes::requestRefused_data() {
    QTest::addColumn<RequestTexts>("typed");
    QTest::addColumn<RequestTerm>("term");
    QTest::addColumn<TextMistake>("mistake");
    QTest::addColumn<int>("rateChange");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("text"); // as typed, where the mistake is
    const auto with = [](auto change) {
        RequestTexts typed;
        typed.amount = "100000";
        typed.rate = "5";
        typed.years = "20";
        typed.rateChanges = {{"25", "3.5"}, {"60", "4"}};
        change(typed);
        return typed;
    };
    using T = RequestTerm;
    using M = TextMistake;
    QTest::newRow("a change's instalment with a point")
        << with([](RequestTexts &t) { t.rateChanges[1].instalment = "60.5"; })
        << T::RateChangeInstalment << M::NotAnInstalment << 1 << "non è un numero di rata (cifre)"
        << "60.5";
    QTest::newRow("a change's rate in words")
        << with([](RequestTexts &t) { t.rateChanges[0].rate = "tre"; }) << T::RateChangeRate
        << M::NotANumber << 0 << "non è un numero (cifre, con il punto come separatore decimale)"
        << "tre";
    // 400 nines are all digits but exceed the largest double, so the mistake is TooLarge rather
    // than NotANumber.
    QTest::newRow("a change's rate beyond the doubles")
        << with([](RequestTexts &t) { t.rateChanges[1].rate = std::string(400, '9'); })
        << T::RateChangeRate << M::TooLarge << 1 << "è troppo grande" << QString(400, u'9');
    QTest::newRow("a cap below zero") << with([](RequestTexts &t) { t.rateCap = "-0.5"; })
                                      << T::RateCap << M::Negative << 0 << "è negativo"
                                      << "-0.5";
    QTest::newRow("a cap with a comma")
        << with([](RequestTexts &t) { t.rateCap = "5,5"; }) << T::RateCap << M::NotANumber << 0
        << "non è un numero (cifre, con il punto come separatore "
           "decimale)"
        << "5,5";
    // Only the ISO form is read, so 20/01/2025 is refused as NotADate.
    QTest::newRow("a disbursement in the regional style")
        << with([](RequestTexts &t) { t.disbursement = "20/01/2025"; }) << T::Disbursement
        << M::NotADate << 0 << "non è una data AAAA-MM-GG"
        << "20/01/2025";
}

void TestPlanTypes::requestRefused() {
    QFETCH(RequestTexts, typed);
    QFETCH(RequestTerm, term);
    QFETCH(TextMistake, mistake);
    QFETCH(int, rateChange);
    QFETCH(QString, reason);
    QFETCH(QString, text);
    const ReadRequestResult read = ReadRequest(typed, NumberRule::Whole);
    QVERIFY(read.mistake.has_value());
    QCOMPARE(read.mistake->term, term);
    QCOMPARE(read.mistake->mistake, mistake);
    QCOMPARE(read.mistake->rateChange, std::size_t(rateChange));
    QCOMPARE(q(MistakeReason(mistake)), reason);
    QCOMPARE(q(MistakenText(typed, *read.mistake)), text);
}

// The new choices need their option words and day counts, and an Italian plan must be offered only
// with end-of-period payments.
void TestPlanTypes::everyNewChoiceHasWords() {
    QCOMPARE(q(WordsOf(PlanType::French).option), QString("francese"));
    QCOMPARE(q(WordsOf(PlanType::Italian).option), QString("italiano"));
    QCOMPARE(q(WordsOf(DayCount::Civil).option), QString("365"));
    QCOMPARE(q(WordsOf(DayCount::Commercial).option), QString("360"));
    QCOMPARE(DaysInYear(DayCount::Civil), 365.0);
    QCOMPARE(DaysInYear(DayCount::Commercial), 360.0);
    QVERIFY(IsOffered(PlanType::French, Start));
    QVERIFY(!IsOffered(PlanType::Italian, Start));
    QVERIFY(IsOffered(PlanType::Italian, End));
}

// Only calculation and text functions are tested, so no application object is created.
QTEST_APPLESS_MAIN(TestPlanTypes)
#include "tst_plan_types.moc"
