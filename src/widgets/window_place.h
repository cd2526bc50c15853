// Where a second window of the program opens, as a desktop program places one: in the
// screen's free area (what the desktop's panels leave), beside the window it is opened
// from where it fits there whole, else over it.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace widgets {

// What a second window opened from `owner` has to fit in: the free area of the owner's
// screen, and the frame a window manager adds to a window, as it added it to the owner.
struct OwnerRoom {
    QRect free;
    QSize frame;
};
OwnerRoom RoomBeside(const QWidget &owner);

// The frame of a window of `frame` size opened from the window whose frame is `owner`:
// right of the owner, else left of it, where it fits whole in `free` beside it, level
// with the owner's top as far as the free area allows; else centred over the owner.
// Always inside `free` (its top-left corner, for a frame larger than the free area).
QRect PlaceBeside(const QRect &owner, const QSize &frame, const QRect &free);

} // namespace widgets
