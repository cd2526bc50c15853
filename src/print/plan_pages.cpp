/*
 * Lays the plan out once on a PDF writer that only measures, with a surface that keeps the pages,
 * then paints any page on request into the caller's sheet. The writer gets its resolution and
 * layout before the surface reads them.
 */
#include "print/plan_pages.h"

#include "print/plan_print.h"

#include <QPainter>
#include <QRectF>

namespace print {

namespace {

// The writer set up for the layout; it only measures.
QPagedPaintDevice &ForLayout(QPdfWriter &writer, const QPageLayout &layout) {
    writer.setResolution(kDotsPerInch);
    writer.setPageLayout(layout);
    return writer;
}

} // namespace

PlanPages::PlanPages(const QPageLayout &layout, const loan::Plan &plan, const PrintStyle &style)
    : m_layout(layout)
    , m_writer(&m_nowhere)
    , m_surface(ForLayout(m_writer, layout), PlanFont()) {
    // Set before printing, so that EndDoc keeps the laid-out pages rather than painting and
    // clearing them.
    m_surface.KeepPages();
    PrintPlan(m_surface, plan, style);
}

void PlanPages::PaintPage(QPainter &painter, int page, const QRectF &sheet) {
    const QRectF paper = m_layout.fullRectPixels(kDotsPerInch);
    const QRectF printable = m_layout.paintRectPixels(kDotsPerInch);
    painter.save();
    painter.translate(sheet.topLeft());
    // Maps paper pixels at kDotsPerInch onto the sheet, the same way across and down.
    painter.scale(sheet.width() / paper.width(), sheet.height() / paper.height());
    painter.translate(printable.topLeft());
    m_surface.PaintPage(painter, page);
    painter.restore();
}

} // namespace print
