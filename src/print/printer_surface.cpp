#include "print/printer_surface.h"

#include <QFontMetricsF>
#include <QPointF>
#include <QPrinter>
#include <QStringList>

namespace print {

namespace {

constexpr double kCellsPerInchAcross = 12;
constexpr double kCellsPerInchDown = 6;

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

PrinterSurface::PrinterSurface(QPrinter &printer, const QFont &font)
    : m_printer(printer)
    , m_font(font)
    , m_lineHeight(QFontMetricsF(font, &printer).lineSpacing() * kCellsPerInchDown /
                   printer.logicalDpiY()) {}

bool PrinterSurface::PrintText(const QString &text) {
    m_pages.back().push_back({m_x, m_y, text});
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

bool PrinterSurface::EndDoc() {
    if (!m_painter.begin(&m_printer))
        return false;
    m_painter.setFont(m_font);
    const double cellWidth = m_printer.logicalDpiX() / kCellsPerInchAcross;
    const double cellHeight = m_printer.logicalDpiY() / kCellsPerInchDown;
    // QPainter places a text by its baseline; the surface by its top.
    const double ascent = QFontMetricsF(m_painter.font(), &m_printer).ascent();
    for (std::size_t page = 0; page < m_pages.size(); ++page) {
        if (page > 0 && !m_printer.newPage())
            return false;
        for (const PlacedText &placed : m_pages[page]) {
            m_painter.drawText(QPointF(placed.x * cellWidth, placed.y * cellHeight + ascent),
                               placed.text);
        }
    }
    m_pages.assign(1, {});
    return m_painter.end();
}

void PrinterSurface::Abort() {
    m_pages.assign(1, {});
    if (m_painter.isActive()) {
        m_printer.abort();
        m_painter.end();
    }
}

} // namespace print
