// The words of a PDF file with their boxes, as `pdftotext -bbox` finds them: what a
// reader of the printed plan sees, and where.
#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

struct PdfWord {
    int page; // from 0
    double xMin;
    double yMin;
    double xMax;
    double yMax;
    QString text;
};

struct PdfWords {
    QList<QSizeF> pages; // page sizes in points
    QList<PdfWord> words;
    QString error; // empty when the file was read
};

PdfWords ReadPdfWords(const QString &pdfPath);

// Page by page, top down, and left to right along a line.
bool InReadingOrder(const PdfWord &a, const PdfWord &b);

// The words of each page, in reading order.
QList<QStringList> WordsByPage(const PdfWords &pdf);
