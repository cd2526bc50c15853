// How the window and its helpers show a warning: a modal message box with an
// exclamation icon and an OK button, or whatever a test puts in its place.
#pragma once

#include <QDir>
#include <QString>

#include <functional>
#include <string>

namespace widgets {

using WarningFunction = std::function<void(const QString &text, const QString &title)>;

// The titles of a failure to write a document: saved (a PDF, a picture) or exported.
inline const QString kSaveFailedTitle = QStringLiteral("Salvataggio non riuscito");
inline const QString kExportFailedTitle = QStringLiteral("Esportazione non riuscita");

// The message when a document ("Il piano", "Il grafico", "Il confronto") could not be
// written to a file: the file, and why in the user's language (the system's own message).
inline QString NotWrittenText(const QString &document, const QString &path,
                              const std::string &why) {
    return QStringLiteral("%1 non è stato scritto in %2: %3.")
        .arg(document, QDir::toNativeSeparators(path), QString::fromStdString(why));
}

} // namespace widgets
