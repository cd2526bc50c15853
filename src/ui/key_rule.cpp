#include "ui/key_rule.h"

#include <QKeyEvent>

#include <algorithm>

namespace ui {

KeyOutcome ClassifyKey(const QKeyEvent &event) {
    // With Ctrl, Alt or Meta held a key is a command for the box or the window (copy,
    // paste, an access key), never a character typed into the number.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return KeyOutcome::Pass;
    }
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) {
        return KeyOutcome::MoveOn;
    }
    const QString text = event.text();
    if (text.isEmpty()) {
        return KeyOutcome::Pass;
    }
    const char16_t first = text.front().unicode();
    if (first < 32 || first == 127) { // Backspace, Escape and the other control characters
        return KeyOutcome::Pass;
    }
    if (text.contains(u',')) {
        return KeyOutcome::WarnAndDiscard;
    }
    const auto isNumberCharacter = [](QChar c) { return c == u'.' || (c >= u'0' && c <= u'9'); };
    if (std::all_of(text.begin(), text.end(), isNumberCharacter)) {
        return KeyOutcome::Pass;
    }
    return KeyOutcome::Discard;
}

} // namespace ui
