/*
 * Holds the shared state of one window's documents: the parent for dialogs, a warning callback,
 * the remembered save folder, the one lazily made printer and the progress delay. Print and
 * SaveAsPdf both paint through RunWithProgress, which lets the user cancel between pages. Preview
 * paints directly, without progress. The PDF is painted into memory with the printer's page layout
 * and then written through CarefulFile, which reports any failure through the same warning
 * callback.
 */
#include "widgets/document_service.h"

#include "filewrite/careful_file.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QProgressDialog>

#include <string_view>

namespace widgets {

DocumentService::DocumentService(QWidget *window, WarningFunction warn)
    : window_(window)
    , warn_(std::move(warn)) {}

// The one printer serves printing, the preview and the PDF's page layout, so a setup made for one
// applies to all three.
QPrinter &DocumentService::Printer() {
    if (printer_ == nullptr) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    return *printer_;
}

void DocumentService::WarnNotWritten(const QString &document, const QString &path,
                                     const std::string &why, const QString &title) const {
    warn_(NotWrittenText(document, path, why), title);
}

void DocumentService::WarnPrinterNotReady() const {
    warn_(print::kPrinterNotReadyText, print::kPrinterNotReadyTitle);
}

void DocumentService::Copy(std::unique_ptr<QMimeData> content) const {
    if (content != nullptr) {
        // The clipboard takes ownership of the released data.
        QGuiApplication::clipboard()->setMimeData(content.release());
    }
}

print::PrintOutcome DocumentService::RunWithProgress(const QString &title, const QString &preparing,
                                                     const PageJob &job) const {
    QProgressDialog progress(window_);
    progress.setWindowTitle(title);
    progress.setLabelText(preparing);
    progress.setCancelButtonText(QStringLiteral("Annulla"));
    // The dialog appears only once the delay has passed. Auto-reset and auto-close are off, so
    // reaching the maximum between pages neither hides nor resets it.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(progressDelayMs_);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    // A placeholder range until the job reports its page total.
    progress.setRange(0, 1);
    progress.setValue(0); // the delay counts from here
    const print::PrintOutcome outcome = job([&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setLabelText(QStringLiteral("Pagina %1 di %2").arg(done).arg(total));
        progress.setValue(done);
        // Returning false tells the job that "Annulla" was pressed.
        return !progress.wasCanceled();
    });
    progress.close();
    return outcome;
}

void DocumentService::Print(const PagedDocument &document,
                            const std::function<bool(QPrinter &)> &choosePrinter) {
    QPrinter &printer = Printer();
    if (!choosePrinter(printer)) {
        return;
    }
    const print::PrintOutcome outcome = RunWithProgress(
        document.title, document.preparing,
        [&](const print::PageProgress &progress) { return document.paint(printer, progress); });
    // A cancelled print is silent; only a failed one warns.
    if (outcome == print::PrintOutcome::Failed) {
        WarnPrinterNotReady();
    }
}

void DocumentService::Preview(const PagedDocument &document) {
    QPrintPreviewDialog dialog(&Printer(), window_);
    dialog.setWindowTitle(document.previewTitle);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&document](QPrinter *printer) { document.paint(*printer, {}); });
    dialog.exec();
}

void DocumentService::SaveAsPdf(const PagedDocument &document, const QString &path) {
    // The folder is remembered before painting, so it is kept even when the job is cancelled or
    // the write fails.
    Remember(path);
    // Painted in memory, then written the careful way.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    print::PrintOutcome painted = print::PrintOutcome::Failed;
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(document.title);
        writer.setResolution(1200);
        // The PDF uses the paper chosen last on the printer.
        writer.setPageLayout(Printer().pageLayout());
        painted = RunWithProgress(
            document.title, document.preparing,
            [&](const print::PageProgress &progress) { return document.paint(writer, progress); });
    }
    // Only a cancelled job skips the write.
    if (painted == print::PrintOutcome::Cancelled) {
        return;
    }
    // The path is encoded in the file system's own bytes.
    filewrite::CarefulFile file(QFile::encodeName(path).toStdString());
    file.Write(
        std::string_view(buffer.data().constData(), static_cast<std::size_t>(buffer.size())));
    // When Commit fails, the system's message for the error goes into the warning.
    if (!file.Commit()) {
        WarnNotWritten(document.name, path, filewrite::SystemMessage(file.Error()),
                       kSaveFailedTitle);
    }
}

} // namespace widgets
