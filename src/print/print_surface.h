// A page printer addressed in character cells, the unit the printed plan is laid out
// in: x counts twelfths of an inch to the right, y sixths of an inch downwards, both
// from the top-left corner of the page's printable area.
//
// Printing a text puts the text's top-left corner at the current point and ends the
// line: x goes back to 0 and y grows by the height of one line of the font. The plan
// is written against this interface, so that it can be printed on paper
// (PrinterSurface) or recorded and inspected.
#pragma once

#include <functional>

class QPainter;
class QRectF;
class QString;

namespace print {

// Draws a page of the caller's (a chart, say) in `area`: the page's printable area in
// the painter's coordinates.
using PageDrawing = std::function<void(QPainter &painter, const QRectF &area)>;

class PrintSurface {
public:
    virtual ~PrintSurface() = default;

    virtual void SetX(double x) = 0;
    virtual void SetY(double y) = 0;
    virtual double Y() const = 0;

    // The tallest page the document can have: `lines` lines of the font below y = top.
    // Paper that cannot hold it draws every page smaller.
    virtual void ReservePage(double top, int lines) {
        static_cast<void>(top);
        static_cast<void>(lines);
    }

    // Each of these returns false when the printer refuses the step.
    virtual bool PrintText(const QString &text) = 0;
    virtual bool EmptyLine() = 0; // ends the line without printing
    virtual bool NewPage() = 0;   // the point goes back to the top-left corner
    virtual bool EndDoc() = 0;    // hands the finished document to the printing system
    // A new page that `draw` paints whole, with no texts; a surface that holds only texts
    // leaves it blank.
    virtual bool DrawnPage(const PageDrawing &draw) {
        static_cast<void>(draw);
        return NewPage();
    }

    // Throws away the unfinished document after a failed step.
    virtual void Abort() = 0;
};

} // namespace print
