// The printed plan page by page, for a print preview: laid out once on pages of a given
// layout, exactly as it prints, and each page painted only when it is shown. The pages
// are kept as their texts and places, not as pictures, so that even the largest plan
// (547 pages) lays out in a moment and takes little memory.
#pragma once

#include "calc/plan.h"
#include "print/plan_print.h"
#include "print/printer_surface.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPdfWriter>

#include <string_view>

class QPainter;
class QRectF;

namespace print {

class PlanPages {
public:
    PlanPages(const QPageLayout &layout, const loan::Plan &plan, const PrintStyle &style);

    PlanPages(const PlanPages &) = delete;
    PlanPages &operator=(const PlanPages &) = delete;

    int PageCount() const { return m_surface.PageCount(); }
    const QPageLayout &Layout() const { return m_layout; }

    // Paints one page (counted from 0) as it prints, on `sheet`: where the whole sheet of
    // paper lies in the painter's coordinates. The paper itself is the caller's to draw.
    void PaintPage(QPainter &painter, int page, const QRectF &sheet);

private:
    QPageLayout m_layout;
    QBuffer m_nowhere;   // the writer below only measures: nothing is ever written
    QPdfWriter m_writer; // the paper and resolution the plan is laid out for
    PrinterSurface m_surface;
};

} // namespace print
