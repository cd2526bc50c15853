#include "print/cups_job.h"

#include <QByteArray>
#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>

#include <cups/cups.h>
#include <dlfcn.h>

#include <utility>
#include <vector>

namespace print {

namespace {

// Where Qt's printer dialog keeps the job options it does not map to QPrinter (pages
// per sheet, page ranges, banners, priority...) as name, value, name, value...
constexpr auto kCupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

using Option = std::pair<QByteArray, QByteArray>;

// The options Qt's own CUPS printing sends for the same settings.
std::vector<Option> JobOptions(const QPrinter &printer) {
    const QPageLayout layout = printer.pageLayout();
    std::vector<Option> options{{"media", layout.pageSize().key().toLocal8Bit()}};
    const int copies = printer.copyCount();
    if (copies > 1) {
        options.push_back({"copies", QByteArray::number(copies)});
        if (printer.collateCopies())
            options.push_back({"Collate", "True"});
    }
    const bool portrait = layout.orientation() == QPageLayout::Portrait;
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        options.push_back({"sides", "one-sided"});
        break;
    case QPrinter::DuplexAuto:
        options.push_back({"sides", portrait ? "two-sided-long-edge" : "two-sided-short-edge"});
        break;
    case QPrinter::DuplexLongSide:
        options.push_back({"sides", "two-sided-long-edge"});
        break;
    case QPrinter::DuplexShortSide:
        options.push_back({"sides", "two-sided-short-edge"});
        break;
    }
    if (!portrait)
        options.push_back({"landscape", ""});
    if (QPrintEngine *engine = printer.printEngine()) {
        const QStringList chosen = engine->property(kCupsOptionsKey).toStringList();
        for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
            options.push_back({chosen[i].toLocal8Bit(), chosen[i + 1].toLocal8Bit()});
    }
    return options;
}

// The printing system's library, loaded with the first job: a window starts without it
// and the score of libraries it pulls in (encryption, Kerberos, service discovery),
// which cost more to load than the window itself. Null when it is not installed.
using PrintFileFunction = decltype(&cupsPrintFile);
PrintFileFunction CupsPrintFile() {
    void *library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    return library != nullptr ? reinterpret_cast<PrintFileFunction>(dlsym(library, "cupsPrintFile"))
                              : nullptr;
}

} // namespace

bool SubmitToQueue(const QPrinter &printer, const QString &pdfPath, const QString &title) {
    // "queue/instance" names a set of saved options; the job goes to the queue.
    const QByteArray queue = printer.printerName().section(u'/', 0, 0).toLocal8Bit();
    const PrintFileFunction printFile = CupsPrintFile();
    if (queue.isEmpty() || printFile == nullptr)
        return false;
    std::vector<Option> options = JobOptions(printer);
    std::vector<cups_option_t> cupsOptions;
    cupsOptions.reserve(options.size());
    for (Option &option : options)
        cupsOptions.push_back({option.first.data(), option.second.data()});
    // One request creates the job and sends the document; when any part of it fails,
    // libcups cancels the job it created, so nothing half-sent is printed.
    const int job = printFile(queue.constData(), pdfPath.toLocal8Bit().constData(),
                              title.toLocal8Bit().constData(), static_cast<int>(cupsOptions.size()),
                              cupsOptions.data());
    return job > 0;
}

} // namespace print
