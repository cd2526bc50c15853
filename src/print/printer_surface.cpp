#include "print/printer_surface.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPointF>
#include <QPrinter>
#include <QStringList>

#include <algorithm>

namespace print {

namespace {

constexpr double kCellsPerInchAcross = 12;
constexpr double kCellsPerInchDown = 6;

// Texts made of these only (numbers and amounts) are measured a character at a time:
// their faces have no kerning between them.
bool IsFigureText(const QString &text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.isDigit() || c == u'.' || c == u',' || c == u'-' || c == u'+' || c == u' ';
    });
}

} // namespace

QFont PlanFont() {
    QFont font;
    font.setFamilies(
        {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(10);
    font.setBold(false);
    return font;
}

PrinterSurface::PrinterSurface(QPagedPaintDevice &device, const QFont &font)
    : m_device(device)
    , m_font(font)
    , m_metrics(font, &device)
    , m_rawFont(QRawFont::fromFont(QFont(font, &device)))
    , m_lineHeight(m_metrics.lineSpacing() * kCellsPerInchDown / device.logicalDpiY())
    , m_cellWidth(device.logicalDpiX() / kCellsPerInchAcross)
    , m_cellHeight(device.logicalDpiY() / kCellsPerInchDown) {}

const PrinterSurface::Figure &PrinterSurface::FigureOf(QChar c) {
    static const Figure kMissing{};
    if (c.unicode() >= m_figures.size())
        return kMissing;
    Figure &figure = m_figures[c.unicode()];
    if (figure.advance < 0) {
        const QList<quint32> glyphs = m_rawFont.glyphIndexesForString(QString(c));
        figure.glyph = glyphs.isEmpty() ? 0 : glyphs.first();
        figure.advance = m_metrics.horizontalAdvance(c);
    }
    return figure;
}

double PrinterSurface::RightEdge(const PlacedText &placed) {
    double advance = 0;
    if (IsFigureText(placed.text)) {
        for (QChar c : placed.text)
            advance += FigureOf(c).advance;
    } else {
        // The sentence and the header repeat on every page: each is measured once.
        auto known = m_textAdvances.constFind(placed.text);
        if (known == m_textAdvances.cend())
            known = m_textAdvances.insert(placed.text, m_metrics.horizontalAdvance(placed.text));
        advance = *known;
    }
    return placed.x + advance / m_cellWidth;
}

bool PrinterSurface::AddFigureGlyphs(const PlacedText &placed, double originX) {
    if (!m_rawFont.isValid() || !IsFigureText(placed.text))
        return false;
    const qsizetype first = m_glyphs.size();
    double x = placed.x * m_cellWidth - originX;
    for (QChar c : placed.text) {
        const Figure &figure = FigureOf(c);
        if (figure.glyph == 0) {
            m_glyphs.resize(first);
            m_positions.resize(first);
            return false;
        }
        m_glyphs.append(figure.glyph);
        m_positions.append(QPointF(x, 0));
        x += figure.advance;
    }
    return true;
}

// Numbers and amounts, nearly all of the plan, skip the text layout that a text of
// words needs: the figures of a line are drawn as one run of glyphs, which takes a
// third of the time. Gives the first text after the ones drawn.
std::size_t PrinterSurface::Draw(QPainter &painter, const std::vector<PlacedText> &page,
                                 std::size_t i, double baseline) {
    const PlacedText &placed = page[i];
    const QPointF origin(placed.x * m_cellWidth, placed.y * m_cellHeight + baseline);
    m_glyphs.clear();
    m_positions.clear();
    std::size_t next = i;
    while (next < page.size() && page[next].y == placed.y &&
           AddFigureGlyphs(page[next], origin.x()))
        ++next;
    if (next == i) {
        painter.drawText(origin, placed.text);
        return i + 1;
    }
    m_run.setGlyphIndexes(m_glyphs);
    m_run.setPositions(m_positions);
    painter.drawGlyphRun(origin, m_run);
    return next;
}

bool PrinterSurface::PrintText(const QString &text) {
    m_pages.back().push_back({m_x, m_y, text});
    m_widestLine = std::max(m_widestLine, RightEdge(m_pages.back().back()));
    m_tallestPage = std::max(m_tallestPage, m_y + m_lineHeight);
    return EmptyLine();
}

bool PrinterSurface::EmptyLine() {
    m_x = 0;
    m_y += m_lineHeight;
    return true;
}

bool PrinterSurface::NewPage() {
    m_pages.emplace_back();
    m_x = 0;
    m_y = 0;
    return true;
}

double PrinterSurface::FitScale() const {
    const QRectF area = m_device.pageLayout().paintRectPixels(m_device.logicalDpiX());
    double scale = 1;
    if (m_widestLine * m_cellWidth > area.width())
        scale = area.width() / (m_widestLine * m_cellWidth);
    if (m_tallestPage * m_cellHeight > area.height())
        scale = std::min(scale, area.height() / (m_tallestPage * m_cellHeight));
    return scale;
}

QFont PrinterSurface::FontFor(const QPaintDevice *device) const {
    QFont font = m_font;
    // A painter sizes a font in points by its own device's resolution.
    font.setPointSizeF(m_font.pointSizeF() * m_device.logicalDpiY() / device->logicalDpiY());
    return font;
}

bool PrinterSurface::DrawnPage(const PageDrawing &draw) {
    if (!NewPage())
        return false;
    m_drawings.emplace_back(m_pages.size() - 1, draw);
    return true;
}

void PrinterSurface::DrawPage(QPainter &painter, std::size_t pageIndex, double scale) {
    for (const auto &[index, draw] : m_drawings) {
        if (index == pageIndex && draw) {
            // The whole printable area, whatever the scale the texts are drawn at.
            const QRectF area = m_device.pageLayout().paintRectPixels(m_device.logicalDpiX());
            painter.save();
            draw(painter, QRectF(0, 0, area.width() / scale, area.height() / scale));
            painter.restore();
        }
    }
    const std::vector<PlacedText> &page = m_pages[pageIndex];
    // QPainter places a text by its baseline; the surface by its top.
    const double ascent = m_metrics.ascent();
    for (std::size_t i = 0; i < page.size();)
        i = Draw(painter, page, i, ascent);
}

bool PrinterSurface::Paint() {
    if (!m_painter.begin(&m_device))
        return false;
    m_painter.setFont(m_font);
    const double scale = FitScale(); // the same across and down
    m_painter.scale(scale, scale);
    m_run.setRawFont(m_rawFont);
    const int pageCount = static_cast<int>(m_pages.size());
    for (int page = 0; page < pageCount; ++page) {
        if (page > 0 && !m_device.newPage())
            return false;
        DrawPage(m_painter, static_cast<std::size_t>(page), scale);
        if (m_progress && !m_progress(page + 1, pageCount)) {
            m_cancelled = true;
            return false;
        }
    }
    return m_painter.end();
}

void PrinterSurface::PaintPage(QPainter &painter, int page) {
    if (page < 0 || page >= PageCount())
        return;
    painter.save();
    painter.setFont(FontFor(painter.device()));
    const double scale = FitScale();
    painter.scale(scale, scale);
    m_run.setRawFont(m_rawFont);
    DrawPage(painter, static_cast<std::size_t>(page), scale);
    painter.restore();
}

bool PrinterSurface::EndDoc() {
    m_cancelled = false;
    if (m_keepPages)
        return true;
    const bool painted = Paint();
    if (painted) {
        m_pages.assign(1, {});
        m_drawings.clear();
    }
    return painted;
}

void PrinterSurface::Abort() {
    m_pages.assign(1, {});
    m_drawings.clear();
    if (m_painter.isActive()) {
        // A printer drops what it was given; a PDF writer's device is thrown away by
        // whoever gave it.
        if (auto *printer = dynamic_cast<QPrinter *>(&m_device))
            printer->abort();
        m_painter.end();
    }
}

} // namespace print
