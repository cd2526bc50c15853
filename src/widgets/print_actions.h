// What the window offers for printing a panel's plan: print (the print button, "Stampa…"
// in its context menu, Ctrl+P for the panel that holds the focus), print preview and
// save as PDF. A plan that takes more than half a second shows a progress dialog whose
// "Annulla" throws the whole job away. The dialogs that ask the user something sit
// behind replaceable functions, so that tests can answer them instead.
#pragma once

#include "calc/plan.h"
#include "print/plan_print.h"
#include "widgets/warning.h"

#include <QObject>
#include <QPrinter>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class QPushButton;
class QWidget;

namespace widgets {

class ScheduleGrid;

inline const QString kSaveFailedTitle = QStringLiteral("Salvataggio non riuscito");

class PrintActions : public QObject {
    Q_OBJECT

public:
    // What the window hands over for a panel: the plan to print, the decimal separator
    // its amounts are written with, and the grid that shows it, whose current cell
    // follows the printing.
    struct Panel {
        std::shared_ptr<const loan::Plan> plan;
        std::string decimalSeparator;
        ScheduleGrid *grid;
    };
    using PanelSource = std::function<Panel(int panel)>;
    // Lets the user choose and set up the printer; false when the user cancelled.
    using PrinterChooser = std::function<bool(QPrinter &printer)>;
    // Asks where to save the PDF, proposing a path; empty when the user cancelled.
    using PdfFileChooser = std::function<QString(const QString &proposed)>;

    // The window is the parent of every dialog. focusedPanel tells which panel holds the
    // focus, for Ctrl+P.
    PrintActions(QWidget *window, PanelSource panels, std::function<int()> focusedPanel,
                 WarningFunction warn);

    void SetPrinterChooser(PrinterChooser choose) { choosePrinter_ = std::move(choose); }
    void SetPdfFileChooser(PdfFileChooser choose) { choosePdfFile_ = std::move(choose); }
    // How long a job runs before its progress shows.
    void SetProgressDelay(int milliseconds) { progressDelayMs_ = milliseconds; }

    // Gives a panel's print button its context menu (mouse, Shift+F10, the Menu key).
    void AttachMenu(QPushButton *button, int panel);

    void Print(int panel);
    void Preview(int panel);
    void SaveAsPdf(int panel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Job =
        std::function<print::PrintOutcome(const loan::Plan &plan, std::string_view decimalSeparator,
                                          const print::PageProgress &progress)>;
    // Runs the job on the panel's plan with a progress dialog, leaves the grid's current
    // cell on the last instalment printed, and warns once when the job failed: with
    // warnFailure if given, otherwise that the printer is not ready.
    void Run(int panel, const Job &job, const std::function<void()> &warnFailure = {});
    void ShowMenu(QPushButton *button, const QPoint &globalPos);

    QWidget *window_;
    PanelSource panels_;
    WarningFunction warn_;
    // Kept for the window's life, so the printer and paper chosen last are offered again.
    QPrinter printer_{QPrinter::HighResolution};
    PrinterChooser choosePrinter_;
    PdfFileChooser choosePdfFile_;
    int progressDelayMs_ = 500;
};

} // namespace widgets
