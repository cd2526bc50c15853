// The plan's chart as a picture: painted on any painter (a page of the printed plan, an
// image, an SVG drawing), as PNG or SVG bytes, and written to a file the careful way
// (filewrite/careful_file.h). All need a QApplication (Qt Charts draws with widgets'
// styles).
#pragma once

#include "calc/plan.h"
#include "calc/plan_texts.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>
#include <string>

class QPainter;

namespace chart {

// The size of a picture written to a file or copied: the chart as a window of this size
// on a screen of 96 dpi shows it.
inline constexpr QSize kPictureSize(1200, 750);

// Paints the plan's chart into `target` (in the painter's coordinates). It is laid out
// as on a screen of 96 dpi with the target's size, then scaled to the device, so that
// its texts keep their size on paper; its series keep what the device's pixels can
// show. Texts in the regional `style` (and QLocale()'s numbers on the axes).
void PaintPlanChart(QPainter &painter, const QRectF &target, const loan::Plan &plan,
                    const loan::TextStyle &style);
// The same with the regional settings of the default QLocale.
void PaintPlanChart(QPainter &painter, const QRectF &target, const loan::Plan &plan);

enum class PictureFormat { Png, Svg };

// The format a file name's suffix asks for: ".png" or ".svg", in any case.
std::optional<PictureFormat> PictureFormatOf(const QString &path);

// The chart as an image `size` pixels large, opaque.
QImage ChartImage(const loan::Plan &plan, const loan::TextStyle &style, QSize size = kPictureSize);

// The chart as the bytes of a PNG or an SVG file.
QByteArray ChartPicture(const loan::Plan &plan, PictureFormat format, const loan::TextStyle &style,
                        QSize size = kPictureSize);

// Writes the chart to `path` (a name in the system's encoding); empty, or why not in the
// user's language.
std::string WriteChartFile(const std::string &path, PictureFormat format, const loan::Plan &plan,
                           const loan::TextStyle &style);

} // namespace chart
