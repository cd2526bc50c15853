#!/usr/bin/python3
"""A grid of a running program as a screen reader sees it, read through the
accessibility interface (AT-SPI).

    atspi_grid.py APP GRID_NAME SECONDS

Prints, for the table whose accessible name is GRID_NAME:
    focused yes|no                 (whether the table holds the keyboard focus)
    current ROW COLUMN TEXT        (the current cell, among the rows in view; "current
                                    none" when no cell in view is current)
    extents X Y WIDTH HEIGHT       (on the screen)
Rows and columns are the table's: row 0 is the empty row, row k instalment k.
Exits 1 when the application or the table does not appear in time.
"""
import sys
import time

import pyatspi

from atspi_read import find_app, walk


def find_table(app, name, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for node in walk(app):
            if node.getRole() == pyatspi.ROLE_TABLE and node.name == name:
                return node
        time.sleep(0.2)
    return None


def open_table(app_name, table_name, seconds):
    """The table named table_name in the running app_name; None, with the reason on
    stderr, when either does not appear within seconds."""
    app = find_app(app_name, seconds)
    if app is None:
        print(f"{app_name} did not appear on the accessibility bus", file=sys.stderr)
        return None
    table = find_table(app, table_name, seconds)
    if table is None:
        print(f"no table named {table_name}", file=sys.stderr)
    return table


def current_cell(table):
    """The current cell among the rows in view: rows above the view and below it are
    not showing, so the walk stops at the first row past the view."""
    cells = table.queryTable()
    seen = False
    for row in range(cells.nRows):
        showing = False
        for column in range(cells.nColumns):
            cell = cells.getAccessibleAt(row, column)
            state = cell.getState()
            if not state.contains(pyatspi.STATE_SHOWING):
                continue
            showing = True
            if state.contains(pyatspi.STATE_FOCUSED):
                return row, column, cell.name
        if showing:
            seen = True
        elif seen:
            break
    return None


def main():
    table = open_table(sys.argv[1], sys.argv[2], float(sys.argv[3]))
    if table is None:
        return 1
    focused = table.getState().contains(pyatspi.STATE_FOCUSED)
    print(f"focused {'yes' if focused else 'no'}")
    current = current_cell(table)
    if current is None:
        print("current none")
    else:
        row, column, text = current
        print(f"current {row} {column} {text.strip()}")
    box = table.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    print(f"extents {box.x} {box.y} {box.width} {box.height}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
