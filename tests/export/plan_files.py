"""Reading the program's plan files back, as a spreadsheet user's tools read them.

A plan is compared with the texts the program showed for it: its description, its four
results (and those of the bank's terms after them) and its table (the header row, then
one row per row of the schedule with the number without its leading blank), amounts
written with the decimal separator `sep` and due dates as the text formats write them.
"""
import csv
import decimal
import io

import openpyxl

RESULT_NAMES = ["Rata", "Al mese", "Totale", "Interessi"]
FIRST_ROW = 7  # first instalment row of the workbook, as Excel counts


class Mismatch(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Mismatch(message)


def first_difference(got, expected):
    """Where two tables (lists of rows) first differ, as a short message naming the row
    and the column (both from 1); None when they are equal. Stops at the first
    difference, so that two tables of tens of thousands of rows compare in a moment."""
    for r, (a, b) in enumerate(zip(got, expected), start=1):
        if a != b:
            for c in range(max(len(a), len(b))):
                x = a[c] if c < len(a) else "<none>"
                y = b[c] if c < len(b) else "<none>"
                if x != y:
                    return f"row {r}, column {c + 1}: {x!r}, expected {y!r}"
    if len(got) != len(expected):
        return f"{len(got)} rows, expected {len(expected)}"
    return None


def expect_same_table(got, expected, what="table"):
    """Raises Mismatch at the first difference of two tables."""
    difference = first_difference(got, expected)
    expect(difference is None, f"{what}: {difference}")


def read_csv(path, sep):
    """The CSV file's records; checks RFC 4180 line ends and the separator for `sep`."""
    with open(path, "rb") as f:
        return read_csv_text(f.read(), sep)


def read_csv_text(data, sep):
    """The records of CSV bytes, as read_csv."""
    text = data.decode("utf-8")
    expect(text.endswith("\r\n") and "\n" not in text.replace("\r\n", ""),
           "CSV records must end with CR LF")
    delimiter = ";" if sep == "," else ","
    return list(csv.reader(io.StringIO(text, newline=""), delimiter=delimiter, strict=True))


def amount_text(value, sep):
    """The amount as the program writes it: its exact binary value to the cent, a half
    away from zero, never "-0.00"."""
    expect(isinstance(value, (int, float)) and not isinstance(value, bool),
           f"an amount stored as {type(value).__name__}: {value!r}")
    cents = decimal.Decimal(value).quantize(decimal.Decimal("0.01"), decimal.ROUND_HALF_UP)
    return f"{abs(cents) if cents == 0 else cents}".replace(".", sep)


def date_text(value, number_format):
    """A date cell as a spreadsheet shows it, for the formats the program writes: d, dd,
    m, mm and yyyy, with literal characters escaped by a backslash."""
    expect(hasattr(value, "year"), f"a date stored as {type(value).__name__}: {value!r}")
    fields = {"d": str(value.day), "dd": f"{value.day:02}", "m": str(value.month),
              "mm": f"{value.month:02}", "yyyy": f"{value.year:04}"}
    shown, i = "", 0
    while i < len(number_format):
        c = number_format[i]
        if c == "\\":
            shown += number_format[i + 1]
            i += 2
            continue
        run = len(number_format[i:]) - len(number_format[i:].lstrip(c))
        token = number_format[i:i + run]
        expect(token in fields, f"date format {number_format!r}: {token!r} not expected")
        shown += fields[token]
        i += run
    return shown


def shown_text(cell, sep):
    """A result's cell as the spreadsheet shows it: an amount, a rate in percent, a
    count or a date."""
    if cell.number_format == "0.00":
        return amount_text(cell.value, sep)
    if cell.number_format == "0.00 %":
        return amount_text(cell.value * 100, sep) + " %"
    if cell.is_date:
        return date_text(cell.value, cell.number_format)
    expect(isinstance(cell.value, int), f"{cell.coordinate}: {cell.value!r}")
    return str(cell.value)


def check_results(sheet, description, results, sep, more_results, result_names):
    """The description and the results above the table."""
    expect(sheet["A1"].value == description, f"description {sheet['A1'].value!r}")
    for i, (name, result) in enumerate(zip(result_names, results)):
        name_cell = sheet.cell(row=3, column=i + 1)
        value_cell = sheet.cell(row=4, column=i + 1)
        expect(name_cell.value == name, f"result name {name_cell.value!r}, not {name!r}")
        expect(amount_text(value_cell.value, sep) == result,
               f"{name}: {value_cell.value!r} shows other than {result!r}")
        expect(value_cell.number_format == "0.00", f"{name} format {value_cell.number_format}")
    got_more = []
    for column in range(len(result_names) + 1, sheet.max_column + 1):
        name = sheet.cell(row=3, column=column).value
        if name is not None:
            got_more.append((name, shown_text(sheet.cell(row=4, column=column), sep)))
    expect(got_more == list(more_results), f"results after the four {got_more}")


def check_workbook(path, description, results, table, sep, more_results=(),
                   result_names=RESULT_NAMES):
    """Checks the workbook against the plan's texts; raises Mismatch. `more_results` are
    the (name, text) pairs expected after the four, as the text format writes them. The
    table's columns are named by its header row: a "Scadenza" column holds dates, shown
    with the text given; "anticipo" and "preammortamento" rows have that text for a
    number."""
    book = openpyxl.load_workbook(path)
    values = openpyxl.load_workbook(path, data_only=True).active
    sheet = book.active
    check_results(sheet, description, results, sep, more_results, result_names)

    header, rows = table[0], table[1:]
    got_header = [sheet.cell(row=6, column=c + 1).value for c in range(len(header) + 1)]
    expect(got_header == header + [None], f"header {got_header}")
    expect(sheet.freeze_panes == f"A{FIRST_ROW}", f"frozen at {sheet.freeze_panes}")
    letter = {title: chr(ord("A") + c) for c, title in enumerate(header)}
    for k, row in enumerate(rows):
        r = FIRST_ROW + k
        for c, title in enumerate(header):
            cell = sheet.cell(row=r, column=c + 1)
            if title == "Rata n°":
                expect((isinstance(cell.value, int) and str(cell.value) == row[c]) or
                       (cell.value == row[c] and row[c] in ("anticipo", "preammortamento")),
                       f"row {r}: number {cell.value!r}, not {row[c]!r}")
            elif title == "Scadenza":
                expect(cell.is_date, f"row {r}: {cell.value!r} is not a date")
                shown = date_text(cell.value, cell.number_format)
                expect(shown == row[c], f"row {r}: date shown as {shown!r}, not {row[c]!r}")
            else:
                expect(amount_text(cell.value, sep) == row[c],
                       f"row {r} column {c + 1}: {cell.value!r} shows other than {row[c]!r}")
                expect(cell.number_format == "0.00", f"row {r}: format {cell.number_format}")

    total = FIRST_ROW + len(rows)
    last = total - 1
    expect(sheet.cell(row=total, column=1).value == "Totale", "no totals row")
    # The totals add up the amounts as computed: for a plan of whole periods (its total is
    # its instalment times its rows) they are the total interest and the amount lent.
    instalment, repaid = (float(text.replace(sep, ".")) for text in (results[0], results[2]))
    whole = bool(rows) and instalment != 0 and abs(repaid / instalment - len(rows)) < 0.01
    repaid_column = header.index("Capitale restituito")
    for title, result in (("Quota interessi", results[3]),
                          ("Quota capitale", rows[-1][repaid_column] if rows else "")):
        column = header.index(title) + 1
        formula = sheet.cell(row=total, column=column).value
        expect(formula == f"=SUM({letter[title]}{FIRST_ROW}:{letter[title]}{last})",
               f"total {formula!r}")
        shown = sum(round(float(row[column - 1].replace(sep, ".")), 2) for row in rows)
        stored = values.cell(row=total, column=column).value
        expect(isinstance(stored, (int, float)) and abs(stored - shown) < 0.005 * len(rows) + 1e-6,
               f"total of {title}: stored {stored!r}, rows add up to {shown}")
        expect(not whole or amount_text(stored, sep) == result,
               f"total of {title}: stored {stored!r}, not the plan's {result}")
    for c, title in enumerate(header):
        width = sheet.column_dimensions[chr(ord("A") + c)].width
        expect(width >= len(title), f"column {c + 1} {width} wide for {title!r}")
    expect(len(sheet._charts) == 1, f"{len(sheet._charts)} charts")
    chart = sheet._charts[0]
    expect(len(chart.series) == 2, f"{len(chart.series)} series in the chart")
    refs = [s.val.numRef.f for s in chart.series]
    expect(refs == [f"Piano!${letter[t]}${FIRST_ROW}:${letter[t]}${last}"
                    for t in ("Quota interessi", "Quota capitale")], f"chart series {refs}")


def check_year_workbook(path, description, results, table, sep, more_results=(),
                        result_names=RESULT_NAMES):
    """Checks the workbook of the plan year by year against its texts (the header row,
    then a row per row of the view, the total last); raises Mismatch. The periods are
    texts, the due dates dates, the amounts numbers shown to the cent."""
    sheet = openpyxl.load_workbook(path).active
    check_results(sheet, description, results, sep, more_results, result_names)
    header, rows = table[0], table[1:]
    got_header = [sheet.cell(row=6, column=c + 1).value for c in range(len(header) + 1)]
    expect(got_header == header + [None], f"header {got_header}")
    expect(sheet.freeze_panes == f"A{FIRST_ROW}", f"frozen at {sheet.freeze_panes}")
    for k, row in enumerate(rows):
        r = FIRST_ROW + k
        for c, title in enumerate(header):
            cell = sheet.cell(row=r, column=c + 1)
            if title == "Periodo":
                expect(cell.value == row[c], f"row {r}: period {cell.value!r}, not {row[c]!r}")
            elif title == "Scadenza":
                shown = date_text(cell.value, cell.number_format) if cell.value else ""
                expect(shown == row[c], f"row {r}: date shown as {shown!r}, not {row[c]!r}")
            else:
                expect(amount_text(cell.value, sep) == row[c],
                       f"row {r} column {c + 1}: {cell.value!r} shows other than {row[c]!r}")
                expect(cell.number_format == "0.00", f"row {r}: format {cell.number_format}")
    expect(sheet.cell(row=FIRST_ROW + len(rows), column=1).value is None, "rows after the total")
    expect(not sheet._charts, "a chart beside the plan by year")
