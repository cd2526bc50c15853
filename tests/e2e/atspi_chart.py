#!/usr/bin/python3
"""The plan's chart of a running program under the pointer: its figures read through the
accessibility interface (the tooltip), the pointer moved by xdotool.

    atspi_chart.py APP INSTALMENTS SECONDS

With the chart named "Grafico del piano" in view, showing a plan of INSTALMENTS
instalments, checks that:
- resting the pointer on the plot shows an instalment's figures, and they stay while it
  rests (Qt's own tooltips would go);
- the x axis runs from the first instalment to the last: from two instalments found
  under the pointer the places of the first and the last follow; a little inside them
  the pointer finds those instalments, a little beyond them nothing.
Prints what it finds; exits 1 at the first check that fails. Each step waits for what it
needs (the figures shown, changed, or gone), up to SECONDS.
"""
import re
import subprocess
import sys
import time

import pyatspi

from atspi_read import find_app, unless_gone, walk
from atspi_tip import tooltip

# How long the figures must stay while the pointer rests: Qt asks for its own tooltip
# 0.7 s after the pointer stops and hides one 0.3 s after being told to.
RESTING_SECONDS = 3
# How far inside or beyond an end of the axis the pointer goes, in pixels: each reading
# is the nearest instalment, so an end found from two of them may be 2 or 3 pixels off.
INSIDE = 6
BEYOND = 15


def fail(message):
    print(f"FAIL: {message}")
    sys.exit(1)


def point(x, y):
    subprocess.run(["xdotool", "mousemove", "--sync", str(round(x)), str(round(y))],
                   check=True, timeout=60)


def instalment(text):
    """The instalment a tooltip's figures are of, or None for no figures."""
    match = re.match(r"Rata (\d+)", text or "")
    return int(match.group(1)) if match else None


def wait(app, seconds, condition, what):
    """The tooltip's text once `condition` holds of it (None: no tooltip)."""
    deadline = time.monotonic() + seconds
    while True:
        text = tooltip(app)
        if condition(text):
            return text
        if time.monotonic() > deadline:
            fail(f"{what}: the tooltip reads {text!r}")
        time.sleep(0.1)


def figures_at(app, seconds, x, y, unlike=None):
    """Points at (x, y) and returns the instalment whose figures show there (other than
    `unlike`, the one shown before)."""
    point(x, y)
    text = wait(app, seconds,
                lambda t: instalment(t) is not None and instalment(t) != unlike,
                f"no figures under the pointer at {round(x)},{round(y)}")
    return instalment(text)


def main():
    app_name, count, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    app = find_app(app_name, seconds)
    if app is None:
        fail(f"{app_name} is not on the accessibility bus")
    deadline = time.monotonic() + seconds
    canvas = None
    while canvas is None and time.monotonic() < deadline:
        canvas = unless_gone(lambda: next(
            (node for node in walk(app) if node.name == "Grafico del piano"
             and node.getState().contains(pyatspi.STATE_SHOWING)), None))
        if canvas is None:
            time.sleep(0.2)
    if canvas is None:
        fail("the chart is not in view")
    box = canvas.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    y = box.y + 0.35 * box.height  # within the plot, under the title
    left, right = box.x + 0.25 * box.width, box.x + 0.75 * box.width  # within the plot

    # Resting on the plot: figures, which stay.
    first_seen = figures_at(app, seconds, left, y)
    shown = tooltip(app)
    rested = time.monotonic() + RESTING_SECONDS
    while time.monotonic() < rested:
        now = tooltip(app)
        if now != shown:
            fail(f"the figures of instalment {first_seen} went while the pointer rested "
                 f"(now {now!r})")
        time.sleep(0.1)
    print(f"hover: instalment {first_seen}'s figures stay while the pointer rests")

    # Two instalments give the axis's scale; the first and the last lie at its ends.
    second_seen = figures_at(app, seconds, right, y, unlike=first_seen)
    per_pixel = (second_seen - first_seen) / (right - left)
    if per_pixel <= 0:
        fail(f"instalments {first_seen} then {second_seen} from left to right")
    last_x = right + (count - second_seen) / per_pixel
    first_x = left - (first_seen - 1) / per_pixel
    for end_x, inward, number in ((last_x, -1, count), (first_x, 1, 1)):
        near = figures_at(app, seconds, end_x + inward * INSIDE, y, unlike=second_seen)
        if abs(near - number) > 3:
            fail(f"{INSIDE} pixels inside the end of the axis: instalment {near}, not {number}")
        point(end_x - inward * BEYOND, y)
        wait(app, seconds, lambda t: t is None,
             f"{BEYOND} pixels beyond instalment {number} the plot goes on")
        second_seen = None
        print(f"axis: instalment {near} at its end, nothing {BEYOND} pixels beyond")
    return 0


if __name__ == "__main__":
    sys.exit(main())
