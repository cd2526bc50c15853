// How the window and its helpers show a warning: a modal message box with an
// exclamation icon and an OK button, or whatever a test puts in its place.
#pragma once

#include <QString>

#include <functional>

namespace widgets {

using WarningFunction = std::function<void(const QString &text, const QString &title)>;

} // namespace widgets
