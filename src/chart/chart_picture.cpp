/*
 * Draws the plan's chart through a throwaway graphics scene holding a PlanChart, and builds every
 * other output on that one painting routine. PaintPlanChart measures the device pixels the target
 * covers, lays the chart out at the size a 96-dpi screen would give them, and renders the scene
 * scaled into the target. ChartImage and the SVG branch of ChartPicture each open a painter on
 * their own device and call it; WriteChartFile hands the bytes to a CarefulFile and reports
 * success only when Commit does.
 */
#include "chart/chart_picture.h"

#include "chart/plan_chart.h"
#include "filewrite/careful_file.h"
#include "qttext/text_style.h"

#include <QBuffer>
#include <QGraphicsScene>
#include <QLocale>
#include <QPaintDevice>
#include <QPainter>
#include <QSvgGenerator>

#include <cmath>
#include <string_view>

namespace chart {

namespace {

// The resolution the chart is laid out at, as on a common screen.
constexpr double kLayoutDpi = 96;

} // namespace

void PaintPlanChart(QPainter &painter, const QRectF &target, const loan::Plan &plan,
                    const loan::TextStyle &style) {
    if (target.isEmpty()) {
        return;
    }
    // Device pixels the target covers, and the size a 96-dpi screen would give it.
    const QTransform transform = painter.deviceTransform();
    // The length of the transform's first row is the x scale, whatever rotation it holds: a
    // painter scaled by 2 maps a 600-wide target to 1200 device pixels.
    const double deviceWidth = std::hypot(transform.m11(), transform.m12()) * target.width();
    const double deviceHeight = std::hypot(transform.m21(), transform.m22()) * target.height();
    const QPaintDevice *device = painter.device();
    const double dpiX =
        device != nullptr && device->logicalDpiX() > 0 ? device->logicalDpiX() : kLayoutDpi;
    const double dpiY =
        device != nullptr && device->logicalDpiY() > 0 ? device->logicalDpiY() : kLayoutDpi;
    // On a 300-dpi device a target 1200 dots wide is laid out 384 wide (1200 × 96 / 300), so texts
    // sized for a screen keep their size on paper.
    const QSizeF layout(deviceWidth * kLayoutDpi / dpiX, deviceHeight * kLayoutDpi / dpiY);

    QGraphicsScene scene;
    auto *chart = new PlanChart;
    scene.addItem(chart);
    // Device pixels per layout pixel, 3.125 at 300 dpi, so the series are thinned to the columns
    // the device shows rather than the layout's.
    chart->SetPixelRatio(dpiX / kLayoutDpi);
    // The geometry comes before the plan: SetPlan lays the chart out at once only when it already
    // has a size.
    chart->setGeometry(QRectF(QPointF(0, 0), layout));
    chart->SetPlan(&plan, style);
    scene.setSceneRect(QRectF(QPointF(0, 0), layout));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, target, scene.sceneRect(), Qt::IgnoreAspectRatio);
    painter.restore();
}

void PaintPlanChart(QPainter &painter, const QRectF &target, const loan::Plan &plan) {
    PaintPlanChart(painter, target, plan, qttext::TextStyleOf(QLocale()));
}

std::optional<PictureFormat> PictureFormatOf(const QString &path) {
    if (path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        return PictureFormat::Png;
    }
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        return PictureFormat::Svg;
    }
    return std::nullopt;
}

QImage ChartImage(const loan::Plan &plan, const loan::TextStyle &style, QSize size) {
    // RGB32 has no alpha, so the white fill leaves the image opaque under the chart.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPlanChart(painter, QRectF(QPointF(0, 0), size), plan, style);
    return image;
}

QByteArray ChartPicture(const loan::Plan &plan, PictureFormat format, const loan::TextStyle &style,
                        QSize size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (format == PictureFormat::Png) {
        ChartImage(plan, style, size).save(&buffer, "PNG");
        return bytes;
    }
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setResolution(static_cast<int>(kLayoutDpi));
    svg.setTitle(kChartName);
    svg.setDescription(kChartDescription);
    QPainter painter(&svg);
    PaintPlanChart(painter, QRectF(QPointF(0, 0), size), plan, style);
    painter.end();
    return bytes;
}

std::string WriteChartFile(const std::string &path, PictureFormat format, const loan::Plan &plan,
                           const loan::TextStyle &style) {
    filewrite::CarefulFile file(path);
    if (file.Error() != 0) {
        return filewrite::SystemMessage(file.Error());
    }
    const QByteArray bytes = ChartPicture(plan, format, style);
    file.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return file.Commit() ? std::string() : filewrite::SystemMessage(file.Error());
}

} // namespace chart
