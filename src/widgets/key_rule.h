// What a key pressed in one of the six input boxes does. Numbers are typed with digits
// and a point; Enter moves on like Tab; a comma draws a warning, since the program reads
// only the point as decimal separator; anything else that would type a character is
// dropped. Keys that type no character (arrows, Home, End, Delete, shortcuts such as
// Ctrl+V) are left to the box, so pasted text is not filtered.
#pragma once

class QKeyEvent;

namespace widgets {

enum class KeyOutcome {
    Pass,           // the box gets the key
    MoveOn,         // the focus moves where Tab would put it; the key is dropped
    WarnAndDiscard, // the decimal-comma warning, then the key is dropped
    Discard,        // dropped without a word
};

KeyOutcome ClassifyKey(const QKeyEvent &event);

} // namespace widgets
