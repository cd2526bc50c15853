// The plan's texts are UTF-8 below Qt (calc, export) and QStrings above it (the window,
// the printed plan, the command line's messages): this is where they cross.
#pragma once

#include <QString>

#include <string_view>

namespace qttext {

inline QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace qttext
