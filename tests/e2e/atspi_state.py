#!/usr/bin/python3
"""Waits, through the accessibility interface, until a running program has taken the
focus: keys sent before then may go astray.

    atspi_state.py APP WINDOW_PREFIX SECONDS [FOCUSED_NAME]

Exits 0 as soon as the application APP has an active window whose accessible name starts
with WINDOW_PREFIX and, when FOCUSED_NAME is given, the object that holds the focus in it
is named so. Otherwise, once SECONDS have passed, says what it saw and exits 1.
"""
import sys
import time

import pyatspi

from atspi_read import find_app, unless_gone, walk


def focused_names(window):
    """The names of the objects that say they hold the focus: besides the one that does,
    the current page tab of a page set says so whether its bar has the focus or not."""
    return [node.name for node in walk(window) if node.getState().contains(pyatspi.STATE_FOCUSED)]


def main():
    app_name, prefix, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
    wanted = sys.argv[4] if len(sys.argv) > 4 else None
    deadline = time.monotonic() + seconds
    app = find_app(app_name, seconds)
    seen = "no application"
    while app is not None and time.monotonic() < deadline:
        seen = "no active window"
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is None or not window.getState().contains(pyatspi.STATE_ACTIVE):
                continue
            seen = f"active: {window.name}"
            if not window.name.startswith(prefix):
                continue
            if wanted is None:
                return 0
            focus = unless_gone(lambda: focused_names(window))
            if focus is None:
                seen += ", changed while read"
                continue
            if wanted in focus:
                return 0
            seen += f", focus on {' / '.join(focus)}"
        time.sleep(0.1)
    print(f"{app_name}: no active window {prefix}... focused on {wanted} ({seen})",
          file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
