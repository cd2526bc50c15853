#include "print/plan_print.h"

#include "calc/plan_description.h"
#include "common/number_text.h"
#include "common/program_info.h"
#include "print/cups_job.h"
#include "print/print_surface.h"
#include "print/printer_surface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryFile>

#include <array>
#include <cstdint>
#include <string_view>

namespace print {

namespace {

// Positions in cells: every line begins at kLeft, the four amounts of an instalment
// line at kAmountColumns, and the first line of a page at kTop.
constexpr double kLeft = 4;
constexpr double kTop = 4;
constexpr std::array<double, 4> kAmountColumns = {20, 40, 60, 80};

// A new page begins before every instalment that is a multiple of this; the first page
// also holds the title line, so it takes one instalment less.
constexpr int kInstalmentsPerPage = 60;
// The tallest page: the page heading (sentence, empty line, header, empty line), 60
// lines of text (the title and 59 instalments on the first page, 60 instalments on any
// other) and "continua...".
constexpr int kTallestPageLines = 4 + kInstalmentsPerPage + 1;

// The printed plan is drawn at the resolution of a good printer, whatever it goes to.
constexpr int kDotsPerInch = 1200;

// The job's name in the printer queue and the title of a saved PDF.
const QString kDocumentName = QStringLiteral("Piano di restituzione");

// One text of 143 characters, spaced to fall roughly over the columns in a face as wide
// as PlanFont(); the blanks between the headings are 19, 16, 20 and 11.
const QString kHeaderLine = QStringLiteral("Rata n°                   Quota interessi"
                                           "                Quota Capitale"
                                           "                    Capitale restituito"
                                           "           Capitale da restituire");
const QString kPageEndMark = QStringLiteral("continua...");

QString FromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString TitleLine() {
    return FromStd(loan::kProgramName) + u' ' + FromStd(loan::kAuthorCredit) +
           QStringLiteral(" - ") + FromStd(loan::kWebAddress);
}

// The description, an empty line, the column header and an empty line.
bool PrintPageHeading(PrintSurface &surface, const PlanSheet &sheet) {
    surface.SetX(kLeft);
    if (!surface.PrintText(PlanDescription(sheet)) || !surface.EmptyLine())
        return false;
    surface.SetX(kLeft);
    return surface.PrintText(kHeaderLine) && surface.EmptyLine();
}

// The number of instalment k and its four amounts as the grid shows them (row k + 1),
// all on one line: every text ends its line, so each amount goes back to the line's y.
bool PrintInstalmentLine(PrintSurface &surface, const PlanSheet &sheet, int k) {
    surface.SetX(kLeft);
    const double lineY = surface.Y();
    if (!surface.PrintText(FromStd(loan::IntegerText(static_cast<std::int16_t>(k)))))
        return false;
    for (int column = 1; column <= 4; ++column) {
        const std::optional<QString> amount = sheet.cell ? sheet.cell(k + 1, column) : std::nullopt;
        if (!amount)
            return false;
        surface.SetY(lineY);
        surface.SetX(kAmountColumns[column - 1]);
        if (!surface.PrintText(*amount))
            return false;
    }
    return true;
}

// Closes the page with "continua..." and heads the next one.
bool TurnPage(PrintSurface &surface, const PlanSheet &sheet) {
    surface.SetX(kLeft);
    if (!surface.PrintText(kPageEndMark) || !surface.NewPage())
        return false;
    surface.SetY(kTop);
    surface.SetX(kLeft);
    return PrintPageHeading(surface, sheet);
}

bool PrintDocument(PrintSurface &surface, const PlanSheet &sheet) {
    surface.ReservePage(kTop, kTallestPageLines);
    surface.SetX(kLeft);
    surface.SetY(kTop);
    if (!surface.PrintText(TitleLine()) || !PrintPageHeading(surface, sheet))
        return false;
    const int count = sheet.values.numeroRate;
    for (int k = 1; k <= count; ++k) {
        if (k % kInstalmentsPerPage == 0 && !TurnPage(surface, sheet))
            return false;
        if (!PrintInstalmentLine(surface, sheet, k))
            return false;
    }
    return surface.EndDoc();
}

} // namespace

QString PlanDescription(const PlanSheet &sheet) {
    // The instalment is written like the window's result boxes, with the user's
    // decimal separator.
    const std::string separator = QLocale().decimalPoint().toStdString();
    return FromStd(loan::PlanDescription(
        sheet.amountText.toStdString(), sheet.yearsText.toStdString(), sheet.rateText.toStdString(),
        sheet.values.numeroRate, sheet.values.rata,
        sheet.panel == 2 ? loan::PaymentTiming::StartOfPeriod : loan::PaymentTiming::EndOfPeriod,
        separator));
}

bool PrintPlan(PrintSurface &surface, const PlanSheet &sheet) {
    if (PrintDocument(surface, sheet))
        return true;
    surface.Abort();
    return false;
}

QString PlanFileName(const PlanSheet &sheet) {
    // Characters that some file systems refuse, and controls; the rest is kept as typed.
    const auto clean = [](const QString &text) {
        QString kept;
        for (QChar c : text.trimmed()) {
            if (c.isPrint() && !QStringLiteral("/\\:*?\"<>|").contains(c))
                kept += c;
        }
        return kept;
    };
    const QString amount = clean(sheet.amountText);
    const QString rate = clean(sheet.rateText);
    const QString years = clean(sheet.yearsText);
    if (amount.isEmpty() || rate.isEmpty() || years.isEmpty())
        return kDocumentName + QStringLiteral(".pdf");
    return kDocumentName + u' ' + amount + QStringLiteral(" al ") + rate + QStringLiteral("% in ") +
           years + QStringLiteral(" anni.pdf");
}

namespace {

// The plan as a PDF document written into the device.
PrintOutcome WritePdf(QIODevice &device, const QPageLayout &layout, const PlanSheet &sheet,
                      const PageProgress &progress) {
    QPdfWriter writer(&device);
    writer.setResolution(kDotsPerInch);
    writer.setPageLayout(layout);
    writer.setTitle(kDocumentName);
    writer.setCreator(FromStd(loan::kProgramName));
    PrinterSurface surface(writer, PlanFont());
    surface.SetProgress(progress);
    if (PrintPlan(surface, sheet))
        return PrintOutcome::Printed;
    return surface.Cancelled() ? PrintOutcome::Cancelled : PrintOutcome::Failed;
}

} // namespace

PrintOutcome SavePlanAsPdf(const QString &path, const QPageLayout &layout, const PlanSheet &sheet,
                           const PageProgress &progress) {
    if (path.isEmpty())
        return PrintOutcome::Failed;
    const QFileInfo target(path);
    if (target.exists() && !target.isFile() && !target.isDir()) {
        // A device or a pipe takes the document as it comes; renaming a finished file
        // over it would replace the device itself.
        QFile device(path);
        if (!device.open(QIODevice::WriteOnly))
            return PrintOutcome::Failed;
        const PrintOutcome outcome = WritePdf(device, layout, sheet, progress);
        const bool written = device.flush() && device.error() == QFileDevice::NoError;
        return outcome == PrintOutcome::Printed && !written ? PrintOutcome::Failed : outcome;
    }
    // Written beside the target and renamed over it once complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return PrintOutcome::Failed;
    const PrintOutcome outcome = WritePdf(file, layout, sheet, progress);
    if (outcome != PrintOutcome::Printed)
        return outcome; // the unfinished file goes with `file`
    return file.commit() ? PrintOutcome::Printed : PrintOutcome::Failed;
}

PrintOutcome PrintPlanOn(QPrinter &printer, const PlanSheet &sheet, const PageProgress &progress) {
    printer.setDocName(kDocumentName);
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return SavePlanAsPdf(printer.outputFileName(), printer.pageLayout(), sheet, progress);

    // The whole document first, then one job: a plan that fails or is cancelled half-way
    // never reaches the queue, and a queue that refuses the job is seen.
    QTemporaryFile pdf(QDir::tempPath() + QStringLiteral("/pianorate-XXXXXX.pdf"));
    if (!pdf.open())
        return PrintOutcome::Failed;
    const PrintOutcome outcome = WritePdf(pdf, printer.pageLayout(), sheet, progress);
    if (outcome != PrintOutcome::Printed)
        return outcome;
    if (!pdf.flush() || pdf.error() != QFileDevice::NoError)
        return PrintOutcome::Failed;
    return SubmitToQueue(printer, pdf.fileName(), kDocumentName) ? PrintOutcome::Printed
                                                                 : PrintOutcome::Failed;
}

bool CanPrint(const PlanSheet &sheet) {
    for (int k = 1; k <= sheet.values.numeroRate; ++k) {
        for (int column = 1; column <= 4; ++column) {
            if (!sheet.cell || !sheet.cell(k + 1, column))
                return false;
        }
    }
    return true;
}

bool PaintPlanOn(QPrinter &printer, const PlanSheet &sheet) {
    printer.setDocName(kDocumentName);
    PrinterSurface surface(printer, PlanFont());
    return PrintPlan(surface, sheet);
}

} // namespace print
