#include "print/plan_print.h"

#include "calc/plan_texts.h"
#include "calc/plan_words.h"
#include "common/number_text.h"
#include "common/program_info.h"
#include "filewrite/careful_file.h"
#include "print/cups_job.h"
#include "print/print_surface.h"
#include "print/printer_surface.h"
#include "qttext/utf8_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace print {

namespace {

// Positions in cells: every line begins at kLeft, the four amounts of an instalment
// line at kAmountLefts, and the first line of a page at kTop.
constexpr double kLeft = 4;
constexpr double kTop = 4;
constexpr std::array<double, 4> kAmountLefts = {20, 40, 60, 80};

// A new page begins before every instalment that is a multiple of this; the first page
// also holds the title line, so it takes one instalment less.
constexpr int kInstalmentsPerPage = 60;
// The tallest page: the page heading (sentence, empty line, header, empty line), 60
// lines of text (the title and 59 instalments on the first page, 60 instalments on any
// other) and "continua...".
constexpr int kTallestPageLines = 4 + kInstalmentsPerPage + 1;

// The job's name in the printer queue and the title of a saved PDF.
const QString kDocumentName = QStringLiteral("Piano di restituzione");

// One text of 143 characters, spaced to fall roughly over the columns in a face as wide
// as PlanFont(); the blanks between the headings are 19, 16, 20 and 11.
const QString kHeaderLine = QStringLiteral("Rata n°                   Quota interessi"
                                           "                Quota Capitale"
                                           "                    Capitale restituito"
                                           "           Capitale da restituire");
const QString kPageEndMark = QStringLiteral("continua...");

using qttext::FromUtf8;

QString TitleLine() {
    return FromUtf8(loan::kProgramName) + u' ' + FromUtf8(loan::kAuthorCredit) +
           QStringLiteral(" - ") + FromUtf8(loan::kWebAddress);
}

// What every page repeats: the plan's description, an empty line, the column header
// and an empty line.
struct PageHeading {
    QString description;

    bool Print(PrintSurface &surface) const {
        surface.SetX(kLeft);
        if (!surface.PrintText(description) || !surface.EmptyLine())
            return false;
        surface.SetX(kLeft);
        return surface.PrintText(kHeaderLine) && surface.EmptyLine();
    }
};

// The number of instalment k and its four amounts to the cent, all on one line: every
// text ends its line, so each amount goes back to the line's y.
bool PrintInstalmentLine(PrintSurface &surface, const loan::Plan &plan,
                         std::string_view decimalSeparator, int k) {
    surface.SetX(kLeft);
    const double lineY = surface.Y();
    if (!surface.PrintText(FromUtf8(loan::IntegerText(static_cast<std::int16_t>(k)))))
        return false;
    if (static_cast<std::size_t>(k) > plan.instalments.size())
        return false; // the plan counts more instalments than it holds
    const loan::Instalment &instalment = plan.instalments[static_cast<std::size_t>(k - 1)];
    for (std::size_t column = 0; column < kAmountLefts.size(); ++column) {
        surface.SetY(lineY);
        surface.SetX(kAmountLefts[column]);
        const double amount = instalment.*loan::kInstalmentAmounts[column];
        if (!surface.PrintText(FromUtf8(loan::FormatAmount(amount, decimalSeparator))))
            return false;
    }
    return true;
}

// Closes the page with "continua..." and heads the next one.
bool TurnPage(PrintSurface &surface, const PageHeading &heading) {
    surface.SetX(kLeft);
    if (!surface.PrintText(kPageEndMark) || !surface.NewPage())
        return false;
    surface.SetY(kTop);
    surface.SetX(kLeft);
    return heading.Print(surface);
}

bool PrintPlainPlan(PrintSurface &surface, const loan::Plan &plan, const loan::TextStyle &style) {
    const std::string_view decimalSeparator = style.decimalSeparator;
    const PageHeading heading{FromUtf8(loan::PlanDescription(plan, style))};
    surface.ReservePage(kTop, kTallestPageLines);
    surface.SetX(kLeft);
    surface.SetY(kTop);
    if (!surface.PrintText(TitleLine()) || !heading.Print(surface))
        return false;
    const int count = plan.results.instalmentCount;
    for (int k = 1; k <= count; ++k) {
        if (k % kInstalmentsPerPage == 0 && !TurnPage(surface, heading))
            return false;
        if (!PrintInstalmentLine(surface, plan, decimalSeparator, k))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// A plan with the bank's terms.

// Where each column starts, in cells, by loan::ScheduleColumn: with due dates the
// amounts move right to make room for them, and further still for the width of
// "preammortamento" in the first column.
constexpr std::array<double, 6> kBankLefts = {kLeft, 13, 26, 44, 62, 80};
constexpr std::array<double, 6> kBankLeftsWithoutDates = {kLeft, 0, 20, 40, 60, 80};
constexpr std::array<double, 6> kBankLeftsAfterPreAmortisation = {kLeft, 19, 31, 47, 63, 80};

// Where each column of the plan year by year starts, by loan::YearColumn.
constexpr std::array<double, loan::kYearColumnCount> kYearLefts = {kLeft, 19, 31, 44, 57, 67, 80};
constexpr std::array<double, loan::kYearColumnCount> kYearLeftsWithoutDates = {kLeft, 0,  21, 36,
                                                                               51,    62, 80};

bool HasPreAmortisation(const loan::Plan &plan) {
    return !plan.instalments.empty() &&
           plan.instalments.front().kind == loan::RowKind::PreAmortisation;
}

// A table as the printed pages read it: where each column starts, its title, and the
// text of each cell.
struct PrintedTable {
    std::vector<double> lefts;
    std::vector<std::string_view> titles;
    std::size_t rows = 0;
    std::function<void(std::string &out, std::size_t row, std::size_t column)> cell;
};

PrintedTable ScheduleTable(const loan::Plan &plan, const loan::TextStyle &style) {
    const bool dates = plan.request.firstDueDate.has_value();
    const std::array<double, 6> &lefts = !dates                     ? kBankLeftsWithoutDates
                                         : HasPreAmortisation(plan) ? kBankLeftsAfterPreAmortisation
                                                                    : kBankLefts;
    const std::span<const loan::ScheduleColumn> columns = loan::ScheduleColumns(plan);
    PrintedTable table;
    for (const loan::ScheduleColumn column : columns) {
        table.lefts.push_back(lefts[static_cast<std::size_t>(column)]);
        table.titles.push_back(loan::ColumnTitle(column));
    }
    table.rows = plan.instalments.size();
    table.cell = [&plan, &style, columns](std::string &out, std::size_t row, std::size_t column) {
        loan::AppendCell(out, plan, row, columns[column], loan::NumberStyle::Signed, style);
    };
    return table;
}

PrintedTable YearTable(const loan::Plan &plan, const loan::TextStyle &style,
                       const std::vector<loan::YearRow> &rows) {
    const bool dates = plan.request.firstDueDate.has_value();
    const std::span<const loan::YearColumn> columns = loan::YearColumns(plan);
    PrintedTable table;
    for (const loan::YearColumn column : columns) {
        table.lefts.push_back(
            (dates ? kYearLefts : kYearLeftsWithoutDates)[static_cast<std::size_t>(column)]);
        table.titles.push_back(loan::YearColumnTitle(column));
    }
    table.rows = rows.size();
    table.cell = [&plan, &style, columns, &rows](std::string &out, std::size_t row,
                                                 std::size_t column) {
        loan::AppendYearCell(out, plan, rows[row], columns[column], style);
    };
    return table;
}

// One text per column on the line at the surface's y.
template <typename TextOf>
bool PrintColumns(PrintSurface &surface, const PrintedTable &table, TextOf textOf) {
    const double lineY = surface.Y();
    for (std::size_t column = 0; column < table.lefts.size(); ++column) {
        surface.SetY(lineY);
        surface.SetX(table.lefts[column]);
        if (!surface.PrintText(FromUtf8(textOf(column))))
            return false;
    }
    return true;
}

// What a clerk checks before the rows: how often the instalments fall due and from when,
// the disbursement, an Italian plan's first and last instalments, the costs, the
// prepayments, and (unless the four results alone are asked for) the results of the
// bank's terms.
std::vector<std::string> TermsLines(const loan::Plan &plan, const loan::TextStyle &style,
                                    loan::ResultSet results) {
    const loan::PlanRequest &request = plan.request;
    std::vector<std::string> lines;
    std::string line = "Rate ";
    line += loan::WordsOf(request.frequency).plural;
    if (request.firstDueDate) {
        line += ", prima scadenza il ";
        loan::AppendDate(line, *request.firstDueDate, style.dates);
    }
    lines.push_back(line + '.');
    // When the amount is paid out, and the days its pre-amortisation counts.
    if (request.disbursement) {
        const loan::PreAmortisation pre = loan::PreAmortisationOf(request);
        std::string text = "Erogazione il ";
        loan::AppendDate(text, *request.disbursement, style.dates);
        if (pre.start && pre.problem == loan::PlanProblem::None) {
            text += ", preammortamento di " + std::to_string(pre.days) + " giorni, ";
            text += loan::WordsOf(request.dayCount).choice;
        }
        lines.push_back(text + '.');
    }
    const auto amountLine = [&](std::string_view title, double amount) {
        std::string text(title);
        text += ": ";
        text += loan::FormatAmount(amount, style.decimalSeparator);
        text += " Euro";
        lines.push_back(std::move(text));
    };
    // The instalments fall: the first and the last, which the description names too.
    if (request.type == loan::PlanType::Italian) {
        const std::array<std::string_view, 4> titles = loan::ResultTitles(plan);
        const std::array<double, 4> values = loan::ResultValues(plan);
        amountLine(titles[0], values[0]);
        amountLine(titles[1], values[1]);
    }
    if (request.upfrontCosts != 0)
        amountLine("Spese iniziali", request.upfrontCosts);
    if (request.costsPerInstalment != 0)
        amountLine("Spese per rata", request.costsPerInstalment);
    if (!request.prepayments.empty()) {
        double total = 0;
        for (const loan::Prepayment &prepayment : request.prepayments)
            total += prepayment.amount;
        std::string text = "Anticipi: " + std::to_string(request.prepayments.size()) + " per " +
                           loan::FormatAmount(total, style.decimalSeparator) + " Euro, ";
        text += loan::WordsOf(request.prepaymentEffect).phrase;
        lines.push_back(std::move(text));
    }
    if (results == loan::ResultSet::Four)
        return lines;
    for (const loan::BankResult result : loan::BankResults(plan)) {
        std::string text(loan::BankResultTitle(result));
        text += ": ";
        loan::AppendBankResult(text, plan, result, style);
        lines.push_back(std::move(text));
    }
    return lines;
}

bool PrintBankPlan(PrintSurface &surface, const loan::Plan &plan, const PrintStyle &printStyle,
                   const PrintedTable &table) {
    const loan::TextStyle &style = printStyle.text;
    const QString description = FromUtf8(loan::PlanDescription(plan, style));
    const auto heading = [&] {
        surface.SetX(kLeft);
        if (!surface.PrintText(description) || !surface.EmptyLine())
            return false;
        return PrintColumns(
                   surface, table,
                   [&table](std::size_t column) { return std::string(table.titles[column]); }) &&
               surface.EmptyLine();
    };
    const std::vector<std::string> terms = TermsLines(plan, style, printStyle.results);
    const int termLines = static_cast<int>(terms.size()) + 1;
    surface.ReservePage(kTop, std::max(kTallestPageLines, termLines + 7));
    surface.SetX(kLeft);
    surface.SetY(kTop);
    if (!surface.PrintText(TitleLine()))
        return false;
    for (const std::string &line : terms) {
        surface.SetX(kLeft);
        if (!surface.PrintText(FromUtf8(line)))
            return false;
    }
    if (!surface.EmptyLine() || !heading())
        return false;
    // The first page's rows: those of a later page less the title and the terms.
    int room = std::max(1, kInstalmentsPerPage - 1 - termLines);
    std::string text;
    for (std::size_t row = 0; row < table.rows; ++row) {
        if (room == 0) {
            surface.SetX(kLeft);
            if (!surface.PrintText(kPageEndMark) || !surface.NewPage())
                return false;
            surface.SetY(kTop);
            if (!heading())
                return false;
            room = kInstalmentsPerPage;
        }
        --room;
        const bool printed = PrintColumns(surface, table, [&](std::size_t column) {
            text.clear();
            table.cell(text, row, column);
            return text;
        });
        if (!printed)
            return false;
    }
    return true;
}

bool PrintDocument(PrintSurface &surface, const loan::Plan &plan, const PrintStyle &style) {
    bool rows = false;
    if (style.view == loan::PlanView::ByYear) {
        const std::vector<loan::YearRow> years = loan::PlanByYear(plan);
        rows = PrintBankPlan(surface, plan, style, YearTable(plan, style.text, years));
    } else if (style.results == loan::ResultSet::Four) {
        rows = PrintPlainPlan(surface, plan, style.text);
    } else {
        rows = PrintBankPlan(surface, plan, style, ScheduleTable(plan, style.text));
    }
    if (!rows)
        return false;
    if (style.extraPage && !surface.DrawnPage(style.extraPage))
        return false;
    return surface.EndDoc();
}

} // namespace

bool PrintPlan(PrintSurface &surface, const loan::Plan &plan, const PrintStyle &style) {
    if (PrintDocument(surface, plan, style))
        return true;
    surface.Abort();
    return false;
}

namespace {

// The plan as a PDF document written into the device.
PrintOutcome WritePdf(QIODevice &device, const QPageLayout &layout, const loan::Plan &plan,
                      const PrintStyle &style, const PageProgress &progress) {
    QPdfWriter writer(&device);
    writer.setResolution(kDotsPerInch);
    writer.setPageLayout(layout);
    writer.setTitle(kDocumentName);
    writer.setCreator(FromUtf8(loan::kProgramName));
    PrinterSurface surface(writer, PlanFont());
    surface.SetProgress(progress);
    if (PrintPlan(surface, plan, style))
        return PrintOutcome::Printed;
    return surface.Cancelled() ? PrintOutcome::Cancelled : PrintOutcome::Failed;
}

} // namespace

PrintOutcome SavePlanAsPdf(const QString &path, const QPageLayout &layout, const loan::Plan &plan,
                           const PrintStyle &style, const PageProgress &progress,
                           std::string *whyNot) {
    const auto failed = [whyNot](int error) {
        if (whyNot != nullptr)
            *whyNot = filewrite::SystemMessage(error != 0 ? error : EIO);
        return PrintOutcome::Failed;
    };
    if (path.isEmpty())
        return failed(ENOENT);
    // Written beside the target and renamed over it once complete, or in place into a
    // device or a pipe (filewrite/careful_file.h); an unfinished file goes with `file`.
    filewrite::CarefulFile file(QFile::encodeName(path).toStdString());
    QFile device;
    if (file.Error() != 0 ||
        !device.open(file.Descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return failed(file.Error());
    const PrintOutcome outcome = WritePdf(device, layout, plan, style, progress);
    // The system's reason for a write that failed is the last one it gave.
    const bool written = device.flush() && device.error() == QFileDevice::NoError;
    const int writeError = errno;
    device.close();
    if (outcome != PrintOutcome::Printed)
        return outcome == PrintOutcome::Failed && !written ? failed(writeError) : outcome;
    if (!written)
        return failed(writeError);
    return file.Commit() ? PrintOutcome::Printed : failed(file.Error());
}

PrintOutcome PrintPlanOn(QPrinter &printer, const loan::Plan &plan, const PrintStyle &style,
                         const PageProgress &progress) {
    printer.setDocName(kDocumentName);
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return SavePlanAsPdf(printer.outputFileName(), printer.pageLayout(), plan, style, progress);

    // The whole document first, then one job: a plan that fails or is cancelled half-way
    // never reaches the queue, and a queue that refuses the job is seen.
    QTemporaryFile pdf(QDir::tempPath() + QStringLiteral("/pianorate-XXXXXX.pdf"));
    if (!pdf.open())
        return PrintOutcome::Failed;
    const PrintOutcome outcome = WritePdf(pdf, printer.pageLayout(), plan, style, progress);
    if (outcome != PrintOutcome::Printed)
        return outcome;
    if (!pdf.flush() || pdf.error() != QFileDevice::NoError)
        return PrintOutcome::Failed;
    return SubmitToQueue(printer, pdf.fileName(), kDocumentName) ? PrintOutcome::Printed
                                                                 : PrintOutcome::Failed;
}

} // namespace print
