// What the plan's chart plots, as numbers: each instalment's principal and instalment
// (principal plus interest), the balance stepping down at a prepayment, due dates as x;
// the reduction of a series to the points a plot's pixel columns can show; and the x
// axis's ticks on round numbers and whole months or years.
#include "chart/axis_ticks.h"
#include "chart/chart_series.h"

#include "calc/plan.h"

#include <QTest>

#include <chrono>
#include <cmath>
#include <vector>

using chart::Point;

Q_DECLARE_METATYPE(std::vector<chart::Point>)
Q_DECLARE_METATYPE(std::vector<loan::RateChange>)

namespace {

// 1000 at 12 % over a year, monthly at the end of each month: 1 % a month.
loan::PlanRequest SmallPlan() {
    loan::PlanRequest request;
    request.amount = "1000";
    request.rate = "12";
    request.years = "1";
    request.frequency = loan::Frequency::Monthly;
    return request;
}

// The annuity of `balance` over `n` periods at 1 %.
double Annuity(double balance, int n) {
    return balance * 0.01 / (1 - std::pow(1.01, -n));
}

std::vector<Point> Line(std::initializer_list<double> ys) {
    std::vector<Point> points;
    double x = 0;
    for (const double y : ys) {
        points.push_back({x++, y});
    }
    return points;
}

QString Shown(const std::vector<Point> &points) {
    QStringList texts;
    for (const Point &p : points) {
        texts << QStringLiteral("(%1,%2)").arg(p.x).arg(p.y);
    }
    return texts.join(u' ');
}

} // namespace

class ChartSeriesTest : public QObject {
    Q_OBJECT

private slots:
    void smallPlanPointByPoint();
    void prepaymentStepsTheBalanceDown();
    void dueDatesAsDays();
    void noPlanNoSeries();
    void rateAsSteps_data();
    void rateAsSteps();
    void preAmortisationIsNoInstalment();
    void nearestInstalment();
    void reduction_data();
    void reduction();
    void reductionKeepsEveryColumnsExtremes();
    void numberTicks_data();
    void numberTicks();
    void dateTicks_data();
    void dateTicks();
};

void ChartSeriesTest::smallPlanPointByPoint() {
    const loan::Plan plan = loan::ComputePlan(SmallPlan());
    const chart::PlanSeries series = chart::SeriesOf(plan);
    QVERIFY(!series.byDate);
    QCOMPARE(series.principal.size(), std::size_t(12));
    QCOMPARE(series.instalment.size(), std::size_t(12));
    QCOMPARE(series.owed.size(), std::size_t(12));
    QVERIFY(series.prepayments.empty());

    // The balance carried forward at 1 % a month, apart from the program's formulas.
    const double instalment = Annuity(1000, 12);
    double balance = 1000;
    for (int k = 1; k <= 12; ++k) {
        const std::size_t i = std::size_t(k - 1);
        const double interest = balance * 0.01;
        balance -= instalment - interest;
        QCOMPARE(series.principal[i].x, double(k));
        QCOMPARE(series.instalment[i].x, double(k));
        QCOMPARE(series.owed[i].x, double(k));
        QVERIFY2(std::abs(series.principal[i].y - (instalment - interest)) < 1e-9,
                 qPrintable(QStringLiteral("principal of instalment %1").arg(k)));
        QVERIFY2(std::abs(series.instalment[i].y - instalment) < 1e-9,
                 qPrintable(QStringLiteral("instalment %1").arg(k)));
        QVERIFY2(std::abs(series.owed[i].y - std::max(balance, 0.0)) < 1e-9,
                 qPrintable(QStringLiteral("balance after instalment %1").arg(k)));
        QCOMPARE(series.instalmentRows[i], i);
    }
    // The worked figures, rounded: 88.85 a month, 10.00 of interest first.
    QCOMPARE(std::round(series.instalment[0].y * 100) / 100, 88.85);
    QCOMPARE(std::round((series.instalment[0].y - series.principal[0].y) * 100) / 100, 10.0);
    QCOMPARE(std::round(series.owed[0].y * 100) / 100, 921.15);
    QCOMPARE(std::abs(std::round(series.owed[11].y * 100) / 100), 0.0);
}

void ChartSeriesTest::prepaymentStepsTheBalanceDown() {
    loan::PlanRequest request = SmallPlan();
    request.prepayments = {{200, 6}};
    const loan::Plan plan = loan::ComputePlan(request);
    const chart::PlanSeries series = chart::SeriesOf(plan);

    // Twelve instalments, one prepayment: a balance point for each of the 13 rows.
    QCOMPARE(series.principal.size(), std::size_t(12));
    QCOMPARE(series.owed.size(), std::size_t(13));
    QCOMPARE(series.prepayments, (std::vector<Point>{{6, 200}}));
    QCOMPARE(series.owedAfterPrepayments, std::vector<double>{series.owed[6].y});
    // The step: after instalment 6 and after the prepayment, at the same x, 200 apart.
    QCOMPARE(series.owed[5].x, 6.0);
    QCOMPARE(series.owed[6].x, 6.0);
    QVERIFY(std::abs(series.owed[5].y - series.owed[6].y - 200) < 1e-9);
    // The instalments on each side of it: the first one, then the annuity of what is
    // left over the six remaining months.
    const double before = Annuity(1000, 12);
    double balance = 1000;
    for (int k = 1; k <= 6; ++k) {
        balance -= before - balance * 0.01;
    }
    QVERIFY(std::abs(series.owed[5].y - balance) < 1e-9);
    const double after = Annuity(balance - 200, 6);
    QVERIFY(std::abs(series.instalment[5].y - before) < 1e-9);
    QVERIFY(std::abs(series.instalment[6].y - after) < 1e-9);
    QVERIFY(after < before - 30);
    // The instalment after the prepayment is the plan's row after it.
    QCOMPARE(series.instalmentRows[5], std::size_t(5));
    QCOMPARE(series.instalmentRows[6], std::size_t(7));
    QCOMPARE(std::abs(std::round(series.owed.back().y * 100) / 100), 0.0);
}

void ChartSeriesTest::dueDatesAsDays() {
    loan::PlanRequest request = SmallPlan();
    request.firstDueDate = std::chrono::year(2025) / std::chrono::January / 31;
    request.prepayments = {{100, 1}};
    const loan::Plan plan = loan::ComputePlan(request);
    const chart::PlanSeries series = chart::SeriesOf(plan);
    QVERIFY(series.byDate);
    // 31/01/2025 is day 20119 after 01/01/1970; then 28/02/2025, 31/03/2025.
    QCOMPARE(series.instalment[0].x, 20119.0);
    QCOMPARE(series.instalment[1].x, 20119.0 + 28);
    QCOMPARE(series.instalment[2].x, 20119.0 + 28 + 31);
    // The prepayment with its instalment's date.
    QCOMPARE(series.prepayments, (std::vector<Point>{{20119, 100}}));
    QCOMPARE(series.owed[1].x, 20119.0);
}

void ChartSeriesTest::noPlanNoSeries() {
    loan::PlanRequest request = SmallPlan();
    request.years = "0";
    const chart::PlanSeries series = chart::SeriesOf(loan::ComputePlan(request));
    QVERIFY(series.principal.empty() && series.instalment.empty() && series.owed.empty());
    QVERIFY(!chart::NearestInstalmentRow(series, 1));
}

void ChartSeriesTest::rateAsSteps_data() {
    QTest::addColumn<std::vector<loan::RateChange>>("changes");
    QTest::addColumn<double>("cap"); // none when 0
    QTest::addColumn<std::vector<Point>>("rates");
    QTest::addRow("one rate: no line")
        << std::vector<loan::RateChange>{} << 0.0 << std::vector<Point>{};
    QTest::addRow("up at instalment 5") << std::vector<loan::RateChange>{{5, 18}} << 0.0
                                        << std::vector<Point>{{1, 12}, {5, 12}, {5, 18}, {12, 18}};
    QTest::addRow("down, then up at the last")
        << std::vector<loan::RateChange>{{12, 13}, {3, 6}} << 0.0
        << std::vector<Point>{{1, 12}, {3, 12}, {3, 6}, {12, 6}, {12, 13}, {12, 13}};
    QTest::addRow("from the first instalment")
        << std::vector<loan::RateChange>{{1, 9}} << 0.0 << std::vector<Point>{{1, 9}, {12, 9}};
    QTest::addRow("under a cap") << std::vector<loan::RateChange>{{5, 18}} << 15.0
                                 << std::vector<Point>{{1, 12}, {5, 12}, {5, 15}, {12, 15}};
}

void ChartSeriesTest::rateAsSteps() {
    QFETCH(std::vector<loan::RateChange>, changes);
    QFETCH(double, cap);
    QFETCH(std::vector<Point>, rates);
    loan::PlanRequest request = SmallPlan();
    request.rateChanges = changes;
    if (cap > 0)
        request.rateCap = cap;
    const loan::Plan plan = loan::ComputePlan(request);
    QVERIFY(plan.HasFigures());
    const chart::PlanSeries series = chart::SeriesOf(plan);
    QCOMPARE(Shown(series.rates), Shown(rates));
}

void ChartSeriesTest::preAmortisationIsNoInstalment() {
    loan::PlanRequest request = SmallPlan();
    request.firstDueDate = std::chrono::year(2025) / std::chrono::March / 1;
    request.disbursement = std::chrono::year(2025) / std::chrono::January / 20;
    const loan::Plan plan = loan::ComputePlan(request);
    QCOMPARE(plan.instalments.front().kind, loan::RowKind::PreAmortisation);
    const chart::PlanSeries series = chart::SeriesOf(plan);
    // Twelve instalments from 01/03/2025 (day 20148), the first row of the plan's second.
    QCOMPARE(series.instalment.size(), 12U);
    QCOMPARE(series.instalmentRows.front(), 1U);
    QCOMPARE(series.instalment.front().x, 20148.0);
    QCOMPARE(series.instalment.front().y, Annuity(1000, 12));
    // The balance starts whole at the first period's start, 01/02/2025.
    QCOMPARE(series.owed.front(), (Point{20148.0 - 28, 1000}));
    QCOMPARE(series.owed.size(), 13U);
}

void ChartSeriesTest::nearestInstalment() {
    loan::PlanRequest request = SmallPlan();
    request.prepayments = {{200, 6}};
    const chart::PlanSeries series = chart::SeriesOf(loan::ComputePlan(request));
    // x to the row of the plan: before the first, between two (half way goes to the
    // earlier), past the prepayment's row, after the last.
    QCOMPARE(chart::NearestInstalmentRow(series, -5), std::optional<std::size_t>(0));
    QCOMPARE(chart::NearestInstalmentRow(series, 1.4), std::optional<std::size_t>(0));
    QCOMPARE(chart::NearestInstalmentRow(series, 1.5), std::optional<std::size_t>(0));
    QCOMPARE(chart::NearestInstalmentRow(series, 1.6), std::optional<std::size_t>(1));
    QCOMPARE(chart::NearestInstalmentRow(series, 6), std::optional<std::size_t>(5));
    QCOMPARE(chart::NearestInstalmentRow(series, 7), std::optional<std::size_t>(7));
    QCOMPARE(chart::NearestInstalmentRow(series, 99), std::optional<std::size_t>(12));
}

void ChartSeriesTest::reduction_data() {
    QTest::addColumn<std::vector<Point>>("points");
    QTest::addColumn<int>("columns");
    QTest::addColumn<std::vector<Point>>("expected");

    const std::vector<Point> five = Line({5, 4, 3, 2, 1});
    QTest::newRow("fewer points than columns: as they are") << five << 10 << five;
    QTest::newRow("as many points as columns: as they are") << five << 5 << five;
    QTest::newRow("no columns: as they are") << five << 0 << five;
    QTest::newRow("no points") << std::vector<Point>{} << 3 << std::vector<Point>{};

    // Ten points over two columns: x 0..4 in the first, 5..9 in the second (9 falls on
    // the right edge and stays in the last column).
    QTest::newRow("a lone spike is kept")
        << Line({1, 1, 1, 1, 1, 1, 1, 50, 1, 1}) << 2
        << std::vector<Point>{{0, 1}, {4, 1}, {5, 1}, {7, 50}, {9, 1}};
    QTest::newRow("a lone trough is kept")
        << Line({9, 9, -3, 9, 9, 9, 9, 9, 9, 9}) << 2
        << std::vector<Point>{{0, 9}, {2, -3}, {4, 9}, {5, 9}, {9, 9}};
    QTest::newRow("first, lowest, highest and last of each column, in order")
        << Line({3, 8, 0, 5, 4, 7, 2, 9, 1, 6}) << 2
        << std::vector<Point>{{0, 3}, {1, 8}, {2, 0}, {4, 4}, {5, 7}, {7, 9}, {8, 1}, {9, 6}};
    QTest::newRow("the lowest after the highest keeps that order")
        << Line({3, 9, 5, 1, 4, 0, 0, 0, 0, 0}) << 2
        << std::vector<Point>{{0, 3}, {1, 9}, {3, 1}, {4, 4}, {5, 0}, {9, 0}};
    QTest::newRow("first and last points of the whole line are kept")
        << Line({2, 5, 5, 5, 5, 5, 5, 5, 5, 7}) << 3
        << std::vector<Point>{{0, 2}, {1, 5}, {2, 5}, {3, 5}, {5, 5}, {6, 5}, {9, 7}};
    // A step: two points at the same x, as a prepayment makes the balance.
    QTest::newRow("a step at one x keeps its top and its foot")
        << std::vector<Point>{{0, 10}, {1, 9}, {2, 8}, {2, 3}, {3, 2}, {4, 1}} << 1
        << std::vector<Point>{{0, 10}, {4, 1}};
    QTest::newRow("a step inside a column is within the column's range")
        << std::vector<Point>{{0, 10}, {1, 9}, {2, 8}, {2, 3}, {3, 2}, {4, 1}, {8, 0}} << 2
        << std::vector<Point>{{0, 10}, {3, 2}, {4, 1}, {8, 0}};
    QTest::newRow("all points at one x: one column")
        << std::vector<Point>{{3, 1}, {3, 5}, {3, 2}, {3, 4}} << 2
        << std::vector<Point>{{3, 1}, {3, 5}, {3, 4}};
}

void ChartSeriesTest::reduction() {
    QFETCH(std::vector<Point>, points);
    QFETCH(int, columns);
    QFETCH(std::vector<Point>, expected);
    const std::vector<Point> kept = chart::ReduceToColumns(points, columns);
    QVERIFY2(kept == expected,
             qPrintable(Shown(kept) + QStringLiteral("  expected ") + Shown(expected)));
}

// The largest plan's balance and principal over a plot of a few hundred columns: at most
// four points a column, and in every column the same lowest and highest value as all
// the points in it.
void ChartSeriesTest::reductionKeepsEveryColumnsExtremes() {
    loan::PlanRequest request;
    request.amount = "100000";
    request.rate = "5";
    request.years = "2730.4";
    request.frequency = loan::Frequency::Monthly;
    request.prepayments = {{5000, 100}, {5000, 20000}};
    const loan::Plan plan = loan::ComputePlan(request);
    QCOMPARE(plan.problem, loan::PlanProblem::None);
    QCOMPARE(plan.results.instalmentCount, loan::kMaxInstalments);
    const chart::PlanSeries series = chart::SeriesOf(plan);
    for (const int columns : {1, 7, 333, 1920}) {
        for (const std::vector<Point> *line : {&series.owed, &series.principal}) {
            const std::vector<Point> kept = chart::ReduceToColumns(*line, columns);
            QVERIFY(kept.size() <= std::size_t(columns) * 4);
            QCOMPARE(kept.front(), line->front());
            QCOMPARE(kept.back(), line->back());
            const double first = line->front().x;
            const double width = line->back().x - first;
            const auto column = [&](double x) {
                return std::min(columns - 1, int(std::floor((x - first) / width * columns)));
            };
            std::vector<double> low(std::size_t(columns), INFINITY);
            std::vector<double> high(std::size_t(columns), -INFINITY);
            for (const Point &p : *line) {
                const auto c = std::size_t(column(p.x));
                low[c] = std::min(low[c], p.y);
                high[c] = std::max(high[c], p.y);
            }
            std::vector<double> keptLow(std::size_t(columns), INFINITY);
            std::vector<double> keptHigh(std::size_t(columns), -INFINITY);
            for (const Point &p : kept) {
                const auto c = std::size_t(column(p.x));
                keptLow[c] = std::min(keptLow[c], p.y);
                keptHigh[c] = std::max(keptHigh[c], p.y);
            }
            QCOMPARE(keptLow, low);
            QCOMPARE(keptHigh, high);
        }
    }
}

void ChartSeriesTest::numberTicks_data() {
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");
    QTest::addColumn<int>("most");
    QTest::addColumn<QString>("ticks");
    QTest::newRow("20 years monthly")
        << 1.0 << 240.0 << 12 << "20 40 60 80 100 120 140 160 180 200 220 240";
    QTest::newRow("20 years monthly, narrow") << 1.0 << 240.0 << 5 << "50 100 150 200";
    QTest::newRow("a year, room for each") << 1.0 << 12.0 << 12 << "1 2 3 4 5 6 7 8 9 10 11 12";
    QTest::newRow("a year, room for half") << 1.0 << 12.0 << 6 << "2 4 6 8 10 12";
    QTest::newRow("the largest plan")
        << 1.0 << 32765.0 << 8 << "5000 10000 15000 20000 25000 30000";
    QTest::newRow("one instalment, widened") << 0.0 << 2.0 << 10 << "0 1 2";
    QTest::newRow("no room") << 1.0 << 240.0 << 0 << "";
}

// The finest step of 1, 2 or 5 times a power of ten that leaves each label its room.
void ChartSeriesTest::numberTicks() {
    QFETCH(double, first);
    QFETCH(double, last);
    QFETCH(int, most);
    QFETCH(QString, ticks);
    const chart::AxisTicks got = chart::NumberTicks(first, last, most);
    QStringList texts;
    for (const double value : got.values) {
        texts << QString::number(value);
    }
    QCOMPARE(texts.join(u' '), ticks);
    QCOMPARE(got.months, 0);
}

void ChartSeriesTest::dateTicks_data() {
    using namespace std::chrono;
    const auto day = [](year_month_day date) {
        return double(sys_days{date}.time_since_epoch().count());
    };
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");
    QTest::addColumn<int>("mostMonths");
    QTest::addColumn<int>("mostYears");
    QTest::addColumn<int>("months");
    QTest::addColumn<QString>("ticks");
    // 20 years monthly from 31/01/2025: 2026 to 2044 in January.
    const double from = day(year(2025) / January / 31);
    const double to = day(year(2044) / December / 31);
    QTest::newRow("20 years, room for 12")
        << from << to << 8 << 12 << 24 << "2026 2028 2030 2032 2034 2036 2038 2040 2042 2044";
    QTest::newRow("20 years, room for 20") << from << to << 12 << 20 << 12
                                           << "2026 2027 2028 2029 2030 2031 2032 2033 2034 2035 "
                                              "2036 2037 2038 2039 2040 2041 2042 2043 2044";
    QTest::newRow("20 years, room for 4") << from << to << 3 << 4 << 60 << "2030 2035 2040";
    // A year monthly: the first of every other month from January, then of each quarter.
    const double yearEnd = day(year(2025) / December / 31);
    QTest::newRow("a year, room for 6 months")
        << from << yearEnd << 6 << 8 << 2 << "2025-03 2025-05 2025-07 2025-09 2025-11";
    QTest::newRow("a year, room for 4 months")
        << from << yearEnd << 4 << 8 << 3 << "2025-04 2025-07 2025-10";
    // A first day of the month at the range's start is a tick.
    QTest::newRow("from the first of January")
        << day(year(2025) / January / 1) << day(year(2027) / January / 1) << 2 << 3 << 12
        << "2025 2026 2027";
    // 2730 years: the round centuries.
    QTest::newRow("the longest plan")
        << day(year(2025) / January / 31) << day(year(4755) / June / 30) << 6 << 8 << 12 * 500
        << "2500 3000 3500 4000 4500";
}

// Ticks on the first day of a month, or of January, at round steps; month labels are
// wider, so fewer of them fit.
void ChartSeriesTest::dateTicks() {
    QFETCH(double, first);
    QFETCH(double, last);
    QFETCH(int, mostMonths);
    QFETCH(int, mostYears);
    QFETCH(int, months);
    QFETCH(QString, ticks);
    const chart::AxisTicks got = chart::DateTicks(first, last, mostMonths, mostYears);
    QCOMPARE(got.months, months);
    QStringList texts;
    for (const double value : got.values) {
        using namespace std::chrono;
        const year_month_day date{sys_days{days{static_cast<long long>(value)}}};
        QCOMPARE(unsigned(date.day()), 1u);
        QVERIFY(value >= first && value <= last);
        if (months % 12 == 0) {
            QCOMPARE(unsigned(date.month()), 1u);
            texts << QString::number(int(date.year()));
        } else {
            texts << QStringLiteral("%1-%2")
                         .arg(int(date.year()))
                         .arg(unsigned(date.month()), 2, 10, QChar(u'0'));
        }
    }
    QCOMPARE(texts.join(u' '), ticks);
}

QTEST_APPLESS_MAIN(ChartSeriesTest)
#include "tst_chart_series.moc"
