#!/usr/bin/python3
"""What a screen reader learns about a running program's window, read through the
accessibility interface (AT-SPI), after a plan has been computed in panel 1.

    atspi_roles.py APP SECONDS

Prints one line per fact:
    window ROLE
    button CAPTION<tab>DESCRIPTION      (each push button that has a description)
    editable NAME<tab>yes|no            (each text field)
    rowheader GRID<tab>ROW<tab>HEADER   (the header of rows 0 to 2 of each table)
Exits 1 when the application does not appear in time.
"""
import sys

import pyatspi

from atspi_read import find_app, walk


def main():
    app = find_app(sys.argv[1], float(sys.argv[2]))
    if app is None:
        print(f"{sys.argv[1]} did not appear on the accessibility bus", file=sys.stderr)
        return 1
    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        print(f"window {window.getRoleName()}")
    for node in walk(app):
        role = node.getRole()
        if role == pyatspi.ROLE_PUSH_BUTTON and node.description:
            print(f"button {node.name}\t{node.description}")
        elif role in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY):
            editable = node.getState().contains(pyatspi.STATE_EDITABLE)
            print(f"editable {node.name}\t{'yes' if editable else 'no'}")
        elif role == pyatspi.ROLE_TABLE:
            table = node.queryTable()
            for row in range(min(3, table.nRows)):
                header = table.getRowHeader(row)
                print(f"rowheader {node.name}\t{row}\t{header.name if header else ''}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
