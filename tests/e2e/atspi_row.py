#!/usr/bin/python3
"""One row of a grid of a running program, read through the accessibility interface.

    atspi_row.py APP GRID_NAME ROW SECONDS

Prints, for each column of row ROW (row 0 is the empty row, row k instalment k) of the
table whose accessible name is GRID_NAME, its header, a tab and the cell's text; prints
nothing when the table has no such row. Exits 1 when the table does not appear in time.
"""
import sys

from atspi_grid import open_table


def main():
    table = open_table(sys.argv[1], sys.argv[2], float(sys.argv[4]))
    if table is None:
        return 1
    cells = table.queryTable()
    row = int(sys.argv[3])
    if row >= cells.nRows:
        return 0
    for column in range(cells.nColumns):
        header = cells.getColumnHeader(column)
        cell = cells.getAccessibleAt(row, column)
        print(f"{header.name if header is not None else ''}\t{cell.name.strip()}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
