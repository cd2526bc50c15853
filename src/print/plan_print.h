// The printed repayment plan of one panel. Knows nothing of the window: the window
// hands over what it shows (input texts, computed values, a way to read grid cells).
#pragma once

#include "calc/schedule.h"
#include "print/printer_surface.h"

#include <QString>

#include <functional>
#include <optional>

class QPageLayout;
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

// "Piano di restituzione 100000 al 5% in 20 anni.pdf": a file name for the plan, made
// of the input texts with the characters a file name cannot hold left out.
QString PlanFileName(const PlanSheet &sheet);

enum class PrintOutcome {
    Printed,   // the whole plan reached the printing system or the file
    Failed,    // nothing of it did: a step failed, or the job or file was refused
    Cancelled, // the progress stopped it; nothing of it went out
};

// Prints the plan on the printer, which is ready (chosen and set up): a printer that
// writes a PDF file writes it whole or not at all, any other printer gets the plan as
// one job handed to its printing system once the document is complete.
PrintOutcome PrintPlanOn(QPrinter &printer, const PlanSheet &sheet,
                         const PageProgress &progress = {});

// Writes the plan as a PDF file on pages of the given layout. The file appears whole
// under its name or not at all; an earlier file of that name stays as it was on failure.
PrintOutcome SavePlanAsPdf(const QString &path, const QPageLayout &layout, const PlanSheet &sheet,
                           const PageProgress &progress = {});

// True when the grid holds every amount the plan prints.
bool CanPrint(const PlanSheet &sheet);

// Paints the plan on the printer directly, as a print preview needs it.
bool PaintPlanOn(QPrinter &printer, const PlanSheet &sheet);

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
