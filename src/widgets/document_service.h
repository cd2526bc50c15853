// What every document a window saves, prints, previews or copies shares: the plan (its
// grid's copy and export, its print, preview and PDF), the comparison table and the
// chart. A window owns one service and hands it to each of them; they only add what is
// their own (their pages, their file formats, their clipboard data), and the window
// only wires them to keys and menus.
//
// - Names: a file is proposed under the document's name in the folder saved in last,
//   for any document of any window (SaveFolder), else Documents, else the home folder.
//   The folder is remembered across runs in the program's settings.
// - Failures: one wording, "<Il documento> non è stato scritto in <path>: <why>.", and
//   one for a printer that refused.
// - Progress: a print or a PDF that takes more than half a second shows its pages in a
//   progress dialog whose "Annulla" throws the whole job away.
// - The printer and paper chosen last are offered again for every document.
// - Copying: every "Copia" (the plan's cells, the comparison's, the chart's picture)
//   puts what its document makes of it on the clipboard here.
#pragma once

#include "print/plan_print.h"
#include "widgets/save_file.h"
#include "widgets/warning.h"

#include <QPrinter>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class QMimeData;
class QPagedPaintDevice;
class QWidget;

namespace widgets {

class DocumentService {
public:
    // `window` is the parent of every dialog.
    DocumentService(QWidget *window, WarningFunction warn);

    SaveFolder &Folder() { return folder_; }
    void Warn(const QString &text, const QString &title) const { warn_(text, title); }
    // The path proposed for a file named `name` with the given suffix.
    QString Proposal(const QString &name, const char *suffix) const {
        return folder_.Proposal(name, suffix);
    }
    void Remember(const QString &path) { folder_.Remember(path); }

    // Says that `document` ("Il piano") was not written to `path`, and why.
    void WarnNotWritten(const QString &document, const QString &path, const std::string &why,
                        const QString &title) const;
    void WarnPrinterNotReady() const;

    // Puts a document's content on the clipboard; nothing for no content.
    void Copy(std::unique_ptr<QMimeData> content) const;

    // The printer and paper chosen last, for every document. Made when first asked for:
    // a printer asks the printing system for its queues, which a window that never
    // prints need not wait for at its start.
    QPrinter &Printer();

    // Runs a job of pages, whose progress it is told page by page, with a progress
    // dialog titled `title` shown once it has taken the delay, saying `preparing` until
    // the first page; the dialog's "Annulla" stops it.
    using PageJob = std::function<print::PrintOutcome(const print::PageProgress &progress)>;
    print::PrintOutcome RunWithProgress(const QString &title, const QString &preparing,
                                        const PageJob &job) const;
    // How long a job runs before its progress shows.
    void SetProgressDelay(int milliseconds) { progressDelayMs_ = milliseconds; }

    // A document of pages of its own (a table): its name on the progress dialog and in
    // the PDF ("Confronto per tasso e durata"), what a failure calls it ("Il
    // confronto"), what the progress says until the first page, the preview's title, and
    // how its pages are painted on a printer or a PDF writer.
    struct PagedDocument {
        QString title;
        QString name;
        QString preparing;
        QString previewTitle;
        std::function<print::PrintOutcome(QPagedPaintDevice &device,
                                          const print::PageProgress &progress)>
            paint;
    };
    // On the printer chosen last, once `choosePrinter` has let the user set it up (false:
    // cancelled); says so when the printer refused.
    void Print(const PagedDocument &document, const std::function<bool(QPrinter &)> &choosePrinter);
    void Preview(const PagedDocument &document);
    // Into a PDF at `path`, written the careful way: a failed write leaves any earlier
    // file of that name as it was, and says why.
    void SaveAsPdf(const PagedDocument &document, const QString &path);

private:
    QWidget *window_;
    WarningFunction warn_;
    SaveFolder folder_;
    std::unique_ptr<QPrinter> printer_;
    int progressDelayMs_ = 500;
};

} // namespace widgets
