// A table on paper: a title line, then the table in blocks of as many rows and columns
// as a page holds, each block with its own header row and header column; the rows of a
// block of columns run over as many pages as they need before the next block of
// columns starts. The comparison over rates and durations prints its table so, its
// request's own cell bold on a grey ground; so does the comparison of scenarios. The
// plan's own printing is not involved.
#pragma once

#include "comparison/comparison_model.h"
#include "print/plan_print.h"

#include <QString>

#include <functional>

class QPagedPaintDevice;

namespace comparison {

// A table to print: its size without the headers, the title of the header column, the
// texts of the headers and cells, and which of them are the table's own (bold).
struct PagedTable {
    int rows = 0;
    int columns = 0;
    QString corner;
    std::function<QString(int row)> rowHeader;
    std::function<QString(int column)> columnHeader;
    std::function<QString(int row, int column)> cell;
    // Bold; an own cell is also on a grey ground. None: nothing stands out.
    std::function<bool(int row)> ownRow;
    std::function<bool(int row, int column)> ownCell;
};

// Paints the table on `device` (a printer or a PDF writer), from its first page on,
// telling `progress` of each page painted: Printed, Failed when the painter could not
// start (a printer that cannot be opened), or Cancelled when `progress` said to stop (a
// printer's job is then aborted).
print::PrintOutcome PaintTablePages(QPagedPaintDevice &device, const PagedTable &table,
                                    const QString &title, const print::PageProgress &progress = {});

// The title that heads every page: what the cells hold and the plan they vary, as
// "Confronto per tasso e durata: Rata. 100000 Euro, rate mensili a fine periodo.".
QString PrintTitle(const loan::PlanRequest &request, loan::ComparedValue value);

// The comparison's table on pages, as PaintTablePages.
print::PrintOutcome PaintComparison(QPagedPaintDevice &device, const ComparisonModel &model,
                                    const QString &title, const print::PageProgress &progress = {});

} // namespace comparison
