#include "widgets/document_service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProgressDialog>

namespace widgets {

DocumentService::DocumentService(QWidget *window, WarningFunction warn)
    : window_(window)
    , warn_(std::move(warn)) {}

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
        QGuiApplication::clipboard()->setMimeData(content.release());
    }
}

print::PrintOutcome DocumentService::RunWithProgress(const QString &title, const QString &preparing,
                                                     const PageJob &job) const {
    QProgressDialog progress(window_);
    progress.setWindowTitle(title);
    progress.setLabelText(preparing);
    progress.setCancelButtonText(QStringLiteral("Annulla"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(progressDelayMs_);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setRange(0, 1);
    progress.setValue(0); // the delay counts from here
    const print::PrintOutcome outcome = job([&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setLabelText(QStringLiteral("Pagina %1 di %2").arg(done).arg(total));
        progress.setValue(done);
        return !progress.wasCanceled();
    });
    progress.close();
    return outcome;
}

} // namespace widgets
