// What a screen reader is told about the window: that it is an application's frame, not
// a filler inside another window, and that its result boxes are not editable.
#pragma once

namespace ui {

// Installs both; harmless to call more than once.
void InstallWindowAccessibility();

} // namespace ui
