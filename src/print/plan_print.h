// The printed repayment plan of one panel. Knows nothing of the window: the window
// hands over what it shows (input texts, computed values, a way to read grid cells).
#pragma once

#include "calc/schedule.h"

#include <QString>

#include <functional>
#include <optional>

class QPrinter;

namespace print {

class PrintSurface;

struct PlanSheet {
    int panel = 1;      // 1: instalments at the end of each period, 2: at the start
    QString amountText; // the input boxes, exactly as they stand
    QString yearsText;
    QString rateText;
    loan::LoanPanel values; // numeroRate and rata of the last calculation
    // Text of the schedule grid's cell (row, column); no value when the grid has no
    // such row (after an input was edited the grid holds rows 0 and 1 only).
    std::function<std::optional<QString>(int row, int column)> cell;
};

// "Piano di restituzione per <amount> Euro in <years> anni con <count> rate di ..."
QString PlanDescription(const PlanSheet &sheet);

// Prints the plan on the printer, which is ready (chosen and set up). Returns false
// when a step failed; the unfinished document has then been discarded.
bool PrintPlanOn(QPrinter &printer, const PlanSheet &sheet);

// The same on any surface: the title line, then on every page the description, the
// column header and up to 60 instalment lines (59 on the first page), each page but
// the last closed by "continua...". Returns false when a step failed, after calling
// the surface's Abort().
bool PrintPlan(PrintSurface &surface, const PlanSheet &sheet);

// The message shown when printing failed.
inline const QString kPrinterNotReadyText = QStringLiteral(
    "Assicurarsi che la stampante sia pronta (accensione, collegamento, carta, inchiostro "
    "etc.) e poi riprovare.");
inline const QString kPrinterNotReadyTitle = QStringLiteral("La stampante non è pronta");

} // namespace print
