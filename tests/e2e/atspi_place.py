#!/usr/bin/python3
"""Where a control of a running program is, read through the accessibility interface.

    atspi_place.py APP WINDOW_PREFIX ROLE NAME_PREFIX SECONDS [NUMBER]

Prints the screen position of the centre of the NUMBER-th (from 1; the first when not
given) showing object of role ROLE ("push button", "text", "page tab"...) whose
accessible name starts with NAME_PREFIX, in the window whose name starts with
WINDOW_PREFIX, as "x y". Exits 1 when there is none in time.
"""
import sys
import time

import pyatspi

from atspi_read import find_app, walk, windows


def main():
    app_name, window, role, prefix = sys.argv[1:5]
    seconds = float(sys.argv[5])
    number = int(sys.argv[6]) if len(sys.argv) > 6 else 1
    deadline = time.monotonic() + seconds
    app = find_app(app_name, seconds)
    while app is not None and time.monotonic() < deadline:
        found = [node for top in windows(app, window) for node in walk(top)
                 if node.getRoleName() == role and node.name.startswith(prefix)
                 and node.getState().contains(pyatspi.STATE_SHOWING)]
        if len(found) >= number:
            box = found[number - 1].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            print(box.x + box.width // 2, box.y + box.height // 2)
            return 0
        time.sleep(0.2)
    print(f"no {role} named {prefix}... (number {number}) in {window}...", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
