#!/usr/bin/python3
"""One control of a running program as a screen reader sees it, read through the
accessibility interface (AT-SPI).

    atspi_field.py APP WINDOW_PREFIX ROLE NAME SECONDS

For the first showing object of role ROLE ("text", "label"...) named NAME in the window
whose name starts with WINDOW_PREFIX, prints:
    text TEXT                (its text, for a text field)
    description TEXT         (what a screen reader is told besides its name)
    enabled yes|no
    focused yes|no
Exits 1 when there is none in time.
"""
import sys
import time

import pyatspi

from atspi_read import find_app, walk, windows


def yes(state, which):
    return "yes" if state.contains(which) else "no"


def main():
    app_name, window, role, name = sys.argv[1:5]
    seconds = float(sys.argv[5])
    deadline = time.monotonic() + seconds
    app = find_app(app_name, seconds)
    while app is not None and time.monotonic() < deadline:
        for node in (node for top in windows(app, window) for node in walk(top)):
            state = node.getState()
            if (node.getRoleName() != role or node.name != name
                    or not state.contains(pyatspi.STATE_SHOWING)):
                continue
            try:
                text = node.queryText()
                print(f"text {text.getText(0, text.characterCount)}")
            except NotImplementedError:
                pass
            print(f"description {node.description}")
            print(f"enabled {yes(state, pyatspi.STATE_ENABLED)}")
            print(f"focused {yes(state, pyatspi.STATE_FOCUSED)}")
            return 0
        time.sleep(0.2)
    print(f"no {role} named {name} in {window}...", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
