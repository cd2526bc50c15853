#!/usr/bin/env python3
"""check_plan_file.py FILE EXPECTED: compares a plan file the program wrote (.csv or
.xlsx) with the texts the window showed, written to EXPECTED by the test: the decimal
separator, the description and the four results tab-separated (then any results of the
bank's terms as "TAE: 5,12 %"), each on its own line, then the table tab-separated.
Prints what differs and exits 1."""
import sys

import plan_files


def main(path, expected_path):
    with open(expected_path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    sep, description, results = lines[0], lines[1], lines[2].split("\t")
    more = [tuple(result.split(": ", 1)) for result in results[4:]]
    table = [line.split("\t") for line in lines[3:] if line]
    if path.endswith(".csv"):
        plan_files.expect_same_table(plan_files.read_csv(path, sep), table, "CSV against the grid")
    else:
        plan_files.check_workbook(path, description, results[:4], table, sep, more)


if __name__ == "__main__":
    try:
        main(sys.argv[1], sys.argv[2])
    except plan_files.Mismatch as e:
        print(f"{sys.argv[1]}: {e}")
        sys.exit(1)
