// The plan's chart in its view: the series read back from Qt Charts for a small plan and
// one with a prepayment, the dates on the axis, the x axis from the first instalment to
// the last with ticks on round values, every legend entry named, the largest plan
// reduced to the plot's pixels (again after a resize), the figures shown on hovering
// (for as long as the pointer rests) and with the keys, the names a screen reader reads,
// "Salva grafico…" and "Copia", and the chart painted on a page.
#include "calc/plan.h"
#include "chart/chart_picture.h"
#include "chart/plan_chart.h"
#include "chart/plan_chart_view.h"
#include "widgets/save_file.h"

#include <QAccessible>
#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChartView>
#include <QClipboard>
#include <QFile>
#include <QGraphicsTextItem>
#include <QGuiApplication>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QScatterSeries>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QValueAxis>
#include <QXmlStreamReader>

#include <chrono>
#include <cmath>
#include <memory>

// Registered so that QTest data columns and QFETCH can carry picture formats and shared plans
// between the _data functions and their tests.
Q_DECLARE_METATYPE(chart::PictureFormat)
Q_DECLARE_METATYPE(std::shared_ptr<const loan::Plan>)

namespace {

// Builds a monthly plan from its inputs as text and hands it out as a shared pointer to const, the
// form that setPlan takes and that a data row can carry; with no first due date the instalments
// carry no dates, and the chart then numbers its x axis instead.
std::shared_ptr<const loan::Plan> Plan(const char *amount, const char *rate, const char *years,
                                       std::vector<loan::Prepayment> prepayments = {},
                                       std::optional<loan::Date> first = std::nullopt) {
    loan::PlanRequest request;
    request.amount = amount;
    request.rate = rate;
    request.years = years;
    request.frequency = loan::Frequency::Monthly;
    request.prepayments = std::move(prepayments);
    request.firstDueDate = first;
    return std::make_shared<const loan::Plan>(loan::ComputePlan(std::move(request)));
}

// 1000 at 12 % over a year, monthly: 1 % a month, 88.85 an instalment.
std::shared_ptr<const loan::Plan> SmallPlan(std::vector<loan::Prepayment> prepayments = {}) {
    // Twelve instalments: the read-back tests expect twelve points per series, plus one for each
    // prepayment step.
    return Plan("1000", "12", "1", std::move(prepayments));
}

// Returns the first series with that name; a name that matches a series of another type also gives
// null, because qobject_cast fails rather than converting.
template <typename Series> Series *Named(const chart::PlanChart &chart, const QString &name) {
    for (QAbstractSeries *series : chart.series()) {
        if (series->name() == name) {
            return qobject_cast<Series *>(series);
        }
    }
    return nullptr;
}

// Only the first attached axis of that orientation is looked at, so asking for a QValueAxis where
// a QCategoryAxis is attached gives null; the date tests rely on this to tell which x axis a
// series uses.
template <typename Axis> Axis *AxisOf(QAbstractSeries *series, Qt::Orientation orientation) {
    for (QAbstractAxis *axis : series->attachedAxes()) {
        if (axis->orientation() == orientation) {
            return qobject_cast<Axis *>(axis);
        }
    }
    return nullptr;
}

// An absolute tolerance, which is enough for amounts of a few thousand recomputed here in the same
// double arithmetic as the plan.
bool Near(double a, double b) {
    return std::abs(a - b) < 1e-9;
}

// Pixels of an image that are not white, in a rectangle.
int InkIn(const QImage &image, const QRect &rect) {
    int ink = 0;
    // Both bounds are inclusive, as QRect's top/bottom and left/right are, so QRect(0, 0, 1000,
    // 200) counts rows 0 to 199 and nothing of row 200.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            // On the RGB32 pages and the images used here, a white pixel reads back as opaque
            // white, so every other colour, antialiased edges included, counts as ink.
            ink += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        }
    }
    return ink;
}

// The texts a chart shows among the items below `item`: hidden ones left out.
QStringList TextsShown(const QGraphicsItem *item) {
    QStringList texts;
    for (const QGraphicsItem *child : item->childItems()) {
        // A hidden item is skipped before the recursion, so nothing beneath it counts either, even
        // if a child of it is flagged visible.
        if (!child->isVisible()) {
            continue;
        }
        if (const auto *text = dynamic_cast<const QGraphicsTextItem *>(child)) {
            // A text comes before the texts of its own children, so the list follows the item tree
            // depth first; the legend tests compare it in that order.
            texts << text->toPlainText();
        }
        texts << TextsShown(child);
    }
    return texts;
}

// Counts the tooltip requests a widget receives, before any other filter sees them.
class ToolTipRequests : public QObject {
public:
    // Filters installed later run first, so one installed after the view has set up its own still
    // sees every request.
    explicit ToolTipRequests(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        count += event->type() == QEvent::ToolTip ? 1 : 0;
        // Returning false lets the event go on to the widget and its other filters, so counting
        // changes nothing the view does.
        return false;
    }
};

// A view in a window of its own, with the regional settings of Italy.
struct ShownView {
    // Each warning the view reports, as "title: text", for the save tests to read back.
    QStringList warnings;
    // Declared before the view, so the service exists when the view is built and is destroyed only
    // after the view that holds on to it.
    widgets::DocumentService documents{nullptr, [this](const QString &text, const QString &title) {
                                           warnings << title + QStringLiteral(": ") + text;
                                       }};
    std::unique_ptr<chart::PlanChartView> view;

    explicit ShownView(QSize size = QSize(800, 500)) {
        view = std::make_unique<chart::PlanChartView>(documents);
        // Italian settings give the figures decimal commas such as "5,98", as the hover tests
        // expect.
        view->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
        view->resize(size);
        // Shown so the chart gets a size and a plot area; tests that need the geometry also wait
        // for the window to be exposed.
        view->show();
    }

    // Where instalment row `row` is on the canvas's viewport, in the plot's middle.
    QPoint PointOf(std::size_t row) const {
        // The row's x comes from the chart's own position for it and the y from the middle of the
        // plot, so the point always falls inside the plot; the chart-to-scene and
        // scene-to-viewport mappings give coordinates that QTest::mouseMove on the viewport takes.
        chart::PlanChart *chart = view->Chart();
        const QPointF inScene =
            chart->mapToScene(QPointF(chart->PositionOf(row).x(), chart->plotArea().center().y()));
        return view->Canvas()->mapFromScene(inScene);
    }
};

} // namespace

// Each slot runs on its own; those ending in _data feed rows to the slot of the same name without
// the suffix.
class ChartTest : public QObject {
    Q_OBJECT

private slots:
    void smallPlanReadBack();
    void prepaymentReadBack();
    void dueDatesOnTheAxis();
    void xAxisFromFirstToLastOnRoundTicks_data();
    void xAxisFromFirstToLastOnRoundTicks();
    void everyLegendEntryNamed();
    void rateStepsOnAnAxisOfTheirOwn();
    void largestPlanReducedToThePixels();
    void hoverShowsTheFigures();
    void hoverShowsThePrepayment();
    void figuresStayWhileThePointerRests();
    void keysStepThroughTheInstalments();
    void screenReaderNames();
    void nothingToSaveWithoutAPlan();
    void saveWritesThePicture_data();
    void saveWritesThePicture();
    void saveThatFailsSaysWhy();
    void copyPutsThePictureOnTheClipboard();
    void paintedInsideItsRectangle();
    void paintedOnPaperKeepsItsTexts();
};

void ChartTest::smallPlanReadBack() {
    ShownView shown;
    const auto plan = SmallPlan();
    shown.view->setPlan(plan);
    const chart::PlanChart &chart = *shown.view->Chart();

    auto *principal = Named<QAreaSeries>(chart, chart::kPrincipalName);
    auto *interest = Named<QAreaSeries>(chart, chart::kInterestName);
    // Principal and interest are stacked areas: the interest band sits on the principal's upper
    // line, which the comparison of interestBase with principalTop below confirms.
    auto *owed = Named<QLineSeries>(chart, chart::kOwedName);
    QVERIFY(principal != nullptr && interest != nullptr && owed != nullptr);
    const QList<QPointF> principalTop = principal->upperSeries()->points();
    const QList<QPointF> instalmentTop = interest->upperSeries()->points();
    const QList<QPointF> interestBase = interest->lowerSeries()->points();
    const QList<QPointF> balance = owed->points();
    QCOMPARE(principalTop.size(), 12);
    QCOMPARE(instalmentTop.size(), 12);
    QCOMPARE(balance.size(), 12);
    QCOMPARE(interestBase, principalTop);

    // Instalment by instalment at 1 % a month: the principal, on it the interest up to the
    // instalment, and the balance owed after it.
    const double instalment = 1000 * 0.01 / (1 - std::pow(1.01, -12));
    double left = 1000;
    for (int k = 1; k <= 12; ++k) {
        const qsizetype i = k - 1;
        const double interestPart = left * 0.01;
        // The balance is reduced before it is compared, so each point holds what is owed after
        // that instalment, not before.
        left -= instalment - interestPart;
        // The x of each point is the instalment's number, starting from 1.
        QCOMPARE(principalTop[i].x(), double(k));
        QVERIFY2(Near(principalTop[i].y(), instalment - interestPart),
                 qPrintable(QString::number(k)));
        QVERIFY2(Near(instalmentTop[i].y(), instalment), qPrintable(QString::number(k)));
        // Clamped at zero, since repeated subtraction can leave a tiny negative remainder after
        // the last instalment.
        QVERIFY2(Near(balance[i].y(), std::max(left, 0.0)), qPrintable(QString::number(k)));
    }
    // The principal's band starts from zero; the axes hold every figure.
    for (const QPointF &p : principal->lowerSeries()->points()) {
        QCOMPARE(p.y(), 0.0);
    }
    auto *amounts = AxisOf<QValueAxis>(principal, Qt::Vertical);
    auto *owedAxis = AxisOf<QValueAxis>(owed, Qt::Vertical);
    // The balance owed has its own vertical axis, apart from the one for instalment amounts, so
    // its scale of hundreds does not flatten the bands.
    QVERIFY(amounts != owedAxis);
    QCOMPARE(AxisOf<QValueAxis>(owed, Qt::Horizontal)->titleText(), QStringLiteral("Rata n°"));
    QVERIFY(amounts != nullptr && owedAxis != nullptr);
    QCOMPARE(amounts->min(), 0.0);
    QVERIFY(amounts->max() >= instalment);
    QVERIFY(owedAxis->max() >= balance[0].y());
    auto *prepayments = Named<QScatterSeries>(chart, chart::kPrepaymentsName);
    // The prepayments series stays on the chart when there are none, with no points, rather than
    // being removed.
    QVERIFY(prepayments->points().isEmpty());
    // The legend names no prepayments for a plan without them, and names them for one with.
    QVERIFY(!chart.legend()->markers(prepayments).constFirst()->isVisible());
    // The chart reference taken above stays valid across setPlan: a new plan refills the same
    // chart.
    shown.view->setPlan(SmallPlan({{200, 6}}));
    QVERIFY(chart.legend()->markers(prepayments).constFirst()->isVisible());
}

void ChartTest::prepaymentReadBack() {
    ShownView shown;
    shown.view->setPlan(SmallPlan({{200, 6}}));
    const chart::PlanChart &chart = *shown.view->Chart();
    const QList<QPointF> balance = Named<QLineSeries>(chart, chart::kOwedName)->points();
    // Twelve instalments plus one extra point for the prepayment's step.
    QCOMPARE(balance.size(), 13);
    // The step down at instalment 6: the same x, 200 lower.
    QCOMPARE(balance[5].x(), 6.0);
    QCOMPARE(balance[6].x(), 6.0);
    // balance[5] is what is owed after instalment 6, 514.92, and balance[6] is what remains after
    // the prepayment, 314.92.
    QVERIFY(Near(balance[5].y() - balance[6].y(), 200));
    QVERIFY(balance[7].y() < balance[6].y());
    // Marked halfway down the step.
    QCOMPARE(Named<QScatterSeries>(chart, chart::kPrepaymentsName)->points(),
             QList<QPointF>{QPointF(6, balance[6].y() + 100)});
    // The instalments stay twelve, lower after the prepayment.
    const QList<QPointF> instalments =
        Named<QAreaSeries>(chart, chart::kInterestName)->upperSeries()->points();
    QCOMPARE(instalments.size(), 12);
    // If the 314.92 left is spread over the six instalments still due at 1 %, each comes to about
    // 54.34, some 34.5 below 88.85, clear of the 30 asked for here.
    QVERIFY(instalments[6].y() < instalments[5].y() - 30);
}

void ChartTest::dueDatesOnTheAxis() {
    ShownView shown;
    // The 31st is chosen so that the months with fewer days show how due dates fall on a month's
    // last day.
    const loan::Date first = std::chrono::year(2025) / std::chrono::January / 31;
    shown.view->setPlan(Plan("1000", "12", "1", {}, first));
    const chart::PlanChart &chart = *shown.view->Chart();
    auto *owed = Named<QLineSeries>(chart, chart::kOwedName);
    auto *axis = AxisOf<QCategoryAxis>(owed, Qt::Horizontal);
    QVERIFY(axis != nullptr);
    QCOMPARE(axis->titleText(), QStringLiteral("Scadenza"));
    const auto dateOf = [](double value) {
        // The x values are milliseconds since the epoch; fromMSecsSinceEpoch reads them in local
        // time, as the date axis does.
        return QDateTime::fromMSecsSinceEpoch(qint64(value)).date();
    };
    // Each point on its due date, read in local time as the axis reads it.
    const QList<QPointF> balance = owed->points();
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(qint64(balance[0].x())).date(), QDate(2025, 1, 31));
    // 2025 is not a leap year, so the due date after 31 January is 28 February.
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(qint64(balance[1].x())).date(), QDate(2025, 2, 28));
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(qint64(balance[11].x())).date(), QDate(2025, 12, 31));
    QCOMPARE(dateOf(axis->min()), QDate(2025, 1, 31));
    QCOMPARE(dateOf(axis->max()), QDate(2025, 12, 31));
    // And back to the plain axis for a plan without dates.
    shown.view->setPlan(SmallPlan());
    // AxisOf returns null for a category axis, so this also checks that the date axis is no longer
    // attached.
    QVERIFY(AxisOf<QValueAxis>(Named<QLineSeries>(chart, chart::kOwedName), Qt::Horizontal));
    // One x axis shows, the other is hidden.
    int visible = 0;
    // Both x axes stay on the chart; switching plans only attaches one and hides the other.
    for (const QAbstractAxis *x : chart.axes(Qt::Horizontal)) {
        visible += x->isVisible() ? 1 : 0;
    }
    QCOMPARE(visible, 1);
}

void ChartTest::xAxisFromFirstToLastOnRoundTicks_data() {
    QTest::addColumn<std::shared_ptr<const loan::Plan>>("plan");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    const loan::Date january = std::chrono::year(2025) / std::chrono::January / 31;
    // 20 years monthly: 240 instalments, from 1 to 240.
    QTest::newRow("20 years monthly") << Plan("100000", "5", "20") << 800 << "1"
                                      << "240";
    // The same plan in a narrower window, where fewer ticks must fit while still leaving each
    // label whole.
    QTest::newRow("20 years monthly, narrow") << Plan("100000", "5", "20") << 420 << "1"
                                              << "240";
    // 2730.4 years is 32764.8 months; the x axis ends at 32765, the number of the last instalment.
    QTest::newRow("the largest plan") << Plan("100000", "5", "2730.4") << 800 << "1"
                                      << "32765";
    QTest::newRow("20 years by due date")
        << Plan("100000", "5", "20", {}, january) << 800 << "31/01/2025"
        << "31/12/2044";
    QTest::newRow("a year by due date")
        << Plan("1000", "12", "1", {}, january) << 800 << "31/01/2025"
        << "31/12/2025";
    // 32764 months after January 2025 is 2730 years and 4 months later, so the last due date is 31
    // May 4755.
    QTest::newRow("the largest plan by due date")
        << Plan("100000", "5", "2730.4", {}, january) << 800 << "31/01/2025"
        << "31/05/4755";
}

// The x axis runs from the first instalment to the last, or from its due date to the
// last one; its ticks fall on round numbers, or on the first day of a month or a year,
// evenly, as many as leave each label whole.
void ChartTest::xAxisFromFirstToLastOnRoundTicks() {
    QFETCH(std::shared_ptr<const loan::Plan>, plan);
    QFETCH(int, width);
    QFETCH(QString, first);
    QFETCH(QString, last);
    ShownView shown(QSize(width, 500));
    QVERIFY(QTest::qWaitForWindowExposed(shown.view.get()));
    shown.view->setPlan(plan);
    const chart::PlanChart &chart = *shown.view->Chart();
    auto *axis = AxisOf<QCategoryAxis>(Named<QLineSeries>(chart, chart::kOwedName), Qt::Horizontal);
    QVERIFY(axis != nullptr);
    // A plan has dates or numbers throughout, so the first instalment says which axis to expect.
    const bool byDate = plan->instalments.front().due.has_value();
    const auto text = [byDate](double value) {
        return byDate ? QDateTime::fromMSecsSinceEpoch(qint64(value))
                            .date()
                            .toString(QStringLiteral("dd/MM/yyyy"))
                      : QString::number(value);
    };
    QCOMPARE(text(axis->min()), first);
    QCOMPARE(text(axis->max()), last);

    // Once laid out (a resize lays out again, after the event loop).
    QTRY_VERIFY(axis->count() >= 2);
    const QStringList labels = axis->categoriesLabels();
    QList<double> steps;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // endValue of a category is where its tick stands on the axis: a number, or milliseconds
        // since the epoch for dates.
        const double value = axis->endValue(labels[i]);
        QVERIFY(value >= axis->min() && value <= axis->max());
        if (!byDate) {
            QCOMPARE(labels[i], QString::number(value));
            // The first number's step is measured from zero and is not a real gap between ticks,
            // which is why the evenness check skips it for numbered axes.
            steps << value - (i > 0 ? axis->endValue(labels[i - 1]) : 0);
            continue;
        }
        const QDate day = QDateTime::fromMSecsSinceEpoch(qint64(value)).date();
        QCOMPARE(day.day(), 1);
        // A four-character label is a year such as "2030"; monthly ticks read like "07/2030".
        const bool years = labels[i].size() == 4;
        QCOMPARE(labels[i],
                 day.toString(years ? QStringLiteral("yyyy") : QStringLiteral("MM/yyyy")));
        QVERIFY(!years || day.month() == 1);
        if (i > 0) {
            const QDate before =
                QDateTime::fromMSecsSinceEpoch(qint64(axis->endValue(labels[i - 1]))).date();
            // The gap between two date ticks in whole months, e.g. from 01/2030 to 07/2030 it is
            // 6.
            steps << (day.year() - before.year()) * 12 + day.month() - before.month();
        }
    }
    // Evenly spaced by 1, 2 or 5 times a power of ten (months: 1, 2, 3 or 6; years as
    // numbers), the numbers being multiples of their step.
    const double step = steps.last();
    for (const double each : steps.mid(byDate ? 0 : 1)) {
        QCOMPARE(each, step);
    }
    // Gaps of a year or more are measured in years: a 60-month step becomes 5, and 5 / 10^0 = 5
    // passes; a 6-month step stays 6 and passes as one of the month steps.
    const double unit = byDate && step >= 12 ? step / 12 : step;
    // With a numbered step of 2000 the power is 1000, and 2000 / 1000 = 2 is accepted.
    const double power = std::pow(10, std::floor(std::log10(unit)));
    QVERIFY2(QList<double>({1, 2, 5}).contains(unit / power) ||
                 (byDate && QList<double>({3, 6}).contains(unit)),
             qPrintable(QString::number(step)));
    // Every label drawn whole.
    const QStringList shownTexts = TextsShown(&chart);
    for (const QString &label : labels) {
        QVERIFY2(shownTexts.contains(label),
                 qPrintable(label + QStringLiteral(" not in ") + shownTexts.join(u'|')));
    }
}

// A legend entry that comes with a later plan (the prepayments) is named like the others,
// each in its own place.
void ChartTest::everyLegendEntryNamed() {
    ShownView shown;
    QVERIFY(QTest::qWaitForWindowExposed(shown.view.get()));
    const chart::PlanChart &chart = *shown.view->Chart();
    const QStringList named = {chart::kPrincipalName, chart::kInterestName, chart::kOwedName};
    // The legend's first child holds one item per entry; each must be visible, have a size and
    // overlap no other, so an entry added later cannot land on top of an earlier one.
    const auto eachInItsPlace = [&chart] {
        QList<QRectF> taken;
        for (const QGraphicsItem *entry : chart.legend()->childItems().constFirst()->childItems()) {
            const QRectF place = entry->sceneBoundingRect();
            if (!entry->isVisible() || place.isEmpty()) {
                return false;
            }
            for (const QRectF &other : taken) {
                if (other.intersects(place)) {
                    return false;
                }
            }
            taken << place;
        }
        return true;
    };
    // Drawn first with no plan, as a window's chart is.
    QTRY_COMPARE(TextsShown(chart.legend()), named);
    // With, without, then with again: the entry must come back named and in place after having
    // been hidden.
    for (const std::vector<loan::Prepayment> &prepayments :
         {std::vector<loan::Prepayment>{{200, 6}}, {}, {{200, 6}}}) {
        shown.view->setPlan(SmallPlan(prepayments));
        QTRY_COMPARE(TextsShown(chart.legend()),
                     prepayments.empty() ? named : named + QStringList{chart::kPrepaymentsName});
        if (!prepayments.empty()) {
            QVERIFY(eachInItsPlace());
        }
    }
}

void ChartTest::rateStepsOnAnAxisOfTheirOwn() {
    ShownView shown;
    QVERIFY(QTest::qWaitForWindowExposed(shown.view.get()));
    const chart::PlanChart &chart = *shown.view->Chart();
    const QString rateName = chart::kRateName + QStringLiteral(" (%)");
    // Amount, rate and years in that order; the rate changes to 6 % from instalment 25.
    loan::PlanRequest request{"100000", "5", "20"};
    request.rateChanges = {{25, 6}};
    const auto changing = std::make_shared<const loan::Plan>(loan::ComputePlan(request));
    // Two passes, because the rate line and its axis are removed for a plan at one rate and must
    // come back whole for the next.
    for (int pass = 0; pass < 2; ++pass) {
        shown.view->setPlan(changing);
        auto *rate = Named<QLineSeries>(chart, rateName);
        QVERIFY(rate != nullptr);
        // The step is drawn as two points at the same x, 25, one at the old rate and one at the
        // new.
        QCOMPARE(rate->points(), (QList<QPointF>{{1, 5}, {25, 5}, {25, 6}, {240, 6}}));
        auto *rateAxis = AxisOf<QValueAxis>(rate, Qt::Vertical);
        auto *owedAxis =
            AxisOf<QValueAxis>(Named<QLineSeries>(chart, chart::kOwedName), Qt::Vertical);
        QVERIFY(rateAxis != nullptr && rateAxis != owedAxis);
        QCOMPARE(rateAxis->alignment(), Qt::AlignRight);
        QVERIFY(rateAxis->titleText().endsWith(QStringLiteral("(%)")));
        QVERIFY(rateAxis->min() <= 5 && rateAxis->max() >= 6);
        // The rate line shares the numbered x axis with the balance instead of bringing its own.
        QCOMPARE(AxisOf<QValueAxis>(rate, Qt::Horizontal),
                 AxisOf<QValueAxis>(Named<QLineSeries>(chart, chart::kOwedName), Qt::Horizontal));
        QTRY_VERIFY(TextsShown(chart.legend()).contains(rateName));

        // A plan at one rate has neither the line nor its axis.
        shown.view->setPlan(SmallPlan());
        QCOMPARE(Named<QLineSeries>(chart, rateName), nullptr);
        // Only the amounts axis and the balance's axis remain once the rate axis is gone.
        QCOMPARE(chart.axes(Qt::Vertical).size(), 2);
        QTRY_VERIFY(!TextsShown(chart.legend()).contains(rateName));
    }
}

void ChartTest::largestPlanReducedToThePixels() {
    ShownView shown(QSize(900, 500));
    QVERIFY(QTest::qWaitForWindowExposed(shown.view.get()));
    const auto plan = Plan("100000", "5", "2730.4", {{5000, 100}});
    // This plan reaches the largest number of instalments a plan can have.
    QCOMPARE(plan->results.instalmentCount, loan::kMaxInstalments);
    shown.view->setPlan(plan);
    const chart::PlanChart &chart = *shown.view->Chart();
    const auto check = [&] {
        const int columns = chart.Columns();
        // One column per pixel of plot width, rounded up, so a plot 700.4 pixels wide gives 701
        // columns.
        QCOMPARE(columns, int(std::ceil(chart.plotArea().width())));
        QVERIFY(columns > 100);
        const QList<QPointF> balance = Named<QLineSeries>(chart, chart::kOwedName)->points();
        // At most four points per column: with 700 columns no more than 2800 points stand for
        // 32765 instalments.
        QVERIFY(balance.size() <= columns * 4);
        // Reducing keeps the first and the last balance exactly as computed.
        QCOMPARE(balance.constFirst().y(), plan->instalments.front().owed);
        QCOMPARE(balance.constLast().y(), plan->instalments.back().owed);
        const QList<QPointF> principal =
            Named<QAreaSeries>(chart, chart::kPrincipalName)->upperSeries()->points();
        QVERIFY(principal.size() <= columns * 4);
    };
    check();
    const int wide = chart.Columns();
    shown.view->resize(500, 400);
    // Columns are counted again once the resize has been laid out, which takes the event loop.
    QTRY_VERIFY(chart.Columns() < wide);
    check();
}

void ChartTest::hoverShowsTheFigures() {
    ShownView shown;
    QVERIFY(QTest::qWaitForWindowExposed(shown.view.get()));
    shown.view->setPlan(SmallPlan());
    QWidget *viewport = shown.view->Canvas()->viewport();
    // Rows count from zero, so row 5 is instalment 6.
    QTest::mouseMove(viewport, shown.PointOf(5));
    QTRY_COMPARE(shown.view->HoverRow(), std::optional<std::size_t>(5));
    // 5,98 of interest and 82,87 of principal make the 88,85 instalment; 514,92 is still owed
    // after it.
    const QString figures = QStringLiteral("Rata 6\nQuota interessi: 5,98\nQuota capitale: 82,87\n"
                                           "Capitale da restituire: 514,92");
    QCOMPARE(shown.view->HoverText(), figures);
    QTRY_COMPARE(QToolTip::text(), figures);
    // The next instalment, then out of the plot: nothing shown.
    QTest::mouseMove(viewport, shown.PointOf(6));
    QTRY_COMPARE(shown.view->HoverRow(), std::optional<std::size_t>(6));
    QVERIFY(shown.view->HoverText().startsWith(QStringLiteral("Rata 7\nQuota interessi: 5,15\n")));
    // Near the viewport's corner, outside the plot, no instalment is under the pointer and the
    // text is empty.
    QTest::mouseMove(viewport, QPoint(2, 2));
    QTRY_VERIFY(!shown.view->HoverRow());
    QCOMPARE(shown.view->HoverText(), QString());
}

void ChartTest::hoverShowsThePrepayment() {
    ShownView shown;
    QVERIFY(QTest::qWaitForWindowExposed(shown.view.get()));
    const loan::Date first = std::chrono::year(2025) / std::chrono::January / 31;
    shown.view->setPlan(Plan("1000", "12", "1", {{200, 6}}, first));
    QTest::mouseMove(shown.view->Canvas()->viewport(), shown.PointOf(5));
    QTRY_COMPARE(shown.view->HoverRow(), std::optional<std::size_t>(5));
    QCOMPARE(shown.view->HoverText(),
             QStringLiteral("Rata 6, scadenza 30/06/2025\nQuota interessi: 5,98\n"
                            "Quota capitale: 82,87\nCapitale da restituire: 514,92\n"
                            "Anticipo: 200,00\nCapitale da restituire dopo l'anticipo: 314,92"));
}

// Qt's view asks for its own tooltip once the pointer rests, which would hide the
// figures; they stay.
void ChartTest::figuresStayWhileThePointerRests() {
    ShownView shown;
    QVERIFY(QTest::qWaitForWindowExposed(shown.view.get()));
    shown.view->setPlan(SmallPlan());
    QWidget *viewport = shown.view->Canvas()->viewport();
    // Built after the view, so its filter is installed after the view's own and sees each request
    // first.
    const ToolTipRequests requests(viewport);
    QTest::mouseMove(viewport, shown.PointOf(5));
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().startsWith(QStringLiteral("Rata 6\n")));
    // Confirms that Qt did ask for its own tooltip, so the wait below is a real test.
    QTRY_VERIFY(requests.count > 0);
    // A tooltip told to go goes 300 ms later: none in well over that.
    QVERIFY2(!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000),
             "the figures vanished while the pointer rested");
    QCOMPARE(shown.view->HoverRow(), std::optional<std::size_t>(5));
}

void ChartTest::keysStepThroughTheInstalments() {
    ShownView shown;
    QVERIFY(QTest::qWaitForWindowExposed(shown.view.get()));
    shown.view->setPlan(SmallPlan({{200, 6}}));
    QWidget *canvas = shown.view->Canvas();
    // Keys only reach the canvas once it has focus, which the window must first grant.
    canvas->setFocus();
    QTRY_VERIFY(canvas->hasFocus());
    // Each key is checked at once, without waiting, so the row changes as the key is handled.
    const auto press = [&](Qt::Key key, std::size_t row) {
        QTest::keyClick(canvas, key);
        QCOMPARE(shown.view->HoverRow(), std::optional<std::size_t>(row));
    };
    // With no row chosen, Right starts at the first instalment.
    press(Qt::Key_Right, 0);
    press(Qt::Key_Right, 1);
    // 13 rows in all, 0 to 12, because the prepayment takes row 6.
    press(Qt::Key_End, 12); // the last instalment, after the prepayment's row
    // Right at the last row and Left at the first stay put.
    press(Qt::Key_Right, 12);
    press(Qt::Key_Left, 11);
    press(Qt::Key_Home, 0);
    press(Qt::Key_Left, 0);
    // Five to seven: the prepayment's row is stepped over.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(canvas, Qt::Key_Right);
    }
    press(Qt::Key_Right, 7);
    QVERIFY(shown.view->HoverText().startsWith(QStringLiteral("Rata 7\n")));
    // The tooltip follows the keys as it follows the pointer.
    QTRY_COMPARE(QToolTip::text(), shown.view->HoverText());
}

void ChartTest::screenReaderNames() {
    ShownView shown;
    QAccessibleInterface *canvas = QAccessible::queryAccessibleInterface(shown.view->Canvas());
    QVERIFY(canvas != nullptr);
    QCOMPARE(canvas->text(QAccessible::Name), QStringLiteral("Grafico del piano"));
    QCOMPARE(canvas->text(QAccessible::Description),
             QStringLiteral("Interessi e capitale per rata; saldo da restituire"));
    // Tab focus lets keyboard users reach the canvas and step through it with the keys tested
    // above.
    QVERIFY(shown.view->Canvas()->focusPolicy() & Qt::TabFocus);
}

void ChartTest::nothingToSaveWithoutAPlan() {
    ShownView shown;
    // The buttons are found by object name; the & in their texts marks Alt+S and Alt+O.
    auto *save = shown.view->findChild<QPushButton *>(QStringLiteral("SaveChart"));
    auto *copy = shown.view->findChild<QPushButton *>(QStringLiteral("CopyChart"));
    QCOMPARE(save->text(), QStringLiteral("&Salva grafico…"));
    QCOMPARE(copy->text(), QStringLiteral("C&opia"));
    QVERIFY(!save->isEnabled() && !copy->isEnabled());
    // A plan over zero years still leaves both buttons disabled and no picture to give.
    shown.view->setPlan(Plan("1000", "12", "0"));
    QVERIFY(!save->isEnabled() && !copy->isEnabled());
    QVERIFY(shown.view->Picture().isNull());
    shown.view->setPlan(SmallPlan());
    QVERIFY(save->isEnabled() && copy->isEnabled());
}

void ChartTest::saveWritesThePicture_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<chart::PictureFormat>("format");
    QTest::newRow("PNG") << QStringLiteral("piano.png") << chart::PictureFormat::Png;
    QTest::newRow("SVG") << QStringLiteral("piano.svg") << chart::PictureFormat::Svg;
}

void ChartTest::saveWritesThePicture() {
    QFETCH(QString, name);
    QFETCH(chart::PictureFormat, format);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    ShownView shown;
    QVERIFY(QTest::qWaitForWindowExposed(shown.view.get()));
    shown.view->setPlan(SmallPlan({{200, 6}}));
    QString proposed;
    // The chooser stands in for the file dialog: it receives the proposed file name and returns
    // the path and format to write.
    shown.view->SetFileChooser([&](QWidget *, const QString &offered) {
        proposed = offered;
        return std::optional<chart::ChartTarget>(chart::ChartTarget{path, format});
    });
    QTest::mouseClick(shown.view->findChild<QPushButton *>(QStringLiteral("SaveChart")),
                      Qt::LeftButton);
    // The proposed name ends in .png even when SVG is then chosen.
    QVERIFY(proposed.endsWith(QStringLiteral(".png")));
    // No warning means the save reported no failure.
    QVERIFY(shown.warnings.isEmpty());
    if (format == chart::PictureFormat::Png) {
        const QImage image(path, "PNG");
        // The saved picture has a fixed size, whatever the size of the window.
        QCOMPARE(image.size(), chart::kPictureSize);
        QVERIFY(InkIn(image, image.rect()) > 10000);
        return;
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A whole XML document whose root is an SVG drawing, with the series' names as text.
    QXmlStreamReader svg(&file);
    QString root;
    QString text;
    while (!svg.atEnd()) {
        svg.readNext();
        if (svg.isStartElement() && root.isEmpty()) {
            root = svg.name().toString();
        } else if (svg.isCharacters()) {
            text += svg.text();
        }
    }
    QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));
    QCOMPARE(root, QStringLiteral("svg"));
    for (const QString &name :
         {chart::kInterestName, chart::kPrincipalName, chart::kOwedName, chart::kPrepaymentsName}) {
        QVERIFY2(text.contains(name), qPrintable(name));
    }
}

void ChartTest::saveThatFailsSaysWhy() {
    ShownView shown;
    shown.view->setPlan(SmallPlan());
    // A folder at the root of the file system that the test expects not to exist, so writing
    // fails.
    shown.view->SetFileChooser([](QWidget *, const QString &) {
        return std::optional<chart::ChartTarget>(chart::ChartTarget{
            QStringLiteral("/nessuna-cartella/piano.png"), chart::PictureFormat::Png});
    });
    // Save() is called directly; the warning comes through the callback set up in ShownView.
    shown.view->Save();
    QCOMPARE(shown.warnings.size(), 1);
    // The title, then the message naming the path, then the reason given by the writer.
    QVERIFY2(
        shown.warnings[0].startsWith(QStringLiteral("Grafico non salvato: Il grafico non è stato "
                                                    "scritto in /nessuna-cartella/piano.png: ")),
        qPrintable(shown.warnings[0]));
}

void ChartTest::copyPutsThePictureOnTheClipboard() {
    ShownView shown;
    QVERIFY(QTest::qWaitForWindowExposed(shown.view.get()));
    shown.view->setPlan(SmallPlan());
    // Cleared first, so an image found afterwards must come from the click.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(shown.view->findChild<QPushButton *>(QStringLiteral("CopyChart")),
                      Qt::LeftButton);
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), chart::kPictureSize);
    QVERIFY(InkIn(copied, copied.rect()) > 10000);
    // Ctrl+C on the chart copies too.
    QGuiApplication::clipboard()->clear();
    shown.view->Canvas()->setFocus();
    QTest::keyClick(shown.view->Canvas(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->image().size(), chart::kPictureSize);
}

void ChartTest::paintedInsideItsRectangle() {
    // A white page 1000 by 1400; the target covers x 100 to 899 and y 200 to 699.
    QImage page(1000, 1400, QImage::Format_RGB32);
    page.fill(Qt::white);
    const QRect target(100, 200, 800, 500);
    {
        // The painter is ended by leaving the block before any pixel is counted.
        QPainter painter(&page);
        chart::PaintPlanChart(painter, target, *Plan("100000", "5", "2730.4"));
    }
    QVERIFY(InkIn(page, target) > 20000);
    // The four bands around the target, above, below, left and right, must have no ink at all.
    QCOMPARE(InkIn(page, QRect(0, 0, 1000, 200)), 0);
    QCOMPARE(InkIn(page, QRect(0, 700, 1000, 700)), 0);
    QCOMPARE(InkIn(page, QRect(0, 200, 100, 500)), 0);
    QCOMPARE(InkIn(page, QRect(900, 200, 100, 500)), 0);
}

// On a page at 1200 dpi the chart keeps its texts at their size: the title and the
// legend are words a PDF reader finds, in the rectangle given.
void ChartTest::paintedOnPaperKeepsItsTexts() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("grafico.pdf"));
    {
        QPdfWriter pdf(path);
        pdf.setResolution(1200);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        QPainter painter(&pdf);
        // The page size in device pixels at 1200 dpi; the chart is drawn in its lower half.
        const QRectF page(0, 0, pdf.width(), pdf.height());
        chart::PaintPlanChart(painter, page.adjusted(0, page.height() / 2, 0, 0),
                              *SmallPlan({{200, 6}}));
    }
    QProcess pdftotext;
    // The "-" argument sends the extracted text to standard output.
    pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!pdftotext.waitForStarted()) {
        QSKIP("pdftotext (poppler-utils) is not installed");
    }
    QVERIFY(pdftotext.waitForFinished());
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const QString &words : {chart::kChartDescription, chart::kInterestName, chart::kOwedName,
                                 QStringLiteral("Rata n°")}) {
        QVERIFY2(text.contains(words), qPrintable(text));
    }
}

// Creates the application the widgets need and runs each slot; the moc file is included because
// the test class is declared in this source file.
QTEST_MAIN(ChartTest)
#include "tst_chart.moc"
