// What the window offers for printing a panel's plan: print (the print button, "Stampa…"
// in its context menu, Ctrl+P for the panel that holds the focus), print preview
// (widgets/plan_preview.h) and save as PDF, through the window's document service
// (widgets/document_service.h): the plan's name in the folder saved in last, the printer
// chosen last, and a progress dialog whose "Annulla" throws the whole job away. A panel
// with no plan (none computed yet, none for its inputs, or its grid cut back by an edit)
// prints nothing: the commands say so, and its menu offers them disabled. The dialogs
// that ask the user something sit behind replaceable functions, so that tests can answer
// them instead.
#pragma once

#include "calc/plan.h"
#include "print/plan_print.h"
#include "widgets/document_service.h"
#include "widgets/save_file.h"
#include "widgets/warning.h"

#include <QObject>
#include <QPrinter>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QWidget;

namespace widgets {

class ScheduleGrid;

// Said instead of printing a panel that has no plan.
inline const QString kNothingToPrintText =
    QStringLiteral("Nessun piano da stampare: premere prima un pulsante di rimborso.");
inline const QString kNothingToPrintTitle = QStringLiteral("Piano di restituzione");

class PrintActions : public QObject {
    Q_OBJECT

public:
    // What the window hands over for a panel: the plan to print (null when the panel
    // has none), how it prints (the regional style of its texts, and the bank's terms
    // for a window that shows them), and the grid that shows it, whose current cell
    // follows the printing.
    struct Panel {
        std::shared_ptr<const loan::Plan> plan;
        print::PrintStyle style;
        ScheduleGrid *grid;
    };
    using PanelSource = std::function<Panel(int panel)>;
    // Lets the user choose and set up the printer; false when the user cancelled.
    using PrinterChooser = std::function<bool(QPrinter &printer)>;
    // Asks where to save the PDF, proposing a path; empty when the user cancelled.
    using PdfFileChooser = std::function<QString(const QString &proposed)>;

    // The window is the parent of every dialog. focusedPanel tells which panel holds the
    // focus, for Ctrl+P. `documents` outlives this: the window's, shared with its other
    // documents.
    PrintActions(QWidget *window, PanelSource panels, std::function<int()> focusedPanel,
                 DocumentService &documents);

    void SetPrinterChooser(PrinterChooser choose) { choosePrinter_ = std::move(choose); }
    void SetPdfFileChooser(PdfFileChooser choose) { choosePdfFile_ = std::move(choose); }
    // How long a job runs before its progress shows.
    void SetProgressDelay(int milliseconds) { documents_.SetProgressDelay(milliseconds); }

    // Gives a panel's print button its context menu (mouse, Shift+F10, the Menu key).
    void AttachMenu(QPushButton *button, int panel);
    // An item of the window's own at the end of every print button's menu, after a
    // separator; always enabled, told the button's panel.
    void AddMenuItem(const QString &text, std::function<void(int panel)> act) {
        extraItems_.push_back({text, std::move(act)});
    }

    void Print(int panel);
    void Preview(int panel);
    void SaveAsPdf(int panel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The panel's plan when it has one to print; otherwise says so and gives nothing.
    std::optional<Panel> PanelToPrint(int panel) const;
    using Job =
        std::function<print::PrintOutcome(const loan::Plan &plan, const print::PrintStyle &style,
                                          const print::PageProgress &progress)>;
    // Runs the job on the panel's plan with a progress dialog, leaves the grid's current
    // cell on the last instalment printed, and warns once when the job failed: with
    // warnFailure if given, otherwise that the printer is not ready.
    void Run(const Panel &panel, const Job &job, const std::function<void()> &warnFailure = {});
    void ShowMenu(QPushButton *button, const QPoint &globalPos);

    QWidget *window_;
    PanelSource panels_;
    DocumentService &documents_;
    PrinterChooser choosePrinter_;
    PdfFileChooser choosePdfFile_;
    struct MenuItem {
        QString text;
        std::function<void(int panel)> act;
    };
    std::vector<MenuItem> extraItems_;
};

} // namespace widgets
