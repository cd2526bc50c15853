/*
 * Prints the plan onto a RecordingSurface that has the printer surface's line height, and turns
 * each recorded text into the words and positions expected on paper. It then compares them word by
 * word with the words pdftotext found in the PDF. Cell positions become points through
 * PaperMeasures: the printable area's origin, 6 points per cell column, 12 per recorded y unit,
 * and the font advance of the text before the word. The first difference found is returned as a
 * message, and an empty string means the PDF matches.
 */
#include "plan_on_paper.h"

#include "recording_surface.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Formats a word for failure messages: a one-based page, the top-left corner to two decimals, and
// the quoted text. For example, page index 0 at (72, 90.5) "Rata" gives page 1 (72.00, 90.50)
// "Rata".
QString PdfOutputOf(const PdfWord &word) {
    return QStringLiteral("page %1 (%2, %3) \"%4\"")
        .arg(word.page + 1)
        .arg(word.xMin, 0, 'f', 2)
        .arg(word.yMin, 0, 'f', 2)
        .arg(word.text);
}

} // namespace

QString CompareWithRecording(const PdfWords &pdf, const loan::Plan &plan,
                             std::string_view decimalSeparator, QPrinter &printer) {
    const print::PrinterSurface paper(printer, print::PlanFont());
    // The recording surface advances its y by the printer surface's own line height, so the
    // recorded positions step as the paper's do.
    RecordingSurface recording(paper.LineHeight());
    if (!print::PrintPlan(recording, plan, print::PrintStyle{{std::string(decimalSeparator)}}))
        return QStringLiteral("the plan did not print on the recording surface");
    // Pages are compared before words, so a different page break is reported as a page count.
    if (pdf.pages.size() != recording.pageCount())
        return QStringLiteral("%1 pages, expected %2")
            .arg(pdf.pages.size())
            .arg(recording.pageCount());

    const PaperMeasures paperMeasures(printer);
    // \S+ splits each text at runs of whitespace, so leading and inner blanks yield no words and
    // only shift the words after them.
    static const QRegularExpression word(QStringLiteral("\\S+"));
    QList<PdfWord> expected;
    for (const RecordingSurface::Placed &placed : recording.texts) {
        for (const QRegularExpressionMatch &m : word.globalMatch(placed.text)) {
            // For example, a text at cell x 10 whose word follows two blanks lies at origin.x + 60
            // + the advance of those two blanks. Its y is origin.y + the recorded y × 12.
            const double x = paperMeasures.origin.x() + placed.x * 6 +
                             paperMeasures.advance(placed.text.left(m.capturedStart()));
            const double y = paperMeasures.origin.y() + placed.y * 12;
            // Expected words have no right or bottom edge, because only the left and top edges are
            // compared.
            expected.append({placed.page, x, y, 0, 0, m.captured()});
        }
    }
    QList<PdfWord> actual = pdf.words;
    // Both lists are sorted by InReadingOrder so that index i pairs up the same word on each side.
    std::sort(expected.begin(), expected.end(), InReadingOrder);
    std::sort(actual.begin(), actual.end(), InReadingOrder);
    if (actual.size() != expected.size())
        return QStringLiteral("%1 words, expected %2").arg(actual.size()).arg(expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        const PdfWord &a = actual[i];
        const PdfWord &e = expected[i];
        // Edges may differ by up to half a point. The page and the text must match exactly.
        if (a.page != e.page || a.text != e.text || std::abs(a.xMin - e.xMin) > 0.5 ||
            std::abs(a.yMin - e.yMin) > 0.5)
            return QStringLiteral("found %1, expected %2").arg(PdfOutputOf(a), PdfOutputOf(e));
        // Words of one line are sorted together; all of them share the first one's y.
        if (i > 0 && e.page == expected[i - 1].page && e.yMin == expected[i - 1].yMin &&
            a.yMin != actual[i - 1].yMin)
            return QStringLiteral("%1 is not on the y of %2")
                .arg(PdfOutputOf(a), PdfOutputOf(actual[i - 1]));
    }
    // An empty string means every page count, word and position matched.
    return {};
}
