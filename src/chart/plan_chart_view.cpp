/*
 * Puts a PlanChart in a QChartView and ties its hovering, keys and menu to the figures' tooltip, a
 * dashed marker line and the save and copy actions. setPlan gives the chart the widget's locale,
 * its pixel ratio and the plan, and enables the buttons only when the series hold instalments.
 * Picture, Copy and Save each draw from the kept plan through ChartImage or WriteChartFile, not
 * from the canvas. The event filter watches the canvas and its viewport: mouse moves and leaving
 * go through RowAt to ShowRow, and keys go to StepRow, ShowMenu or Copy. hoverRow_ and hoverText_
 * keep what ShowRow last showed, and the plotAreaChanged link redraws it where the plot now is.
 */
#include "chart/plan_chart_view.h"

#include "chart/chart_picture.h"
#include "chart/plan_chart.h"
#include "qttext/text_style.h"
#include "widgets/context_menu_key.h"

#include <QApplication>
#include <QChartView>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QGraphicsLineItem>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPen>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace chart {

namespace {

// The formats the file dialog offers, in its order, and what each writes.
constexpr std::array<widgets::SaveFormat, 2> kPictureFormats = {{
    {"Immagini PNG (*.png)", "png"},
    {"Disegni SVG (*.svg)", "svg"},
}};
// Index for index beside kPictureFormats; ChooseChartFile passes both arrays together to
// AskForTarget.
constexpr std::array<PictureFormat, 2> kPictureFileFormats = {PictureFormat::Png,
                                                              PictureFormat::Svg};

// As long as the figures may be shown: a day.
constexpr int kFiguresShownMs = 24 * 60 * 60 * 1000;

} // namespace

// The chart and the marker are made without a parent: the chart is handed to the QChartView, and
// the marker to the view's scene by the addItem below.
PlanChartView::PlanChartView(widgets::DocumentService &documents, QWidget *parent)
    : QWidget(parent)
    , documents_(documents)
    , chooseFile_(ChooseChartFile)
    , chart_(new PlanChart)
    , canvas_(new QChartView(chart_, this))
    , marker_(new QGraphicsLineItem)
    , save_(new QPushButton(kSaveChartText, this))
    , copy_(new QPushButton(kCopyChartText, this)) {
    canvas_->setObjectName(QStringLiteral("PlanChartCanvas"));
    canvas_->setRenderHint(QPainter::Antialiasing);
    canvas_->setAccessibleName(kChartName);
    canvas_->setAccessibleDescription(kChartDescription);
    // Strong focus lets the arrow keys reach the canvas, and tracking on both the view and its
    // viewport sends moves with no button held, which hovering needs.
    canvas_->setFocusPolicy(Qt::StrongFocus);
    canvas_->setMouseTracking(true);
    canvas_->viewport()->setMouseTracking(true);
    // Filtered on both objects because mouse moves and leaving arrive at the viewport, while keys,
    // shows and resizes arrive at the canvas.
    canvas_->installEventFilter(this);
    canvas_->viewport()->installEventFilter(this);

    marker_->setPen(QPen(QColor(0x55, 0x55, 0x55), 1, Qt::DashLine));
    // Z value 100 keeps the line above the chart's series; it stays hidden until a row is shown.
    marker_->setZValue(100);
    marker_->hide();
    canvas_->scene()->addItem(marker_);

    save_->setObjectName(QStringLiteral("SaveChart"));
    copy_->setObjectName(QStringLiteral("CopyChart"));
    connect(save_, &QPushButton::clicked, this, &PlanChartView::Save);
    connect(copy_, &QPushButton::clicked, this, &PlanChartView::Copy);
    // The marker follows its instalment when the plot moves (a resize).
    connect(chart_, &QChart::plotAreaChanged, this, [this] {
        // With no mouse point, ShowRow recomputes the line's x from PositionOf and anchors the
        // tooltip at the plot's vertical centre.
        if (hoverRow_) {
            ShowRow(hoverRow_, nullptr);
        }
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(copy_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(canvas_, 1);
    layout->addLayout(buttons);
    // Starts empty: buttons off, no marker, no tooltip.
    setPlan(nullptr);
}

PlanChartView::~PlanChartView() = default;

loan::TextStyle PlanChartView::Style() const {
    return qttext::TextStyleOf(locale());
}

void PlanChartView::setPlan(std::shared_ptr<const loan::Plan> plan) {
    // The shown row is cleared before the plan changes, since its index belongs to the old plan
    // and may not exist in the new one.
    ShowRow(std::nullopt, nullptr);
    plan_ = std::move(plan);
    // Locale and pixel ratio are set before SetPlan, so the plan's texts and its first reduction
    // already use them.
    chart_->setLocale(locale());
    chart_->SetPixelRatio(devicePixelRatioF());
    chart_->SetPlan(plan_.get(), Style());
    // A null plan or one without figures leaves no instalment in the series, and both buttons off.
    const bool drawn = !chart_->Series().instalment.empty();
    save_->setEnabled(drawn);
    copy_->setEnabled(drawn);
}

QImage PlanChartView::Picture() const {
    if (plan_ == nullptr || chart_->Series().instalment.empty()) {
        return {};
    }
    return ChartImage(*plan_, Style());
}

void PlanChartView::Copy() const {
    const QImage picture = Picture();
    if (!picture.isNull()) {
        // An empty picture copies nothing; otherwise the MIME data passes to the document service
        // as a unique_ptr.
        auto content = std::make_unique<QMimeData>();
        content->setImageData(picture);
        documents_.Copy(std::move(content));
    }
}

void PlanChartView::Save() {
    if (plan_ == nullptr || chart_->Series().instalment.empty()) {
        return;
    }
    const std::optional<ChartTarget> target =
        chooseFile_(window(), documents_.Folder().Proposal(*plan_, kPictureFormats[0].suffix));
    if (!target) {
        return;
    }
    // Remembered before the write, so a failed write keeps the path too.
    documents_.Remember(target->path);
    // The wait cursor is restored before any warning, so the message box does not show it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string error = WriteChartFile(QFile::encodeName(target->path).toStdString(),
                                             target->format, *plan_, Style());
    QApplication::restoreOverrideCursor();
    if (!error.empty()) {
        documents_.WarnNotWritten(QStringLiteral("Il grafico"), target->path, error,
                                  kChartNotSavedTitle);
    }
}

// A null mouse means the row came from the keys or a moved plot. Points go from the chart to the
// scene, from the scene to viewport coordinates, then to global ones for the tooltip.
void PlanChartView::ShowRow(std::optional<std::size_t> row, const QPoint *mouse) {
    hoverRow_ = row;
    if (!row) {
        hoverText_.clear();
        marker_->hide();
        QToolTip::hideText();
        return;
    }
    hoverText_ = chart_->FiguresOf(*row);
    const QRectF plot = chart_->plotArea();
    // PositionOf is in the chart's coordinates; the marker lives in the scene, so its x is mapped
    // there.
    const double x = chart_->mapToScene(chart_->PositionOf(*row)).x();
    marker_->setLine(x, chart_->mapToScene(plot.topLeft()).y(), x,
                     chart_->mapToScene(plot.bottomLeft()).y());
    marker_->show();
    const QPoint at =
        mouse != nullptr ? *mouse
                         : canvas_->mapFromScene(QPointF(x, chart_->mapToScene(plot.center()).y()));
    // The figures stay while the pointer rests on the instalment, not for a tooltip's
    // few seconds.
    QToolTip::showText(canvas_->viewport()->mapToGlobal(at), hoverText_, canvas_->viewport(), {},
                       kFiguresShownMs);
}

void PlanChartView::StepRow(int key) {
    const std::vector<std::size_t> &rows = chart_->Series().instalmentRows;
    if (rows.empty()) {
        return;
    }
    // rows.end() when no row is shown or the shown row is not among the reduced series' rows.
    const auto current = hoverRow_ ? std::find(rows.begin(), rows.end(), *hoverRow_) : rows.end();
    std::size_t index = 0;
    switch (key) {
    case Qt::Key_Home:
        index = 0;
        break;
    case Qt::Key_End:
        index = rows.size() - 1;
        break;
    // With rows {0, 3, 6} and row 3 shown at index 1, Left gives index 0 and Right index 2; at
    // index 0, Left stays at 0 because max clamps -1. With none shown, Left starts at the last row
    // and Right at the first.
    case Qt::Key_Left:
        index =
            current == rows.end()
                ? rows.size() - 1
                : static_cast<std::size_t>(std::max<std::ptrdiff_t>(current - rows.begin() - 1, 0));
        break;
    default: // Qt::Key_Right
        index =
            current == rows.end()
                ? 0
                : std::min(static_cast<std::size_t>(current - rows.begin()) + 1, rows.size() - 1);
        break;
    }
    ShowRow(rows[index], nullptr);
}

void PlanChartView::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Widget font against application font: 12 pt against 10 pt scales every chart text by
        // 1.2.
        chart_->ScaleTexts(font().pointSizeF() / QApplication::font().pointSizeF());
    }
}

bool PlanChartView::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseMove:
        if (watched == canvas_->viewport()) {
            const QPoint position = static_cast<QMouseEvent *>(event)->position().toPoint();
            // The viewport's point goes through the view to the scene and then into the chart's
            // own coordinates, which RowAt expects.
            const QPointF inChart = chart_->mapFromScene(canvas_->mapToScene(position));
            const std::optional<std::size_t> row = chart_->RowAt(inChart);
            // Only a change of row calls ShowRow, so motion within one instalment leaves the
            // tooltip where it is.
            if (row != hoverRow_) {
                ShowRow(row, &position);
            }
        }
        break;
    case QEvent::Leave:
        if (watched == canvas_->viewport()) {
            ShowRow(std::nullopt, nullptr);
        }
        break;
    case QEvent::ToolTip:
        // The view's own tooltips, which come once the pointer rests, are those of the
        // chart's items: none, which would hide the figures.
        if (watched == canvas_->viewport()) {
            return true;
        }
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        if (watched != canvas_) {
            break;
        }
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool menuKey = widgets::AsksForContextMenu(*key);
        // Only the four keys without modifiers count, so Shift+Left and the like pass on.
        const bool step = key->modifiers() == Qt::NoModifier &&
                          (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                           key->key() == Qt::Key_Home || key->key() == Qt::Key_End);
        if (!key->matches(QKeySequence::Copy) && !menuKey && !step) {
            break;
        }
        // Ours before any shortcut of the window.
        event->accept();
        // The ShortcutOverride only claims the key; acting on it too would run each action twice.
        if (event->type() == QEvent::KeyPress) {
            if (menuKey) {
                ShowMenu(canvas_->mapToGlobal(QPoint(0, 0)));
            } else if (step) {
                StepRow(key->key());
            } else {
                Copy();
            }
        }
        return true;
    }
    case QEvent::ContextMenu: {
        const auto *menu = static_cast<QContextMenuEvent *>(event);
        // A mouse-opened menu appears at the pointer, a keyboard one at the canvas's top-left
        // corner.
        ShowMenu(menu->reason() == QContextMenuEvent::Mouse ? menu->globalPos()
                                                            : canvas_->mapToGlobal(QPoint(0, 0)));
        return true;
    }
    case QEvent::Show:
    case QEvent::Resize:
        if (watched == canvas_) {
            // The pixel ratio is read again on every show and resize, so the reduction follows the
            // screen the canvas is on.
            chart_->SetPixelRatio(canvas_->devicePixelRatioF());
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void PlanChartView::ShowMenu(const QPoint &globalPosition) {
    QMenu menu(canvas_);
    // The items take the buttons' enabled state, so an empty chart offers neither.
    menu.addAction(kSaveChartText, this, &PlanChartView::Save)->setEnabled(save_->isEnabled());
    QAction *copy = menu.addAction(kCopyChartText, this, &PlanChartView::Copy);
    copy->setShortcut(QKeySequence::Copy);
    // Ctrl+C shows beside the item; in the widget context it acts only while the menu has focus,
    // and on the canvas the event filter handles it.
    copy->setShortcutContext(Qt::WidgetShortcut);
    copy->setEnabled(copy_->isEnabled());
    menu.exec(globalPosition);
}

std::optional<ChartTarget> ChooseChartFile(QWidget *parent, const QString &proposed) {
    return widgets::AskForTarget<ChartTarget>(parent, kSaveChartTitle, proposed, kPictureFormats,
                                              kPictureFileFormats);
}

} // namespace chart
