#!/usr/bin/python3
"""The column headers of a grid of a running program, read through the accessibility
interface (AT-SPI).

    atspi_headers.py APP GRID_NAME SECONDS

Prints, for the table whose accessible name is GRID_NAME:
    grid X WIDTH                 (the table's left edge and width on the screen)
    header X WIDTH TEXT          (each column's header, left to right)
Exits 1 when the table does not appear in time.
"""
import sys

import pyatspi

from atspi_grid import open_table


def main():
    table = open_table(sys.argv[1], sys.argv[2], float(sys.argv[3]))
    if table is None:
        return 1
    box = table.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    print(f"grid {box.x} {box.width}")
    cells = table.queryTable()
    for column in range(cells.nColumns):
        header = cells.getColumnHeader(column)
        if header is None:
            print(f"header none none column {column}")
            continue
        place = header.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print(f"header {place.x} {place.width} {header.name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
