#!/usr/bin/python3
"""What a screen reader is told of the controls of a running program that have a given
role and name, read through the accessibility interface (AT-SPI).

    atspi_describe.py APP WINDOW_PREFIX ROLE NAME SECONDS

Prints, one line each in their order, the accessible description of every showing
object of role ROLE ("text", "label"...) named NAME in the windows whose names start
with WINDOW_PREFIX. Exits 1 when the application does not appear in time.
"""
import sys

import pyatspi

from atspi_read import find_app, walk, windows


def main():
    app_name, window, role, name = sys.argv[1:5]
    app = find_app(app_name, float(sys.argv[5]))
    if app is None:
        print(f"{app_name} did not appear on the accessibility bus", file=sys.stderr)
        return 1
    for node in (node for top in windows(app, window) for node in walk(top)):
        if (node.getRoleName() == role and node.name == name
                and node.getState().contains(pyatspi.STATE_SHOWING)):
            print(node.description)
    return 0


if __name__ == "__main__":
    sys.exit(main())
