// The comparison table on paper: a title line, then the table in blocks of as many
// rows and columns as a page holds, each block with its own header row and rates'
// column; the rows of a block of columns run over as many pages as they need before
// the next block of columns starts. The request's own cell is printed bold on a grey
// ground. The plan's own printing is not involved.
#pragma once

#include "comparison/comparison_model.h"
#include "print/plan_print.h"

#include <QString>

class QPagedPaintDevice;

namespace comparison {

// The title that heads every page: what the cells hold and the plan they vary, as
// "Confronto per tasso e durata: Rata. 100000 Euro, rate mensili a fine periodo.".
QString PrintTitle(const loan::PlanRequest &request, loan::ComparedValue value);

// Paints the table on `device` (a printer or a PDF writer), from its first page on,
// telling `progress` of each page painted: Printed, Failed when the painter could not
// start (a printer that cannot be opened), or Cancelled when `progress` said to stop (a
// printer's job is then aborted).
print::PrintOutcome PaintComparison(QPagedPaintDevice &device, const ComparisonModel &model,
                                    const QString &title, const print::PageProgress &progress = {});

} // namespace comparison
