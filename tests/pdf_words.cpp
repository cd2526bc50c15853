/*
 * Runs the pdftotext tool with -bbox and parses the XHTML it writes to standard output. The result
 * holds each page's size and each word's box, text and page index. A word's page index comes from
 * the page elements read before it. InReadingOrder sorts words by page, then top edge, then left
 * edge. WordsByPage sorts a copy of the words that way and groups their texts into one list per
 * page. A failed or timed-out run, or unparsable output, sets the error text.
 */
#include "pdf_words.h"

#include <QProcess>
#include <QXmlStreamReader>

#include <algorithm>
#include <tuple>

PdfWords ReadPdfWords(const QString &pdfPath) {
    PdfWords result;
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    // Waits at most 60 seconds. A timeout, a crash and a nonzero exit code all count as failure.
    // The kill and the 5-second wait end a process that may still be running before its error text
    // is read.
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitStatus() != QProcess::NormalExit ||
        pdftotext.exitCode() != 0) {
        pdftotext.kill();
        pdftotext.waitForFinished(5000);
        result.error = QStringLiteral("pdftotext failed on %1: %2 %3")
                           .arg(pdfPath, pdftotext.errorString(),
                                QString::fromLocal8Bit(pdftotext.readAllStandardError()));
        return result;
    }

    QXmlStreamReader xml(pdftotext.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == u"page") {
            result.pages.append(QSizeF(a.value(QStringLiteral("width")).toDouble(),
                                       a.value(QStringLiteral("height")).toDouble()));
        } else if (xml.name() == u"word") {
            // The page index is that of the most recent page element. A word therefore belongs to
            // whichever page precedes it in the output.
            PdfWord word{static_cast<int>(result.pages.size()) - 1,
                         a.value(QStringLiteral("xMin")).toDouble(),
                         a.value(QStringLiteral("yMin")).toDouble(),
                         a.value(QStringLiteral("xMax")).toDouble(),
                         a.value(QStringLiteral("yMax")).toDouble(),
                         {}};
            // The attributes were copied above because readElementText moves the reader on to the
            // word's end element.
            word.text = xml.readElementText();
            result.words.append(word);
        }
    }
    // A parse error also ends the loop through atEnd. The pages and words read before it stay in
    // the result, next to the error.
    if (xml.hasError())
        result.error = QStringLiteral("unreadable pdftotext output: ") + xml.errorString();
    return result;
}

bool InReadingOrder(const PdfWord &a, const PdfWord &b) {
    // std::tie compares the fields in order, with the right and bottom edges and the text left
    // out. For example, (page 0, y 100, x 50) sorts before (0, 100, 80), which sorts before (1,
    // 10, 10).
    return std::tie(a.page, a.yMin, a.xMin) < std::tie(b.page, b.yMin, b.xMin);
}

QList<QStringList> WordsByPage(const PdfWords &pdf) {
    QList<PdfWord> words = pdf.words;
    // Sorts a copy, so the caller's words keep the order pdftotext gave them.
    std::sort(words.begin(), words.end(), InReadingOrder);
    // Makes one list per page element, so a page without words gives an empty list.
    QList<QStringList> pages(pdf.pages.size());
    for (const PdfWord &word : words)
        pages[word.page] << word.text;
    return pages;
}
