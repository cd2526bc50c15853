#include "widgets/key_rule.h"

#include <QKeyEvent>

#include <algorithm>

namespace widgets {

KeyOutcome ClassifyKey(const QKeyEvent &event) {
    const QString text = event.text();
    // Backspace, Escape and the other control characters, or no character at all.
    const bool typesNoCharacter =
        text.isEmpty() || text.front().unicode() < 32 || text.front().unicode() == 127;

    // With Ctrl, Alt or Meta held a key is a command for the box or the window (copy,
    // paste, an access key), never a character typed into the number. The box itself
    // leaves out only the character of Ctrl or Ctrl+Shift; the one that comes with Alt,
    // Meta or a keypad key is dropped here.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        const bool boxTypesNothing =
            (event.modifiers() & ~Qt::ShiftModifier) == Qt::ControlModifier;
        return boxTypesNothing || typesNoCharacter ? KeyOutcome::Pass : KeyOutcome::Discard;
    }
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) {
        return KeyOutcome::MoveOn;
    }
    if (typesNoCharacter) {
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

} // namespace widgets
