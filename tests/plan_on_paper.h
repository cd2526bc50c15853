// The printed plan as it stands on paper: where the texts of a plan must be found in
// the PDF that a printer made of it.
#pragma once

#include "calc/plan.h"
#include "pdf_words.h"
#include "print/plan_print.h"
#include "print/printer_surface.h"

#include <QFontMetricsF>
#include <QPointF>
#include <QPrinter>
#include <QString>

#include <string_view>

// How far a text is drawn from its cell and how wide a blank is, in points.
struct PaperMeasures {
    QPointF origin; // the printable area's top-left corner on the page
    double blank;
    QFontMetricsF metrics;
    double pointsPerPixel;

    explicit PaperMeasures(QPrinter &printer)
        : origin(printer.pageLayout().paintRectPoints().topLeft())
        , metrics(print::PlanFont(), &printer)
        , pointsPerPixel(72.0 / printer.logicalDpiX()) {
        blank = metrics.horizontalAdvance(u' ') * pointsPerPixel;
    }
    double advance(const QString &text) const {
        return metrics.horizontalAdvance(text) * pointsPerPixel;
    }
};

// Compares the words of the PDF with the texts the plan puts on a recording surface
// with the printer's own line height: every word must stand where the cells of its
// text say (a text's words after its leading blanks and inner runs of blanks), and
// the words of one line must share one y. Gives what differs, or nothing.
QString CompareWithRecording(const PdfWords &pdf, const loan::Plan &plan,
                             std::string_view decimalSeparator, QPrinter &printer);
