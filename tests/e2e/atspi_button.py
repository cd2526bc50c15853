#!/usr/bin/python3
"""Where a button of a running program is, read through the accessibility interface.

    atspi_button.py APP NAME_PREFIX SECONDS

Prints the screen position of the centre of the first push button whose accessible
name starts with NAME_PREFIX, as "x y". Exits 1 when there is none in time.
"""
import sys
import time

import pyatspi

from atspi_read import find_app, walk


def buttons(node):
    return (b for b in walk(node) if b.getRole() == pyatspi.ROLE_PUSH_BUTTON)


def main():
    app_name, prefix, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
    deadline = time.monotonic() + seconds
    app = find_app(app_name, seconds)
    while app is not None and time.monotonic() < deadline:
        for button in buttons(app):
            if button.name.startswith(prefix):
                box = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                print(box.x + box.width // 2, box.y + box.height // 2)
                return 0
        time.sleep(0.2)
    print(f"no button named {prefix}... in {app_name}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
