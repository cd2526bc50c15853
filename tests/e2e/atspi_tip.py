#!/usr/bin/python3
"""The tooltip a running program shows, read through the accessibility interface.

    atspi_tip.py APP SECONDS

Prints the text of the tooltip shown now, its lines joined by " | ", or nothing when
none is. Exits 1 when the application does not appear in time.
"""
import sys

import pyatspi

from atspi_read import find_app, unless_gone


def tooltip(app):
    """The text of the tooltip the application shows, or None. A window that went away
    while it was read (a tooltip hiding) shows nothing."""
    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        if window is not None and unless_gone(
                lambda: window.getRole() == pyatspi.ROLE_TOOL_TIP, False):
            return unless_gone(lambda: window.name)
    return None


def main():
    app = find_app(sys.argv[1], float(sys.argv[2]))
    if app is None:
        print(f"{sys.argv[1]} did not appear on the accessibility bus", file=sys.stderr)
        return 1
    text = tooltip(app)
    if text is not None:
        print(" | ".join(text.splitlines()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
