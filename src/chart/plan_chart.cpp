#include "chart/plan_chart.h"

#include "chart/axis_ticks.h"
#include "qttext/utf8_text.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QDate>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QList>
#include <QLocale>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

namespace chart {

namespace {

// Before the chart is first laid out its plot has no width: reduce as for a wide screen.
constexpr int kColumnsBeforeLayout = 1920;
constexpr double kMillisecondsPerDay = 86400000.0;
// What a tick's label needs besides its text: the axis's padding on either side and a
// gap to the next label, in widths of a digit.
constexpr double kLabelGapDigits = 2;
constexpr double kLabelPadding = 10;

// The colours: principal and interest as two clearly different fills, the balance as a
// dark line over them, the prepayments as marks that stand out from all three.
const QColor kPrincipalColour(0x3b, 0x75, 0xaf);
const QColor kInterestColour(0xef, 0x86, 0x36);
const QColor kOwedColour(0x2f, 0x3e, 0x46);
const QColor kPrepaymentColour(0xc0, 0x39, 0x2b);
const QColor kRateColour(0x2e, 0x8b, 0x57);

// The axis value of an x: an instalment number as it is; a day as the milliseconds of
// its noon (UTC), which the date axis, reading them in local time, shows as that day
// in every time zone.
double ValueOf(double x, bool byDate) {
    return byDate ? (x + 0.5) * kMillisecondsPerDay : x;
}

// Where each prepayment is marked: halfway down the step it makes in the balance.
std::vector<Point> PrepaymentMarks(const PlanSeries &series) {
    std::vector<Point> marks;
    marks.reserve(series.prepayments.size());
    for (std::size_t i = 0; i < series.prepayments.size(); ++i) {
        const Point &prepayment = series.prepayments[i];
        marks.push_back({prepayment.x, series.owedAfterPrepayments[i] + prepayment.y / 2});
    }
    return marks;
}

double XOf(double value, bool byDate) {
    return byDate ? value / kMillisecondsPerDay - 0.5 : value;
}

QList<QPointF> PointsOf(std::span<const Point> points, bool byDate) {
    QList<QPointF> list;
    list.reserve(static_cast<qsizetype>(points.size()));
    for (const Point &p : points) {
        list.append(QPointF(ValueOf(p.x, byDate), p.y));
    }
    return list;
}

// The lowest and highest y of some series, or no range when they have no points.
struct Range {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void Take(std::span<const Point> points) {
        for (const Point &p : points) {
            low = std::min(low, p.y);
            high = std::max(high, p.y);
        }
    }
    bool Empty() const { return low > high; }
};

void SetAmountRange(QValueAxis *axis, Range range) {
    if (range.Empty()) {
        axis->setRange(0, 1);
        return;
    }
    range.low = std::min(range.low, 0.0);
    if (!(range.high > range.low)) {
        range.high = range.low + 1;
    }
    axis->setRange(range.low, range.high);
    axis->applyNiceNumbers();
}

// A date tick's label: the year alone on a tick of whole years, else month and year.
QString DateLabel(double day, int months) {
    const QDate date = QDate(1970, 1, 1).addDays(static_cast<qint64>(day));
    return date.toString(months % 12 == 0 ? QStringLiteral("yyyy") : QStringLiteral("MM/yyyy"));
}

QString Text(const loan::Plan &plan, std::size_t row, loan::ScheduleColumn column,
             const loan::TextStyle &style) {
    std::string text;
    loan::AppendCell(text, plan, row, column, loan::NumberStyle::Plain, style);
    return qttext::FromUtf8(text);
}

QString Titled(loan::ScheduleColumn column, const QString &text) {
    return qttext::FromUtf8(loan::ColumnTitle(column)) + QStringLiteral(": ") + text;
}

} // namespace

PlanChart::PlanChart(QGraphicsItem *parent)
    : QChart(parent)
    , principalTop_(new QLineSeries(this))
    , principalBase_(new QLineSeries(this))
    , interestTop_(new QLineSeries(this))
    , interestBase_(new QLineSeries(this))
    , principal_(new QAreaSeries(principalTop_, principalBase_))
    , interest_(new QAreaSeries(interestTop_, interestBase_))
    , owed_(new QLineSeries)
    , prepayments_(new QScatterSeries)
    , rate_(new QLineSeries(this))
    , rateAxis_(new QValueAxis(this))
    , amountAxis_(new QValueAxis)
    , owedAxis_(new QValueAxis)
    , xAxis_(new QCategoryAxis) {
    setAnimationOptions(QChart::NoAnimation);
    setLocalizeNumbers(true);
    setTitle(kChartDescription);
    legend()->setAlignment(Qt::AlignBottom);

    principal_->setName(kPrincipalName);
    principal_->setColor(kPrincipalColour);
    principal_->setBorderColor(kPrincipalColour.darker(120));
    interest_->setName(kInterestName);
    interest_->setColor(kInterestColour);
    interest_->setBorderColor(kInterestColour.darker(120));
    owed_->setName(kOwedName);
    owed_->setPen(QPen(kOwedColour, 2));
    prepayments_->setName(kPrepaymentsName);
    prepayments_->setColor(kPrepaymentColour);
    prepayments_->setBorderColor(kPrepaymentColour.darker(130));
    prepayments_->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    prepayments_->setMarkerSize(9);
    rate_->setName(kRateName + QStringLiteral(" (%)"));
    rate_->setPen(QPen(kRateColour, 2, Qt::DashLine));
    rateAxis_->setTitleText(kRateName + QStringLiteral(" (%)"));
    rateAxis_->setLabelFormat(QStringLiteral("%.2f"));
    rateAxis_->setGridLineVisible(false);
    for (QAbstractSeries *series :
         std::initializer_list<QAbstractSeries *>{principal_, interest_, owed_, prepayments_}) {
        addSeries(series);
    }

    amountAxis_->setTitleText(QStringLiteral("Interessi e capitale per rata (Euro)"));
    amountAxis_->setLabelFormat(QStringLiteral("%.0f"));
    owedAxis_->setTitleText(kOwedName + QStringLiteral(" (Euro)"));
    owedAxis_->setLabelFormat(QStringLiteral("%.0f"));
    owedAxis_->setGridLineVisible(false);
    addAxis(amountAxis_, Qt::AlignLeft);
    addAxis(owedAxis_, Qt::AlignRight);
    for (QAbstractSeries *series :
         {static_cast<QAbstractSeries *>(principal_), static_cast<QAbstractSeries *>(interest_)}) {
        series->attachAxis(amountAxis_);
    }
    owed_->attachAxis(owedAxis_);
    prepayments_->attachAxis(owedAxis_);
    xAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    addAxis(xAxis_, Qt::AlignBottom);
    for (QAbstractSeries *series :
         std::initializer_list<QAbstractSeries *>{principal_, interest_, owed_, prepayments_}) {
        series->attachAxis(xAxis_);
    }

    connect(this, &QChart::plotAreaChanged, this, &PlanChart::FitToPlot);

    textFonts_.push_back({titleFont(), [this](const QFont &font) { setTitleFont(font); }});
    textFonts_.push_back(
        {legend()->font(), [this](const QFont &font) { legend()->setFont(font); }});
    for (QAbstractAxis *axis : axes()) {
        textFonts_.push_back(
            {axis->titleFont(), [axis](const QFont &font) { axis->setTitleFont(font); }});
        textFonts_.push_back(
            {axis->labelsFont(), [axis](const QFont &font) { axis->setLabelsFont(font); }});
    }
}

void PlanChart::ScaleTexts(double factor) {
    if (!std::isfinite(factor) || factor <= 0) {
        factor = 1;
    }
    for (const TextFont &text : textFonts_) {
        QFont font = text.own;
        if (font.pointSizeF() > 0) {
            font.setPointSizeF(font.pointSizeF() * factor);
        } else {
            font.setPixelSize(static_cast<int>(std::lround(font.pixelSize() * factor)));
        }
        text.set(font);
    }
    // The ticks' labels take more room: fewer of them may fit.
    SetXTicks();
}

void PlanChart::SetPlan(const loan::Plan *plan, const loan::TextStyle &style) {
    plan_ = plan;
    style_ = style;
    // Amounts on the axes as the plan's texts write them: without thousands separators.
    QLocale numbers = locale();
    numbers.setNumberOptions(numbers.numberOptions() | QLocale::OmitGroupSeparator);
    setLocale(numbers);
    series_ = plan != nullptr ? SeriesOf(*plan) : PlanSeries{};
    marks_ = PrepaymentMarks(series_);

    Range amounts;
    amounts.Take(series_.principal);
    amounts.Take(series_.instalment);
    SetAmountRange(amountAxis_, amounts);
    Range owed;
    owed.Take(series_.owed);
    owed.Take(series_.prepayments);
    SetAmountRange(owedAxis_, owed);

    // The x axis over the whole plan, with room for a plan of one instalment.
    const bool byDate = series_.byDate;
    double first = series_.owed.empty() ? 0 : series_.owed.front().x;
    double last = series_.owed.empty() ? 1 : series_.owed.back().x;
    if (!(last > first)) {
        first -= series_.byDate ? 15 : 1;
        last += series_.byDate ? 15 : 1;
    }
    xAxis_->setTitleText(qttext::FromUtf8(
        loan::ColumnTitle(byDate ? loan::ScheduleColumn::DueDate : loan::ScheduleColumn::Number)));
    xAxis_->setRange(ValueOf(first, byDate), ValueOf(last, byDate));
    SetXTicks();

    prepayments_->replace(PointsOf(marks_, byDate));
    ShowRates(!series_.rates.empty());
    if (!series_.rates.empty()) {
        Range rates;
        rates.Take(series_.rates);
        // A point of room above the highest rate, so that its step is not the plot's edge.
        rates.high += 1;
        SetAmountRange(rateAxis_, rates);
        // A few points, drawn as they are.
        rate_->replace(PointsOf(series_.rates, byDate));
    }
    // The legend names the prepayments only for a plan that has some. A marker shown
    // again is laid out, with its name, only when the legend is.
    bool legendChanged = false;
    for (QLegendMarker *marker : legend()->markers(prepayments_)) {
        legendChanged = legendChanged || marker->isVisible() != !marks_.empty();
        marker->setVisible(!marks_.empty());
    }
    if (legendChanged) {
        legend()->layout()->invalidate();
    }
    columns_ = -1; // whatever the columns, reduce anew
    // Laid out now rather than when the event loop comes to it: a picture is drawn before
    // then. The ticks follow the plot's width, which the layout sets, and may ask for one
    // more pass; a new width reduces the series to it on the way.
    if (!size().isEmpty()) {
        for (int pass = 0; pass < 3 && !layout()->isActivated(); ++pass) {
            layout()->activate();
        }
    }
    Reduce();
}

void PlanChart::ShowRates(bool shown) {
    const bool inChart = series().contains(rate_);
    if (shown == inChart) {
        return;
    }
    if (shown) {
        addSeries(rate_);
        addAxis(rateAxis_, Qt::AlignRight);
        rate_->attachAxis(rateAxis_);
        rate_->attachAxis(xAxis_);
    } else {
        removeSeries(rate_);
        removeAxis(rateAxis_);
        // Taken back, to be shown again with the next plan whose rates change.
        rate_->setParent(this);
        rateAxis_->setParent(this);
    }
}

void PlanChart::SetPixelRatio(double ratio) {
    if (ratio > 0 && ratio != pixelRatio_) {
        pixelRatio_ = ratio;
        Reduce();
    }
}

void PlanChart::Reduce() {
    const double width = plotArea().width();
    const int columns =
        width >= 1 ? static_cast<int>(std::ceil(width * pixelRatio_)) : kColumnsBeforeLayout;
    if (columns == columns_) {
        return;
    }
    columns_ = columns;
    const bool byDate = series_.byDate;
    const QList<QPointF> principal = PointsOf(ReduceToColumns(series_.principal, columns), byDate);
    principalTop_->replace(principal);
    interestBase_->replace(principal);
    interestTop_->replace(PointsOf(ReduceToColumns(series_.instalment, columns), byDate));
    QList<QPointF> base;
    if (!principal.isEmpty()) {
        base = {QPointF(principal.constFirst().x(), 0), QPointF(principal.constLast().x(), 0)};
    }
    principalBase_->replace(base);
    owed_->replace(PointsOf(ReduceToColumns(series_.owed, columns), byDate));
}

void PlanChart::FitToPlot() {
    Reduce();
    SetXTicks();
}

void PlanChart::SetXTicks() {
    const bool byDate = series_.byDate;
    AxisTicks ticks;
    if (!series_.owed.empty()) {
        const double first = XOf(xAxis_->min(), byDate);
        const double last = XOf(xAxis_->max(), byDate);
        // The plot's width once laid out, before that the chart's own. The labels stand
        // centred on their ticks, and the axis gives each the width of its share of the
        // plot: the start of the axis counts as one more share.
        const double width = plotArea().width() >= 1 ? plotArea().width() : size().width();
        const QFontMetricsF metrics(xAxis_->labelsFont());
        const double air = kLabelPadding + kLabelGapDigits * metrics.horizontalAdvance(u'0');
        const auto room = [&](const QString &widest) {
            return static_cast<int>(width / (metrics.horizontalAdvance(widest) + air)) - 1;
        };
        ticks = byDate ? DateTicks(first, last, room(QStringLiteral("00/0000")),
                                   room(QStringLiteral("0000")))
                       : NumberTicks(first, last, room(QString::number(last, 'f', 0)));
    }
    QStringList labels;
    bool same = xAxis_->startValue() == xAxis_->min() &&
                xAxis_->count() == static_cast<int>(ticks.values.size());
    for (std::size_t i = 0; i < ticks.values.size(); ++i) {
        const double value = ticks.values[i];
        labels << (byDate ? DateLabel(value, ticks.months) : QString::number(value, 'f', 0));
        same = same && xAxis_->endValue(labels.constLast()) == ValueOf(value, byDate);
    }
    if (same) {
        return;
    }
    for (const QString &label : xAxis_->categoriesLabels()) {
        xAxis_->remove(label);
    }
    xAxis_->setStartValue(xAxis_->min());
    for (std::size_t i = 0; i < ticks.values.size(); ++i) {
        xAxis_->append(labels[static_cast<qsizetype>(i)], ValueOf(ticks.values[i], byDate));
    }
}

std::optional<std::size_t> PlanChart::RowAt(const QPointF &position) {
    if (plan_ == nullptr || !plotArea().contains(position)) {
        return std::nullopt;
    }
    const QPointF value = mapToValue(position, owed_);
    return NearestInstalmentRow(series_, XOf(value.x(), series_.byDate));
}

QPointF PlanChart::PositionOf(std::size_t row) {
    if (plan_ == nullptr || row >= plan_->instalments.size()) {
        return {};
    }
    const loan::Instalment &r = plan_->instalments[row];
    const std::size_t index = static_cast<std::size_t>(
        std::find(series_.instalmentRows.begin(), series_.instalmentRows.end(), row) -
        series_.instalmentRows.begin());
    const double x = index < series_.instalment.size() ? series_.instalment[index].x : r.number;
    return mapToPosition(QPointF(ValueOf(x, series_.byDate), r.owed), owed_);
}

QString PlanChart::FiguresOf(std::size_t row) const {
    if (plan_ == nullptr || row >= plan_->instalments.size()) {
        return {};
    }
    using loan::ScheduleColumn;
    const loan::Plan &plan = *plan_;
    QString text = QStringLiteral("Rata ") + Text(plan, row, ScheduleColumn::Number, style_);
    if (plan.instalments[row].due) {
        text += QStringLiteral(", scadenza ") + Text(plan, row, ScheduleColumn::DueDate, style_);
    }
    for (const ScheduleColumn column :
         {ScheduleColumn::Interest, ScheduleColumn::Principal, ScheduleColumn::Owed}) {
        text += u'\n' + Titled(column, Text(plan, row, column, style_));
    }
    // The prepayments paid with it follow it in the plan.
    for (std::size_t next = row + 1;
         next < plan.instalments.size() && plan.instalments[next].kind == loan::RowKind::Prepayment;
         ++next) {
        text += QStringLiteral("\nAnticipo: ") +
                Text(plan, next, ScheduleColumn::Principal, style_) +
                QStringLiteral("\nCapitale da restituire dopo l'anticipo: ") +
                Text(plan, next, ScheduleColumn::Owed, style_);
    }
    return text;
}

} // namespace chart
