/*
 * Carries out a panel's print commands. Print, Preview and SaveAsPdf each first ask PanelToPrint
 * for a plan, and warn and stop when there is none. They then hand a job to Run, which runs it
 * under the document service's progress dialog, moves the grid's current cell and warns on
 * failure. The print button's context menu comes from an event filter that AttachMenu installs;
 * the filter reads the panel number stored on the button. The printer and PDF dialogs are reached
 * through choosePrinter_ and choosePdfFile_, set here to the real dialogs.
 */
#include "widgets/print_actions.h"

#include "calc/plan_texts.h"
#include "qttext/utf8_text.h"
#include "widgets/context_menu_key.h"
#include "widgets/plan_preview.h"
#include "widgets/schedule_grid.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPrintDialog>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>
#include <array>

namespace widgets {

namespace {

// The dynamic property that AttachMenu writes and ShowMenu reads back, so one filter serves every
// button.
const char *const kPanelProperty = "printPanel";

} // namespace

PrintActions::PrintActions(QWidget *window, PanelSource panels, std::function<int()> focusedPanel,
                           DocumentService &documents)
    : QObject(window)
    , window_(window)
    , panels_(std::move(panels))
    , documents_(documents)
    , choosePrinter_([window](QPrinter &printer) {
        QPrintDialog dialog(&printer, window);
        return dialog.exec() == QDialog::Accepted;
    })
    , choosePdfFile_(
          [window](const QString &proposed) { return AskForPdfFile(window, proposed); }) {
    // QKeySequence::Print is the platform's print key; focusedPanel is asked when the key is
    // pressed, not when the shortcut is made.
    auto *printKey = new QShortcut(QKeySequence::Print, window);
    connect(printKey, &QShortcut::activated, this,
            [this, focusedPanel = std::move(focusedPanel)] { Print(focusedPanel()); });
}

void PrintActions::AttachMenu(QPushButton *button, int panel) {
    button->setProperty(kPanelProperty, panel);
    button->installEventFilter(this);
}

bool PrintActions::eventFilter(QObject *watched, QEvent *event) {
    auto *button = qobject_cast<QPushButton *>(watched);
    if (!button)
        return false;
    // A menu raised from the keyboard carries no mouse position, so it opens under the button's
    // bottom-left corner.
    if (event->type() == QEvent::ContextMenu) {
        const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        if (menuEvent->reason() == QContextMenuEvent::Keyboard)
            ShowMenu(button, button->mapToGlobal(QPoint(0, button->height())));
        else
            ShowMenu(button, menuEvent->globalPos());
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        if (AsksForContextMenu(*static_cast<QKeyEvent *>(event))) {
            ShowMenu(button, button->mapToGlobal(QPoint(0, button->height())));
            // Consuming the key keeps the button from acting on it as well.
            return true;
        }
    }
    return false;
}

void PrintActions::ShowMenu(QPushButton *button, const QPoint &globalPos) {
    const int panel = button->property(kPanelProperty).toInt();
    const std::shared_ptr<const loan::Plan> plan = panels_(panel).plan;
    const bool printable = plan && !plan->instalments.empty();
    QMenu menu(button);
    menu.addAction(QStringLiteral("Stampa…"), this, [this, panel] { Print(panel); });
    menu.addAction(QStringLiteral("Anteprima di stampa…"), this, [this, panel] { Preview(panel); });
    menu.addAction(QStringLiteral("Salva come PDF…"), this, [this, panel] { SaveAsPdf(panel); });
    // This runs before the extra items are added, so only the three print items are disabled when
    // the plan is empty.
    for (QAction *action : menu.actions())
        action->setEnabled(printable);
    if (!extraItems_.empty())
        menu.addSeparator();
    for (const MenuItem &item : extraItems_)
        menu.addAction(item.text, this, [act = item.act, panel] { act(panel); });
    menu.exec(globalPos);
}

std::optional<PrintActions::Panel> PrintActions::PanelToPrint(int panel) const {
    Panel p = panels_(panel);
    if (!p.plan || p.plan->instalments.empty()) {
        documents_.Warn(kNothingToPrintText, kNothingToPrintTitle);
        return std::nullopt;
    }
    return p;
}

void PrintActions::Run(const Panel &p, const Job &job, const std::function<void()> &warnFailure) {
    const print::PrintOutcome outcome = documents_.RunWithProgress(
        QStringLiteral("Piano di restituzione"),
        QStringLiteral("Preparazione del piano di restituzione…"),
        [&](const print::PageProgress &progress) { return job(*p.plan, p.style, progress); });

    // The grid's current cell is the last amount printed (the row's last column), as if
    // the printing had walked the grid's cells. A plain plan prints its instalments, one
    // with the bank's terms every row.
    const int rows = static_cast<int>(p.plan->instalments.size());
    // Grid row n+1 holds instalment n, since row 0 is the header. With 120 instalment rows and
    // results.instalmentCount 118, a plain plan leaves the cell on instalment 118 and a plan with
    // bank terms on instalment 120.
    const int printed = p.style.results == loan::ResultSet::WithBankTerms
                            ? rows
                            : std::min(static_cast<int>(p.plan->results.instalmentCount), rows);
    // When nothing was printed, the current cell stays where it was.
    if (printed >= 1)
        p.grid->SetCurrentCell(printed + 1, p.grid->LastColumn());
    if (outcome == print::PrintOutcome::Failed) {
        if (warnFailure)
            warnFailure();
        else
            documents_.WarnPrinterNotReady();
    }
}

void PrintActions::Print(int panel) {
    const std::optional<Panel> p = PanelToPrint(panel);
    // Without a plan the printer dialog never opens.
    if (!p || !choosePrinter_(documents_.Printer()))
        return; // Cancel prints nothing
    Run(*p, [this](const loan::Plan &plan, const print::PrintStyle &style,
                   const print::PageProgress &progress) {
        return print::PrintPlanOn(documents_.Printer(), plan, style, progress);
    });
}

void PrintActions::Preview(int panel) {
    const std::optional<Panel> p = PanelToPrint(panel);
    if (!p)
        return;
    bool printAsked = false;
    {
        PlanPreview preview(documents_.Printer(), p->plan, p->style, window_);
        preview.exec();
        printAsked = preview.PrintAsked();
    }
    // The preview's print button prints as the print button does, once the preview has
    // closed.
    if (printAsked)
        Print(panel);
}

void PrintActions::SaveAsPdf(int panel) {
    const std::optional<Panel> p = PanelToPrint(panel);
    if (!p)
        return;
    const QString path = choosePdfFile_(
        documents_.Proposal(qttext::FromUtf8(loan::PlanFileName(*p->plan)), kPdfFormat[0].suffix));
    if (path.isEmpty())
        return;
    // The folder is remembered before the write, so a failed save still proposes it next time.
    documents_.Remember(path);
    // On the paper of the printer chosen last.
    const QPageLayout layout = documents_.Printer().pageLayout();
    // SavePlanAsPdf fills this on failure and the warning lambda reads it. Both capture by
    // reference, which holds because Run calls them before returning.
    std::string whyNot;
    Run(
        *p,
        [&](const loan::Plan &plan, const print::PrintStyle &style,
            const print::PageProgress &progress) {
            return print::SavePlanAsPdf(path, layout, plan, style, progress, &whyNot);
        },
        [&] {
            documents_.WarnNotWritten(QStringLiteral("Il piano"), path, whyNot, kSaveFailedTitle);
        });
}

} // namespace widgets
