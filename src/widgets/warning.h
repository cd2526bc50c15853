// How the window and its helpers show a warning: a modal message box with an
// exclamation icon and an OK button, or whatever a test puts in its place.
#pragma once

#include <QDir>
#include <QString>

#include <functional>
#include <string>

namespace widgets {

using WarningFunction = std::function<void(const QString &text, const QString &title)>;

// The message when the plan could not be written to a file: the file, and why in the
// user's language (the system's own message).
inline QString NotWrittenText(const QString &path, const std::string &why) {
    return QStringLiteral("Il piano non è stato scritto in %1: %2.")
        .arg(QDir::toNativeSeparators(path), QString::fromStdString(why));
}

} // namespace widgets
