// The cell surface on paper: a printer, a PDF writer or a print preview, drawn with
// QPainter.
//
// Pages are kept in memory until EndDoc and only then painted, so a plan that fails
// half-way (a grid row missing) never reaches the device. When the tallest page or the
// widest line would not fit the printable area, every page is drawn smaller by one
// factor across and down, so that nothing falls off the sheet.
//
// A preview keeps the pages instead (KeepPages) and paints each one only when it is
// shown (PaintPage), on a painter of its own.
#pragma once

#include "print/print_surface.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QString>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class QPagedPaintDevice;

namespace print {

// The printed plan is drawn at the resolution of a good printer, whatever it goes to.
inline constexpr int kDotsPerInch = 1200;

// The font of the printed plan: 10 points, not bold, in a face as wide as the one the
// column header was spaced for, so that its words stand over their amount columns.
QFont PlanFont();

// Told after every page painted, with the pages painted so far and their total; false
// stops the document.
using PageProgress = std::function<bool(int pagesDone, int pageCount)>;

class PrinterSurface final : public PrintSurface {
public:
    PrinterSurface(QPagedPaintDevice &device, const QFont &font);

    void SetX(double x) override { m_x = x; }
    void SetY(double y) override { m_y = y; }
    double Y() const override { return m_y; }

    void ReservePage(double top, int lines) override { m_tallestPage = top + lines * m_lineHeight; }
    bool PrintText(const QString &text) override;
    bool EmptyLine() override;
    bool NewPage() override;
    bool EndDoc() override;
    bool DrawnPage(const PageDrawing &draw) override;
    void Abort() override;

    void SetProgress(PageProgress progress) { m_progress = std::move(progress); }
    // EndDoc keeps the finished pages for PaintPage instead of painting them on the device.
    void KeepPages() { m_keepPages = true; }
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    // Paints a kept page (counted from 0) as the device would print it, on a painter whose
    // unit is the device's pixel and whose origin is the printable area's top-left corner.
    void PaintPage(QPainter &painter, int page);
    // True when the progress stopped the last document.
    bool Cancelled() const { return m_cancelled; }

    // The height of one line of the font, in cells.
    double LineHeight() const { return m_lineHeight; }
    // The factor the pages are drawn at (at most 1) so that all of them fit the
    // printable area.
    double FitScale() const;

private:
    struct PlacedText {
        double x;
        double y;
        QString text;
    };

    // How far right the text placed at x reaches, in cells.
    double RightEdge(const PlacedText &placed);
    bool Paint();
    // The plan's font for a painter on `device`, as large as it prints on m_device.
    QFont FontFor(const QPaintDevice *device) const;
    // Draws page `page` on a painter already scaled by `scale`.
    void DrawPage(QPainter &painter, std::size_t page, double scale);
    std::size_t Draw(QPainter &painter, const std::vector<PlacedText> &page, std::size_t i,
                     double baseline);
    // Adds the glyphs of a text of figures, laid out without shaping, to the run that
    // starts at originX; false when the text has other characters or the font lacks one.
    bool AddFigureGlyphs(const PlacedText &placed, double originX);

    // A figure's glyph in the plan's font and how far it advances, in device pixels.
    struct Figure {
        quint32 glyph = 0;
        double advance = -1; // not looked up yet
    };
    const Figure &FigureOf(QChar c);

    QPagedPaintDevice &m_device;
    QFont m_font;
    QFontMetricsF m_metrics;
    QRawFont m_rawFont;
    std::array<Figure, 128> m_figures{};
    QHash<QString, double> m_textAdvances; // device pixels
    QGlyphRun m_run;                       // the figures of one line
    QList<quint32> m_glyphs;
    QList<QPointF> m_positions;
    double m_lineHeight;
    double m_cellWidth;  // device pixels
    double m_cellHeight; // device pixels
    double m_x = 0;
    double m_y = 0;
    double m_tallestPage = 0; // cells
    double m_widestLine = 0;  // cells
    std::vector<std::vector<PlacedText>> m_pages{1};
    // The pages the caller draws, by page index.
    std::vector<std::pair<std::size_t, PageDrawing>> m_drawings;
    PageProgress m_progress;
    bool m_cancelled = false;
    bool m_keepPages = false;
    QPainter m_painter;
};

} // namespace print
