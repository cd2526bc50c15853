// The keys that open a control's context menu from the keyboard.
#pragma once

class QKeyEvent;

namespace widgets {

// True for Shift+F10, and for the Menu key where the platform does not already turn
// that key into a context-menu event of its own (X11 does): a control that opens its
// menu on these presses and on context-menu events opens it once for either key.
bool AsksForContextMenu(const QKeyEvent &key);

} // namespace widgets
