// The printed repayment plan. Knows nothing of the window: it is given the plan (which
// carries its timing) and the style it prints in (the regional style of its texts).
#pragma once

#include "calc/plan.h"
#include "calc/plan_texts.h"
#include "print/print_surface.h"
#include "print/printer_surface.h"

#include <QString>

#include <string>
#include <string_view>

class QPageLayout;
class QPrinter;

namespace print {

class PrintSurface;

// How a plan is printed. With the four results alone (the main window's plans) it
// prints as it always has, amounts with the style's decimal separator. With the bank's
// terms, the first page also lists the disbursement and the days of its
// pre-amortisation, an Italian plan's first and last instalments, the costs, the
// prepayments and the results of the bank's terms (TAE, TAEG, TAEG dello scenario, ...),
// and each page's columns are the plan's own: the due dates after the instalment number
// when the plan has them, and the prepayments' and the pre-amortisation's rows.
// An extra page, when given, follows the plan on a page of its own.
// The plan year by year (loan::PlanByYear) prints as the plan with the bank's terms
// does, its own columns in place of the schedule's and its total row last; with the
// four results alone, its first page lists no results of the bank's terms.
struct PrintStyle {
    loan::TextStyle text = {};
    loan::ResultSet results = loan::ResultSet::Four;
    PageDrawing extraPage = {};
    loan::PlanView view = loan::PlanView::Schedule;
};

enum class PrintOutcome {
    Printed,   // the whole plan reached the printing system or the file
    Failed,    // nothing of it did: a step failed, or the job or file was refused
    Cancelled, // the progress stopped it; nothing of it went out
};

// Prints the plan on the printer, which is ready (chosen and set up): a printer that
// writes a PDF file writes it whole or not at all, any other printer gets the plan as
// one job handed to its printing system once the document is complete.
PrintOutcome PrintPlanOn(QPrinter &printer, const loan::Plan &plan, const PrintStyle &style,
                         const PageProgress &progress = {});

// Writes the plan as a PDF file on pages of the given layout, the careful way
// (filewrite/careful_file.h): the file appears whole under its name or not at all; an
// earlier file of that name stays as it was on failure; a device or a pipe gets the
// document in place. When it fails, `whyNot` (if given) gets the reason in the user's
// language: the system's own message.
PrintOutcome SavePlanAsPdf(const QString &path, const QPageLayout &layout, const loan::Plan &plan,
                           const PrintStyle &style, const PageProgress &progress = {},
                           std::string *whyNot = nullptr);

// The plan on any surface: the title line, then on every page the description, the
// column header and up to 60 instalment lines (59 on the first page), each page but
// the last closed by "continua...". Returns false when a step failed (an instalment
// missing, the surface refusing a step), after calling the surface's Abort().
// With the bank's terms every row of the plan is printed, 60 to a page, the first page
// holding as many fewer as it has lines of terms.
bool PrintPlan(PrintSurface &surface, const loan::Plan &plan, const PrintStyle &style);

// The message shown when printing failed.
inline const QString kPrinterNotReadyText = QStringLiteral(
    "Assicurarsi che la stampante sia pronta (accensione, collegamento, carta, inchiostro "
    "etc.) e poi riprovare.");
inline const QString kPrinterNotReadyTitle = QStringLiteral("La stampante non è pronta");

} // namespace print
