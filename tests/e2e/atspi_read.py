#!/usr/bin/python3
"""Reads a running program's window through the accessibility interface (AT-SPI).

    atspi_read.py APP SECONDS

Waits up to SECONDS for the application APP on the accessibility bus, then prints one
line per text field, in the order of the window: its accessible name, a tab, its text.
Exits 1 when the application does not appear in time.
"""
import sys
import time

import pyatspi
from gi.repository import GLib


def unless_gone(read, otherwise=None):
    """What read() gives, or `otherwise` when an object it reads went away meanwhile: the
    program rebuilds what changes (the focus moving, a tooltip hiding), and a poll reads
    it again on its next round."""
    try:
        return read()
    except GLib.GError:
        return otherwise


def find_app(name, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    return None


def windows(app, prefix):
    """The application's windows whose accessible names start with prefix."""
    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        if window is not None and window.name.startswith(prefix):
            yield window


def walk(node, depth=0):
    """Every object below node, but not the cells of a table: a plan has thousands."""
    if node is None or depth > 30:
        return
    yield node
    if node.getRole() == pyatspi.ROLE_TABLE:
        return
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def text_fields(node):
    for field in walk(node):
        if field.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY):
            text = field.queryText()
            yield field.name, text.getText(0, text.characterCount)


def main():
    app = find_app(sys.argv[1], float(sys.argv[2]))
    if app is None:
        print(f"{sys.argv[1]} did not appear on the accessibility bus", file=sys.stderr)
        return 1
    for name, text in text_fields(app):
        print(f"{name}\t{text}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
