/*
 * Lays a table out for a paged paint device such as a printer or PDF writer. PaintComparison wraps
 * a ComparisonModel's texts and own-plan flags in a PagedTable. PaintTablePages first measures
 * every text once, to fix one width for the header column and one shared width for all other
 * columns. It then splits the table into blocks of columns and rows that fit a page, and paints
 * them column block by column block, each running through all its row blocks, with the title and
 * "Pagina n di m" heading every page. The progress function is asked after each page and can stop
 * the job.
 */
#include "comparison/comparison_pages.h"

#include "calc/plan_words.h"
#include "qttext/utf8_text.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <array>

namespace comparison {

namespace {

// The printed table's font, in points, and the room around a text in its cell, in
// line heights.
constexpr double kPointSize = 9;
constexpr double kCellPadding = 0.3;

} // namespace

// The value's name comes from ValueTitle, so an Italian plan's first instalment is named as such;
// the amount is inserted as the request's own string, not reformatted.
QString PrintTitle(const loan::PlanRequest &request, loan::ComparedValue value) {
    return QStringLiteral("Confronto per tasso e durata: %1. %2 Euro, rate %3 %4.")
        .arg(ValueTitle(request, value), QString::fromStdString(request.amount),
             qttext::FromUtf8(loan::WordsOf(request.frequency).plural),
             qttext::FromUtf8(loan::WordsOf(request.timing).name));
}

print::PrintOutcome PaintComparison(QPagedPaintDevice &device, const ComparisonModel &model,
                                    const QString &title, const print::PageProgress &progress) {
    // The lambdas capture the model by reference; this holds because the table is used only inside
    // PaintTablePages, while `model` is alive.
    PagedTable table;
    table.rows = model.rowCount();
    table.columns = model.columnCount();
    table.corner = QString::fromUtf8(loan::kRatesTitle.data());
    table.rowHeader = [&model](int r) { return model.RateHeader(r); };
    table.columnHeader = [&model](int c) { return model.YearsHeader(c); };
    table.cell = [&model](int r, int c) { return model.CellText(r, c); };
    table.ownRow = [&model](int r) {
        // A rate header is bold when its vertical header reports kCurrentPlanRole, the same flag
        // the on-screen view uses for its bold headers.
        return model.headerData(r, Qt::Vertical, ComparisonModel::kCurrentPlanRole).toBool();
    };
    table.ownCell = [&model](int r, int c) {
        return model.data(model.index(r, c), ComparisonModel::kCurrentPlanRole).toBool();
    };
    return PaintTablePages(device, table, title, progress);
}

print::PrintOutcome PaintTablePages(QPagedPaintDevice &device, const PagedTable &table,
                                    const QString &title, const print::PageProgress &progress) {
    QPainter painter;
    if (!painter.begin(&device)) {
        return print::PrintOutcome::Failed;
    }
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(kPointSize);
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(font);
    // Metrics are taken for the device, so widths and heights are in the device's own units and
    // resolution rather than the screen's.
    const QFontMetricsF metrics(font, &device);
    const QFontMetricsF boldMetrics(bold, &device);
    const double line = metrics.height();
    const double padding = kCellPadding * line;
    // With a line height of 20 units, the padding is 6 and a row is 20 + 12 = 32 high.
    const double rowHeight = line + 2 * padding;

    // Widths: the header column as its widest header, every other column as the widest
    // text of the table, so that all blocks look alike.
    const int rows = table.rows;
    const int columns = table.columns;
    // Every text is measured in bold, even those printed regular, since the own row and cell are
    // drawn bold; measuring the wider face keeps each text inside its box either way.
    double rateWidth = boldMetrics.horizontalAdvance(table.corner);
    for (int r = 0; r < rows; ++r) {
        rateWidth = std::max(rateWidth, boldMetrics.horizontalAdvance(table.rowHeader(r)));
    }
    double cellWidth = 0;
    for (int c = 0; c < columns; ++c) {
        cellWidth = std::max(cellWidth, boldMetrics.horizontalAdvance(table.columnHeader(c)));
        for (int r = 0; r < rows; ++r) {
            cellWidth = std::max(cellWidth, boldMetrics.horizontalAdvance(table.cell(r, c)));
        }
    }
    // Padding is added on both sides after the widest text is found, so it counts once per column,
    // not per text.
    rateWidth += 2 * padding;
    cellWidth += 2 * padding;

    const QRectF page = QRectF(QPointF(0, 0), QSizeF(painter.viewport().size()));
    const double tableTop = 2 * line;
    // At least one column and one row per page, even when a single one does not fit, so every
    // block still advances; a page 500 wide with a header column of 60 and cells of 80 holds (500
    // - 60) / 80 = 5 columns.
    const int columnsPerPage =
        std::max(1, static_cast<int>((page.width() - rateWidth) / cellWidth));
    const int rowsPerPage =
        std::max(1, static_cast<int>((page.height() - tableTop - rowHeight) / rowHeight));
    // Ceiling division: 12 columns at 5 per page give (12 + 4) / 5 = 3 blocks. The max keeps one
    // page for an empty table, which then prints only the title and the corner header.
    const int columnBlocks = std::max(1, (columns + columnsPerPage - 1) / columnsPerPage);
    const int rowBlocks = std::max(1, (rows + rowsPerPage - 1) / rowsPerPage);
    // The total is known before painting starts, so each page can show "Pagina n di m".
    const int pages = columnBlocks * rowBlocks;

    // Padding is taken off left and right only; vertical centring stands in for padding at top and
    // bottom.
    const auto cellText = [&](const QRectF &box, const QString &text, bool strong, int align) {
        painter.setFont(strong ? bold : font);
        painter.drawText(box.adjusted(padding, 0, -padding, 0), align | Qt::AlignVCenter, text);
    };
    int pageNumber = 0;
    for (int cb = 0; cb < columnBlocks; ++cb) {
        const int firstColumn = cb * columnsPerPage;
        const int lastColumn = std::min(columns, firstColumn + columnsPerPage);
        for (int rb = 0; rb < rowBlocks; ++rb) {
            const int firstRow = rb * rowsPerPage;
            const int lastRow = std::min(rows, firstRow + rowsPerPage);
            // The device already stands on its first page when painting begins, so a new page is
            // started only before the second and later ones.
            if (pageNumber > 0) {
                device.newPage();
            }
            ++pageNumber;
            painter.setFont(bold);
            painter.drawText(QRectF(0, 0, page.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                             title);
            painter.setFont(font);
            painter.drawText(QRectF(0, 0, page.width(), line), Qt::AlignRight | Qt::AlignVCenter,
                             QStringLiteral("Pagina %1 di %2").arg(pageNumber).arg(pages));

            // The rule under the header row spans only the columns of this block.
            const double width = rateWidth + (lastColumn - firstColumn) * cellWidth;
            double y = tableTop;
            cellText(QRectF(0, y, rateWidth, rowHeight), table.corner, true, Qt::AlignRight);
            for (int c = firstColumn; c < lastColumn; ++c) {
                const QRectF box(rateWidth + (c - firstColumn) * cellWidth, y, cellWidth,
                                 rowHeight);
                cellText(box, table.columnHeader(c), true, Qt::AlignRight);
            }
            y += rowHeight;
            painter.drawLine(QPointF(0, y), QPointF(width, y));
            for (int r = firstRow; r < lastRow; ++r) {
                // An unset ownRow or ownCell function counts as false, so a table without an own
                // plan prints with nothing bold.
                const bool ownRow = table.ownRow && table.ownRow(r);
                cellText(QRectF(0, y, rateWidth, rowHeight), table.rowHeader(r), ownRow,
                         Qt::AlignRight);
                for (int c = firstColumn; c < lastColumn; ++c) {
                    const QRectF box(rateWidth + (c - firstColumn) * cellWidth, y, cellWidth,
                                     rowHeight);
                    const bool own = table.ownCell && table.ownCell(r, c);
                    if (own) {
                        painter.fillRect(box, QColor(220, 220, 220));
                        painter.drawRect(box);
                    }
                    cellText(box, table.cell(r, c), own, Qt::AlignRight);
                }
                y += rowHeight;
            }
            // The vertical rule after the header column runs from the top of the header row to the
            // bottom of the block's last row.
            painter.drawLine(QPointF(rateWidth, tableTop), QPointF(rateWidth, y));
            // Progress is reported after a page is fully painted. A false answer aborts a
            // printer's job, while any other device is just ended, and Cancelled is returned.
            if (progress && !progress(pageNumber, pages)) {
                if (auto *printer = dynamic_cast<QPrinter *>(&device)) {
                    printer->abort();
                }
                painter.end();
                return print::PrintOutcome::Cancelled;
            }
        }
    }
    painter.end();
    return print::PrintOutcome::Printed;
}

} // namespace comparison
