// The plan's chart in a window: the chart (chart/plan_chart.h) with, under it, "Salva
// grafico…" (a PNG or SVG file, by the suffix of the name chosen) and "Copia" (the
// picture on the clipboard), which its context menu also offers. Names, the folder saved
// in last, the wording of failures and the clipboard are the window's document service's
// (widgets/document_service.h).
//
// Its texts stand to the desktop's as the window's own do: larger in a window whose text
// the start-up made larger than the desktop's.
//
// Hovering over the plot shows the nearest instalment's figures in a tooltip and marks
// it with a vertical line, for as long as the pointer rests there; so do the arrow keys
// (Home and End for the first and last instalment) when the chart has the focus, for
// those who use no mouse. Ctrl+C copies.
// The chart's points are reduced to what its pixels can show, again on every resize.
//
// The file dialog and the message box sit behind replaceable functions, so that tests
// need neither.
#pragma once

#include "calc/plan.h"
#include "calc/plan_texts.h"
#include "widgets/document_service.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

class QChartView;
class QGraphicsLineItem;
class QPushButton;

namespace chart {

class PlanChart;
enum class PictureFormat;

inline const QString kSaveChartText = QStringLiteral("&Salva grafico…");
inline const QString kCopyChartText = QStringLiteral("C&opia");
inline const QString kSaveChartTitle = QStringLiteral("Salva grafico");
inline const QString kChartNotSavedTitle = QStringLiteral("Grafico non salvato");

// A file to save the chart in, and its format.
struct ChartTarget {
    QString path;
    PictureFormat format;
};

class PlanChartView : public QWidget {
    Q_OBJECT

public:
    // Asks the user for the file, proposing a path; no value when the user cancelled.
    using FileChooser =
        std::function<std::optional<ChartTarget>(QWidget *parent, const QString &proposed)>;

    // `documents` outlives the view: the window's, shared with its other documents.
    explicit PlanChartView(widgets::DocumentService &documents, QWidget *parent = nullptr);
    ~PlanChartView() override;

    // Shows a plan (null or one without figures: an empty chart), keeping it alive.
    void setPlan(std::shared_ptr<const loan::Plan> plan);
    const std::shared_ptr<const loan::Plan> &plan() const { return plan_; }

    void SetFileChooser(FileChooser choose) { chooseFile_ = std::move(choose); }

    // The figures shown for the instalment hovered or chosen with the keys; empty when
    // none is.
    QString HoverText() const { return hoverText_; }
    // The row of the plan shown so.
    std::optional<std::size_t> HoverRow() const { return hoverRow_; }

    // The picture that "Copia" puts on the clipboard.
    QImage Picture() const;
    void Copy() const;
    void Save();

    PlanChart *Chart() const { return chart_; }
    QChartView *Canvas() const { return canvas_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ShowRow(std::optional<std::size_t> row, const QPoint *mouse);
    void StepRow(int key);
    void ShowMenu(const QPoint &globalPosition);
    loan::TextStyle Style() const;

    widgets::DocumentService &documents_;
    FileChooser chooseFile_;
    std::shared_ptr<const loan::Plan> plan_;
    PlanChart *chart_;
    QChartView *canvas_;
    QGraphicsLineItem *marker_;
    QPushButton *save_;
    QPushButton *copy_;
    QString hoverText_;
    std::optional<std::size_t> hoverRow_;
};

// The file dialog: PNG image or SVG drawing, the name's suffix matching the format.
std::optional<ChartTarget> ChooseChartFile(QWidget *parent, const QString &proposed);

} // namespace chart
