// The plan's chart in Qt Charts: for each instalment its principal and, stacked on it,
// its interest (two areas whose top is the instalment), and on a second axis the
// principal still owed, which steps down at each prepayment, marked halfway down its
// step; with rates that change, the rate as a step line on an axis of its own in
// percent. The x axis counts instalments, or shows their due dates when the plan has
// them, from the first to the last; its ticks fall on round values (chart/axis_ticks.h)
// as many as their labels have room for, again whenever the plot changes width.
//
// The series hold only the points the plot's pixel columns can show (chart/
// chart_series.h's reduction), so that the largest plan draws as fast as a small one;
// the reduction is redone whenever the plot area changes size. The axes' ranges come
// from the whole plan, so a reduction never moves them.
//
// Used by the window's view (chart/plan_chart_view.h) and by the pictures and pages
// (chart/chart_picture.h).
#pragma once

#include "calc/plan.h"
#include "calc/plan_texts.h"
#include "chart/chart_series.h"

#include <QChart>
#include <QFont>
#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

class QAreaSeries;
class QCategoryAxis;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace chart {

// The chart's title, which also describes it to a screen reader.
inline const QString kChartDescription =
    QStringLiteral("Interessi e capitale per rata; saldo da restituire");
inline const QString kChartName = QStringLiteral("Grafico del piano");
// The series' names, as the legend shows them.
inline const QString kInterestName = QStringLiteral("Quota interessi");
inline const QString kPrincipalName = QStringLiteral("Quota capitale");
inline const QString kOwedName = QStringLiteral("Capitale da restituire");
inline const QString kPrepaymentsName = QStringLiteral("Anticipi");
inline const QString kRateName = QStringLiteral("Tasso nominale annuo");

class PlanChart : public QChart {
    Q_OBJECT

public:
    explicit PlanChart(QGraphicsItem *parent = nullptr);

    // Shows `plan`, which must stay alive until the next SetPlan or the chart's end; null
    // or a plan without figures leaves the chart empty. Texts (the figures on hovering,
    // the axes' numbers) in the regional `style` and the chart's locale.
    void SetPlan(const loan::Plan *plan, const loan::TextStyle &style);
    const loan::Plan *Plan() const { return plan_; }
    const PlanSeries &Series() const { return series_; }

    // Device pixels per logical pixel of the plot (the screen's ratio, or a page's): the
    // reduction keeps what the device's pixels can show.
    void SetPixelRatio(double ratio);
    // The pixel columns the series were last reduced to; 0 for all points.
    int Columns() const { return columns_; }

    // The instalment's row of the plan nearest to a point of the chart (in the chart's
    // own coordinates), and its figures as the tooltip shows them; empty when the point
    // is outside the plot or there is no plan.
    std::optional<std::size_t> RowAt(const QPointF &position);
    QString FiguresOf(std::size_t row) const;

    // The x of the plot for the instalment's row (its number or its due date, as the x
    // axis counts), in the chart's own coordinates.
    QPointF PositionOf(std::size_t row);

    // Writes every text (the title, the legend, the axes' titles and numbers) `factor`
    // times its own size, as a window whose text is larger than the desktop's asks.
    void ScaleTexts(double factor);

private:
    // What a new plot width asks for: the series reduced anew, the ticks spaced anew.
    void FitToPlot();
    void Reduce();
    void SetXTicks();
    void ShowRates(bool shown);

    // A text's font as the chart was made with it, and how to set it.
    struct TextFont {
        QFont own;
        std::function<void(const QFont &)> set;
    };
    std::vector<TextFont> textFonts_;

    const loan::Plan *plan_ = nullptr;
    loan::TextStyle style_;
    PlanSeries series_;
    std::vector<Point> marks_; // the prepayments' marks
    double pixelRatio_ = 1;
    int columns_ = 0;

    QLineSeries *principalTop_;
    QLineSeries *principalBase_;
    QLineSeries *interestTop_;
    QLineSeries *interestBase_;
    QAreaSeries *principal_;
    QAreaSeries *interest_;
    QLineSeries *owed_;
    QScatterSeries *prepayments_;
    // In the chart only while its plan has rates that change.
    QLineSeries *rate_;
    QValueAxis *rateAxis_;
    QValueAxis *amountAxis_;
    QValueAxis *owedAxis_;
    // x: the instalments' numbers, or their due dates as the milliseconds of their noon;
    // its categories are the ticks, each labelled at its value.
    QCategoryAxis *xAxis_;
};

} // namespace chart
