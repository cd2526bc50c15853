#!/usr/bin/python3
"""The comparison table of a running program as a screen reader sees it, read through
the accessibility interface (AT-SPI).

    atspi_comparison.py APP TABLE_NAME SECONDS

Prints, for the table whose accessible name is TABLE_NAME:
    rows N / columns N               (the table's size)
    row R HEADER                     (each row's header, as its description and cell)
    column C HEADER                  (each column's header)
    cell R C TEXT                    (each cell, as a screen reader reads it)
    focused R C                      (the cell that holds the table's current cell)
Exits 1 when the application or the table does not appear in time, or the table does
not offer the table interface.
"""
import sys

import pyatspi

from atspi_grid import open_table


def header_name(header):
    return header.name if header is not None else ""


def main():
    table = open_table(sys.argv[1], sys.argv[2], float(sys.argv[3]))
    if table is None:
        return 1
    cells = table.queryTable()
    print(f"rows {cells.nRows}")
    print(f"columns {cells.nColumns}")
    for row in range(cells.nRows):
        print(f"row {row} {cells.getRowDescription(row)} | "
              f"{header_name(cells.getRowHeader(row))}")
    for column in range(cells.nColumns):
        print(f"column {column} {cells.getColumnDescription(column)} | "
              f"{header_name(cells.getColumnHeader(column))}")
    for row in range(cells.nRows):
        for column in range(cells.nColumns):
            cell = cells.getAccessibleAt(row, column)
            print(f"cell {row} {column} {cell.name}")
            if cell.getState().contains(pyatspi.STATE_FOCUSED):
                print(f"focused {row} {column}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
