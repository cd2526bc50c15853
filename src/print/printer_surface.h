// The cell surface on a real printer, drawn with QPainter.
//
// Pages are kept in memory until EndDoc and only then painted on the printer, so a
// plan that fails half-way (a grid row missing) never reaches the printing system:
// the print engines on this platform cannot take back a job once it was begun.
#pragma once

#include "print/print_surface.h"

#include <QFont>
#include <QPainter>
#include <QString>

#include <vector>

class QPrinter;

namespace print {

// The font of the printed plan: 10 points, not bold, in a face as wide as the one the
// column header was spaced for, so that its words stand over their amount columns.
QFont PlanFont();

class PrinterSurface final : public PrintSurface {
public:
    PrinterSurface(QPrinter &printer, const QFont &font);

    void SetX(double x) override { m_x = x; }
    void SetY(double y) override { m_y = y; }
    double Y() const override { return m_y; }

    bool PrintText(const QString &text) override;
    bool EmptyLine() override;
    bool NewPage() override;
    bool EndDoc() override;
    void Abort() override;

    // The height of one line of the font, in cells.
    double LineHeight() const { return m_lineHeight; }

private:
    struct PlacedText {
        double x;
        double y;
        QString text;
    };

    QPrinter &m_printer;
    QFont m_font;
    double m_lineHeight;
    double m_x = 0;
    double m_y = 0;
    std::vector<std::vector<PlacedText>> m_pages{1};
    QPainter m_painter;
};

} // namespace print
