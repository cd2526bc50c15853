/*
 * Computes where a second window opens. RoomBeside reads the owner's screen free area and frame
 * margin, and PlaceBeside puts the new frame right of the owner, else left, else centred over it,
 * clamped into the free area.
 */
#include "widgets/window_place.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace widgets {

namespace {

// `start` moved as little as needed for `size` to lie within [low, high].
int Within(int start, int size, int low, int high) {
    // Start 900, size 300 and range 0..1023 give min(900, 724) = 724, ending at 1023. If size
    // exceeds the range, low wins.
    return std::max(low, std::min(start, high + 1 - size));
}

} // namespace

OwnerRoom RoomBeside(const QWidget &owner) {
    return {owner.screen()->availableGeometry(), owner.frameGeometry().size() - owner.size()};
}

QRect PlaceBeside(const QRect &owner, const QSize &frame, const QRect &free) {
    const int top = Within(owner.top(), frame.height(), free.top(), free.bottom());
    if (owner.right() + frame.width() <= free.right()) {
        return {QPoint(owner.right() + 1, top), frame};
    }
    if (owner.left() - frame.width() >= free.left()) {
        return {QPoint(owner.left() - frame.width(), top), frame};
    }
    const QPoint centred = owner.topLeft() + QPoint((owner.width() - frame.width()) / 2,
                                                    (owner.height() - frame.height()) / 2);
    return {QPoint(Within(centred.x(), frame.width(), free.left(), free.right()),
                   Within(centred.y(), frame.height(), free.top(), free.bottom())),
            frame};
}

} // namespace widgets
