#include "widgets/print_actions.h"

#include "widgets/context_menu_key.h"
#include "widgets/schedule_grid.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>

#include <algorithm>

namespace widgets {

namespace {

const char *const kPanelProperty = "printPanel";

} // namespace

PrintActions::PrintActions(QWidget *window, PanelSource panels, std::function<int()> focusedPanel,
                           WarningFunction warn)
    : QObject(window)
    , window_(window)
    , panels_(std::move(panels))
    , warn_(std::move(warn))
    , choosePrinter_([window](QPrinter &printer) {
        QPrintDialog dialog(&printer, window);
        return dialog.exec() == QDialog::Accepted;
    })
    , choosePdfFile_([window](const QString &proposed) {
        QFileDialog dialog(window, QStringLiteral("Salva come PDF"),
                           QFileInfo(proposed).absolutePath(),
                           QStringLiteral("Documenti PDF (*.pdf)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        dialog.selectFile(QFileInfo(proposed).fileName());
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    }) {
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
            return true;
        }
    }
    return false;
}

void PrintActions::ShowMenu(QPushButton *button, const QPoint &globalPos) {
    const int panel = button->property(kPanelProperty).toInt();
    QMenu menu(button);
    menu.addAction(QStringLiteral("Stampa…"), this, [this, panel] { Print(panel); });
    menu.addAction(QStringLiteral("Anteprima di stampa…"), this, [this, panel] { Preview(panel); });
    menu.addAction(QStringLiteral("Salva come PDF…"), this, [this, panel] { SaveAsPdf(panel); });
    menu.exec(globalPos);
}

void PrintActions::Run(int panel, const Job &job, const std::function<void()> &warnFailure) {
    const Panel p = panels_(panel);

    QProgressDialog progress(window_);
    progress.setWindowTitle(QStringLiteral("Piano di restituzione"));
    progress.setLabelText(QStringLiteral("Preparazione del piano di restituzione…"));
    progress.setCancelButtonText(QStringLiteral("Annulla"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(progressDelayMs_);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setRange(0, 1);
    progress.setValue(0); // the delay counts from here
    const auto onPage = [&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setLabelText(QStringLiteral("Pagina %1 di %2").arg(done).arg(total));
        progress.setValue(done);
        return !progress.wasCanceled();
    };
    const print::PrintOutcome outcome = job(*p.plan, p.decimalSeparator, onPage);
    progress.close();

    // The grid's current cell is the last amount printed (the instalment's last column),
    // as if the printing had walked the grid's cells.
    const int printed = std::min(static_cast<int>(p.plan->results.instalmentCount),
                                 static_cast<int>(p.plan->instalments.size()));
    if (printed >= 1)
        p.grid->SetCurrentCell(printed + 1, kScheduleColumns - 1);
    if (outcome == print::PrintOutcome::Failed) {
        if (warnFailure)
            warnFailure();
        else
            warn_(print::kPrinterNotReadyText, print::kPrinterNotReadyTitle);
    }
}

void PrintActions::Print(int panel) {
    if (!choosePrinter_(printer_))
        return; // Cancel prints nothing
    Run(panel, [this](const loan::Plan &plan, std::string_view decimalSeparator,
                      const print::PageProgress &progress) {
        return print::PrintPlanOn(printer_, plan, decimalSeparator, progress);
    });
}

void PrintActions::Preview(int panel) {
    const Panel p = panels_(panel);
    if (!print::CanPrint(*p.plan)) {
        warn_(print::kPrinterNotReadyText, print::kPrinterNotReadyTitle);
        return;
    }

    QPrintPreviewDialog dialog(&printer_, window_);
    dialog.setWindowTitle(QStringLiteral("Anteprima di stampa"));
    // The preview paints on a stand-in for the printer, first of all when it opens. Its
    // own print button hands over the printer itself: then the plan goes out as any print
    // does, once the preview has closed.
    const QPaintEngine *previewEngine = nullptr;
    bool printAsked = false;
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter *printer) {
        if (!previewEngine)
            previewEngine = printer->paintEngine();
        if (printer->paintEngine() != previewEngine)
            printAsked = true;
        else
            print::PaintPlanOn(*printer, *p.plan, p.decimalSeparator);
    });
    dialog.exec();
    if (printAsked) {
        Run(panel, [this](const loan::Plan &plan, std::string_view decimalSeparator,
                          const print::PageProgress &progress) {
            return print::PrintPlanOn(printer_, plan, decimalSeparator, progress);
        });
    }
}

void PrintActions::SaveAsPdf(int panel) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString proposed = QDir(documents).filePath(print::PlanFileName(*panels_(panel).plan));
    const QString path = choosePdfFile_(proposed);
    if (path.isEmpty())
        return;
    // On the paper of the printer chosen last.
    const QPageLayout layout = printer_.pageLayout();
    std::string whyNot;
    Run(
        panel,
        [&](const loan::Plan &plan, std::string_view decimalSeparator,
            const print::PageProgress &progress) {
            return print::SavePlanAsPdf(path, layout, plan, decimalSeparator, progress, &whyNot);
        },
        [&] { warn_(NotWrittenText(path, whyNot), kSaveFailedTitle); });
}

} // namespace widgets
