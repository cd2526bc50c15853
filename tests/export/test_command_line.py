#!/usr/bin/env python3
"""The command line as a user runs it: test_command_line.py PROGRAM.

Runs the built program as a process with no display, in every format and with every
kind of mistake, and reads what it wrote back with Python's csv module and openpyxl."""
import calendar
import datetime
import json
import locale
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

try:
    import plan_files
except ImportError as e:  # python3-openpyxl
    print(f"SKIP: {e}")
    sys.exit(77)

PROGRAM = None
WORKED = ["--importo", "100000", "--tasso", "5", "--anni", "20", "--frequenza", "mensile"]
HEADER = ["Rata n°", "Quota interessi", "Quota capitale", "Capitale restituito",
          "Capitale da restituire"]
# The table's titles in a terminal, each broken over two lines at its last blank.
TERMINAL_TITLES = ["Rata      Quota     Quota    Capitale  Capitale da",
                   "  n°  interessi  capitale  restituito   restituire"]
# The worked example with a first due date, and how each setting writes its dates.
DATED = WORKED + ["--prima-scadenza", "2025-01-31"]
DATE_FORMATS = {"C": ("%Y-%m-%d", "."), "it_IT.UTF-8": ("%d/%m/%Y", ","),
                "de_DE.UTF-8": ("%d.%m.%Y", ",")}


def due_dates(first, months, count):
    """Each instalment's due date: `months` apart, counted from the first date, on the
    last day of a month too short for its day."""
    dates = []
    for k in range(count):
        index = first.month - 1 + k * months
        year, month = first.year + index // 12, index % 12 + 1
        dates.append(datetime.date(year, month,
                                   min(first.day, calendar.monthrange(year, month)[1])))
    return dates


def setUpModule():
    # The regional settings the tests run under must be there for the C library too, as
    # on an Italian desktop: without them the program would silently stay in "C".
    try:
        for name in ("it_IT.UTF-8", "de_DE.UTF-8", "en_US.UTF-8"):
            locale.setlocale(locale.LC_ALL, name)
    except locale.Error as e:
        raise AssertionError(f"{name} is not installed (scripts/setup.sh generates it): {e}")
    finally:
        locale.setlocale(locale.LC_ALL, "C")


def run(args, locale="C", settings=None, **options):
    """Runs the program without any display, in the given regional settings (LC_ALL and
    LANG set to `locale`, or exactly the variables of `settings`)."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LANGUAGE")
           and not k.startswith("LC_")}
    env.update(settings if settings is not None else {"LC_ALL": locale, "LANG": locale})
    if "stdout" not in options:
        options["capture_output"] = True
    return subprocess.run([PROGRAM] + args, env=env, timeout=60, **options)


def text_table(output):
    return [line.split("\t") for line in output.decode("utf-8").split("\n") if line]


def terminal_parts(output):
    """The plan for a terminal: its description (its lines joined), its result lines (the
    four, then any of the bank's terms), the two title lines and the table's rows."""
    lines = output.decode("utf-8").split("\n")
    blank = lines.index("")
    description = " ".join(lines[:blank])
    second = lines.index("", blank + 1)
    results = lines[blank + 1:second]
    titles = lines[second + 1:second + 3]
    rows = lines[second + 3:]
    assert rows[-1] == "", "no line feed at the end"
    return description, results, titles, rows[:-1]


class Formats(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def same_table(self, got, expected, what="table"):
        difference = plan_files.first_difference(got, expected)
        if difference is not None:
            self.fail(f"{what}: {difference}")

    def plan(self, args, locale="C"):
        """The plan as tab-separated text, checked to be complete."""
        done = run(args + ["--formato", "tsv"], locale)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, b"")
        return text_table(done.stdout)

    def test_worked_example_in_every_format(self):
        table = self.plan(WORKED)
        self.assertEqual(table[0], HEADER)
        self.assertEqual(len(table), 241)
        self.assertEqual(table[1], ["1", "416.67", "243.29", "243.29", "99756.71"])
        self.assertEqual(table[-1][0], "240")
        self.assertEqual(table[-1][4], "0.00")

        done = run(WORKED)  # testo, the default
        self.assertEqual(done.returncode, 0)
        description, results, titles, rows = terminal_parts(done.stdout)
        self.assertEqual(description,
                         "Piano di restituzione per 100000 Euro in 20 anni con  240 rate di "
                         "659.96 Euro al tasso del 5 %, pagamento a fine periodo.")
        self.assertEqual([l.split() for l in results],
                         [["Rata:", "659.96"], ["Al", "mese:", "659.96"],
                          ["Totale:", "158389.38"], ["Interessi:", "58389.38"]])
        self.assertEqual(titles, TERMINAL_TITLES)
        self.assertEqual(len({len(l) for l in titles + rows}), 1, "columns not aligned")
        self.assertEqual(rows[0], "   1     416.67    243.29      243.29     99756.71")
        self.same_table([l.split() for l in rows], table[1:])
        for line in done.stdout.decode("utf-8").split("\n"):
            self.assertLessEqual(len(line), 80, line)

        done = run(WORKED + ["--formato", "csv"])
        self.same_table(plan_files.read_csv_text(done.stdout, "."), table)
        done = run(WORKED + ["--formato", "csv", "--output", "-"])
        self.same_table(plan_files.read_csv_text(done.stdout, "."), table, "--output -")
        done = run(WORKED + ["--formato", "csv", "--output", self.path("piano.csv")])
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"", b""))
        self.same_table(plan_files.read_csv(self.path("piano.csv"), "."), table)

        results = ["659.96", "659.96", "158389.38", "58389.38"]
        done = run(WORKED + ["--formato", "xlsx", "--output", self.path("piano.xlsx")])
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        plan_files.check_workbook(self.path("piano.xlsx"), description, results, table, ".")
        # The workbook to standard output, here a file of the test's.
        with open(self.path("out.xlsx"), "wb") as out:
            done = run(WORKED + ["--formato", "xlsx", "--output", "-"], stdout=out,
                       stderr=subprocess.PIPE)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        plan_files.check_workbook(self.path("out.xlsx"), description, results, table, ".")

    def test_figures_for_every_timing_and_frequency(self):
        # 100000 at 5 % over 20 years: instalments 1, 2 and the last, and the four results.
        cases = {
            ("fine", "semestrale"): (["1", "2500.00", "1483.62", "1483.62", "98516.38"],
                                     ["2", "2462.91", "1520.71", "3004.34", "96995.66"],
                                     ["40", "97.16", "3886.46", "100000.00", "0.00"],
                                     ["3983.62", "663.94", "159344.93", "59344.93"]),
            ("fine", "annuale"): (["1", "5000.00", "3024.26", "3024.26", "96975.74"],
                                  ["2", "4848.79", "3175.47", "6199.73", "93800.27"],
                                  ["20", "382.11", "7642.15", "100000.00", "0.00"],
                                  ["8024.26", "668.69", "160485.17", "60485.17"]),
            ("fine", "mensile"): (["1", "416.67", "243.29", "243.29", "99756.71"],
                                  ["2", "415.65", "244.30", "487.59", "99512.41"],
                                  ["240", "2.74", "657.22", "100000.00", "0.00"],
                                  ["659.96", "659.96", "158389.38", "58389.38"]),
            ("inizio", "semestrale"): (["1", "0.00", "3886.46", "3886.46", "96113.54"],
                                       ["2", "2402.84", "1483.62", "5370.09", "94629.91"],
                                       ["40", "94.79", "3791.67", "100000.00", "0.00"],
                                       ["3886.46", "647.74", "155458.47", "55458.47"]),
            ("inizio", "annuale"): (["1", "0.00", "7642.15", "7642.15", "92357.85"],
                                    ["2", "4617.89", "3024.26", "10666.41", "89333.59"],
                                    ["20", "363.91", "7278.24", "100000.00", "0.00"],
                                    ["7642.15", "636.85", "152843.02", "52843.02"]),
            ("inizio", "mensile"): (["1", "0.00", "657.22", "657.22", "99342.78"],
                                    ["2", "413.93", "243.29", "900.51", "99099.49"],
                                    ["240", "2.73", "654.49", "100000.00", "0.00"],
                                    ["657.22", "657.22", "157732.16", "57732.16"]),
            ("fine", "trimestrale"): (["1", "1250.00", "734.65", "734.65", "99265.35"],
                                      ["2", "1240.82", "743.84", "1478.49", "98521.51"],
                                      ["80", "24.50", "1960.15", "100000.00", "0.00"],
                                      ["1984.65", "661.55", "158772.19", "58772.19"]),
            ("inizio", "trimestrale"): (["1", "0.00", "1960.15", "1960.15", "98039.85"],
                                        ["2", "1225.50", "734.65", "2694.80", "97305.20"],
                                        ["80", "24.20", "1935.95", "100000.00", "0.00"],
                                        ["1960.15", "653.38", "156812.04", "56812.04"]),
        }
        words = {"fine": "pagamento a fine periodo.", "inizio": "pagamento ad inizio  periodo."}
        for (timing, frequency), (first, second, last, results) in cases.items():
            with self.subTest(timing=timing, frequency=frequency):
                args = WORKED[:6] + ["--frequenza", frequency, "--pagamento", timing]
                table = self.plan(args)
                self.assertEqual((table[1], table[2], table[-1]), (first, second, last))
                done = run(args)
                description, shown, _, _ = terminal_parts(done.stdout)
                self.assertTrue(description.endswith(words[timing]), description)
                self.assertIn(f"rate di {results[0]} Euro", description)
                self.assertEqual([line.split()[-1] for line in shown], results)
                self.assertEqual(len(table) - 1, int(description.split(" con ")[1].split()[0]))

    def test_regional_decimal_comma(self):
        # Qt takes the regional settings from the environment (LC_ALL, then LC_NUMERIC,
        # then LANG), and so does the C library, for which the locales are generated.
        point = self.plan(WORKED)
        comma = self.plan(WORKED, "it_IT.UTF-8")
        self.same_table(comma, [[t.replace(".", ",") for t in row] for row in point])
        settings = {
            "LANG alone": ({"LANG": "it_IT.UTF-8"}, b";"),
            "LC_NUMERIC over LANG": ({"LANG": "en_US.UTF-8", "LC_NUMERIC": "it_IT.UTF-8"}, b";"),
            "LC_ALL over LC_NUMERIC": ({"LC_ALL": "C", "LC_NUMERIC": "it_IT.UTF-8"}, b","),
            "German": ({"LANG": "de_DE.UTF-8"}, b";"),
            "nothing set": ({}, b","),
        }
        for name, (env, delimiter) in settings.items():
            with self.subTest(name):
                done = run(WORKED + ["--formato", "csv"], settings=env)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assertEqual(done.stdout.split(b"\r\n")[1].count(delimiter), 4)
        done = run(WORKED + ["--formato", "csv"], "it_IT.UTF-8")
        self.assertIn(b"1;416,67;243,29;243,29;99756,71\r\n", done.stdout)
        self.same_table(plan_files.read_csv_text(done.stdout, ","), comma)
        for locale in ("it_IT.UTF-8", "de_DE.UTF-8"):
            with self.subTest(locale):
                out = self.path(locale + ".xlsx")
                done = run(WORKED + ["--formato", "xlsx", "--output", out], locale)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                plan_files.check_workbook(out, (
                    "Piano di restituzione per 100000 Euro in 20 anni con  240 rate di 659,96 "
                    "Euro al tasso del 5 %, pagamento a fine periodo."),
                    ["659,96", "659,96", "158389,38", "58389,38"], comma, ",")

    def test_other_plans(self):
        cases = {
            "2.5 years": (["--importo", "100000", "--tasso", "5", "--anni", "2.5",
                           "--frequenza", "annuale"], 2, "20475.62",
                          "in 2.5 anni con  2 rate di 43542.68"),
            "start of period": (WORKED + ["--pagamento", "inizio"], 240, "0.00",
                                "pagamento ad inizio  periodo."),
            "largest plan": (["--importo", "100000", "--tasso", "5", "--anni", "2730.4",
                              "--frequenza", "mensile"], 32765, "0.00", "con  32765 rate"),
        }
        for name, (args, count, owed, phrase) in cases.items():
            with self.subTest(name):
                table = self.plan(args)
                self.assertEqual(len(table), count + 1)
                self.assertEqual(table[-1][4], owed)
                out = self.path(name + ".xlsx")
                done = run(args + ["--formato", "xlsx", "--output", out])
                self.assertEqual(done.returncode, 0, done.stderr)
                description, shown, _, rows = terminal_parts(run(args).stdout)
                self.assertIn(phrase, description)
                self.same_table([l.split() for l in rows], table[1:], "terminal text")
                results = [line.split(":")[1].strip() for line in shown]
                plan_files.check_workbook(out, description, results, table, ".")
                done = run(args + ["--formato", "csv", "--output", self.path(name + ".csv")])
                self.same_table(plan_files.read_csv(self.path(name + ".csv"), "."), table, "CSV")

    def test_due_dates_in_every_format_and_setting(self):
        # The dated plan is the plain one with a Scadenza column after Rata n°, its dates
        # in the setting's short date with four-digit years (ISO under C), read back from
        # the CSV as dates and from the workbook as date cells.
        dates = due_dates(datetime.date(2025, 1, 31), 1, 240)
        for locale, (pattern, sep) in DATE_FORMATS.items():
            with self.subTest(locale):
                plain = self.plan(WORKED, locale)
                table = self.plan(DATED, locale)
                self.assertEqual(table[0], HEADER[:1] + ["Scadenza"] + HEADER[1:])
                self.same_table([row[:1] + row[2:] for row in table], plain, "without dates")
                self.assertEqual(
                    [datetime.datetime.strptime(row[1], pattern).date() for row in table[1:]],
                    dates)
                self.assertEqual([row[1] for row in table[1:4]],
                                 [d.strftime(pattern) for d in dates[:3]])

                done = run(DATED + ["--formato", "csv"], locale)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.same_table(plan_files.read_csv_text(done.stdout, sep), table, "CSV")

                description, results, titles, rows = terminal_parts(run(DATED, locale).stdout)
                self.same_table([l.split() for l in rows], table[1:], "terminal text")
                self.assertEqual(titles[1].split()[:2], ["n°", "Scadenza"])
                self.assertEqual(results[4:], [f"TAE: 5{sep}12 %", f"TAEG: 5{sep}12 %",
                                               "Numero di rate: 240",
                                               "Ultima scadenza: " + dates[-1].strftime(pattern)])

                out = self.path(locale + ".xlsx")
                done = run(DATED + ["--formato", "xlsx", "--output", out], locale)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                plan_files.check_workbook(
                    out, description, [line.split()[-1] for line in results[:4]], table, sep,
                    [tuple(line.split(": ")) for line in results[4:]])
                sheet = plan_files.openpyxl.load_workbook(out).active
                self.assertEqual([sheet.cell(row=r, column=2).value for r in (7, 8, 246)],
                                 [datetime.datetime(d.year, d.month, d.day)
                                  for d in (dates[0], dates[1], dates[-1])])
                self.assertEqual((sheet["H3"].value, sheet["H4"].value),
                                 ("Ultima scadenza", datetime.datetime(2044, 12, 31)))

    def test_dates_before_the_spreadsheet_calendar(self):
        # A spreadsheet's dates start in 1900 and count a 29 February 1900 that never was:
        # earlier due dates are written as their text, the rest as dates.
        out = self.path("1900.xlsx")
        done = run(WORKED + ["--prima-scadenza", "1900-01-31", "--formato", "xlsx", "--output",
                             out], "it_IT.UTF-8")
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        sheet = plan_files.openpyxl.load_workbook(out).active
        self.assertEqual([sheet.cell(row=r, column=2).value for r in (7, 8, 9, 10)],
                         ["31/01/1900", "28/02/1900", datetime.datetime(1900, 3, 31),
                          datetime.datetime(1900, 4, 30)])
        self.assertEqual(sheet["B9"].number_format, "dd\\/mm\\/yyyy")

    def test_prepayments(self):
        # 100000 at 5 % over 20 years, monthly, with costs of 1500 and 2 a month and a
        # prepayment of 10000 with instalment 24, dated from 31 January 2025. Figures
        # worked out at 60 digits by carrying the balance forward (tests/exact_bank_terms.py);
        # the TAEG is the contract's, without the prepayment, the scenario's after it
        # (tests/exact_plan_types.py).
        bank = DATED + ["--spese-iniziali", "1500", "--spese-rata", "2"]
        instalment_24 = ["24", "2026-12-31", "392.25", "267.70", "6127.46", "93872.54"]
        prepaid = ["anticipo", "2026-12-31", "0.00", "10000.00", "16127.46", "83872.54"]
        cases = {
            "riduci durata": (
                ["--anticipo", "10000@24", "--riduci", "durata"], 207,
                {24: instalment_24, 25: prepaid,
                 26: ["25", "2027-01-31", "349.47", "310.49", "16437.95", "83562.05"],
                 207: ["206", "2042-02-28", "0.94", "226.57", "100000.00", "0.00"]},
                ["659.96", "659.96", "145518.44", "45518.44"],
                ["TAE: 5.12 %", "TAEG: 5.34 %", "TAEG dello scenario: 5.39 %",
                 "Interessi risparmiati: 12870.94", "Numero di rate: 206",
                 "Ultima scadenza: 2042-02-28"]),
            "riduci rata, the default": (
                ["--anticipo", "10000@24"], 241,
                {24: instalment_24, 25: prepaid,
                 26: ["25", "2027-01-31", "349.47", "240.18", "16367.64", "83632.36"],
                 241: ["240", "2044-12-31", "2.45", "587.21", "100000.00", "0.00"]},
                ["659.96", "659.96", "153203.85", "53203.85"],
                ["TAE: 5.12 %", "TAEG: 5.34 %", "TAEG dello scenario: 5.37 %",
                 "Rata dopo gli anticipi: 589.65", "Interessi risparmiati: 5185.53",
                 "Numero di rate: 240", "Ultima scadenza: 2044-12-31"]),
            "estinzione totale": (
                ["--anticipo", "93872.54@24", "--riduci", "durata"], 25,
                {24: instalment_24,
                 25: ["anticipo", "2026-12-31", "0.00", "93872.54", "100000.00", "0.00"]},
                None, None),
            "two given out of order, two on one instalment": (
                ["--anticipo", "300@30", "--anticipo", "10000@24", "--anticipo", "0.01@30"],
                243, {24: instalment_24, 25: prepaid,
                      32: ["anticipo", "2027-06-30", "0.00", "300.00"],
                      33: ["anticipo", "2027-06-30", "0.00", "0.01"],
                      34: ["31", "2027-07-31"]}, None, None),
        }
        for name, (args, count, rows, results, more) in cases.items():
            with self.subTest(name):
                table = self.plan(bank + args)
                self.assertEqual(len(table), count + 1)
                for number, row in rows.items():
                    self.assertEqual(table[number][:len(row)], row, f"row {number}")
                self.assertEqual(table[-1][-1], "0.00")
                description, shown, _, lines = terminal_parts(run(bank + args).stdout)
                self.same_table([l.split() for l in lines], table[1:], "terminal text")
                for line in lines:
                    self.assertLessEqual(len(line), 80, line)
                if results is None:
                    continue
                self.assertEqual([line.split()[-1] for line in shown[:4]], results)
                self.assertEqual(shown[4:], more)
                out = self.path(name + ".xlsx")
                done = run(bank + args + ["--formato", "xlsx", "--output", out])
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                plan_files.check_workbook(out, description, results, table, ".",
                                          [tuple(line.split(": ", 1)) for line in more])
                done = run(bank + args + ["--formato", "csv"])
                self.same_table(plan_files.read_csv_text(done.stdout, "."), table, "CSV")

    def test_rates_after_the_four_results(self):
        # The TAE and the TAEG (tst_bank_terms has their exact values) after the four
        # results, given any of the bank's options; a plain plan's text has only the four.
        cases = {
            "a plain plan": (WORKED, "C", None),
            "no costs": (WORKED + ["--spese-iniziali", "0"], "C",
                         ["TAE: 5.12 %", "TAEG: 5.12 %", "Numero di rate: 240"]),
            "--riduci alone": (WORKED + ["--riduci", "durata"], "C",
                               ["TAE: 5.12 %", "TAEG: 5.12 %", "Numero di rate: 240"]),
            "costs, Italian settings": (
                WORKED + ["--spese-iniziali", "1500", "--spese-rata", "3.5"], "it_IT.UTF-8",
                ["TAE: 5,12 %", "TAEG: 5,37 %", "Numero di rate: 240"]),
            "costs, start of period, German settings": (
                WORKED + ["--pagamento", "inizio", "--spese-iniziali", "1500", "--spese-rata",
                          "3.5"], "de_DE.UTF-8",
                ["TAE: 5,12 %", "TAEG: 5,38 %", "Numero di rate: 240"]),
            "quarterly": (WORKED[:6] + ["--frequenza", "trimestrale", "--spese-iniziali", "1500",
                                        "--spese-rata", "10"], "C",
                          ["TAE: 5.09 %", "TAEG: 5.35 %", "Numero di rate: 80"]),
            "a negative rate": (["--importo", "100000", "--tasso", "-5", "--anni", "20",
                                 "--frequenza", "mensile", "--pagamento", "inizio",
                                 "--spese-iniziali", "500", "--spese-rata", "1"], "C",
                                ["TAE: -4.89 %", "TAEG: -4.81 %", "Numero di rate: 240"]),
            "costs that eat up the amount: no TAEG, and why": (
                WORKED + ["--spese-iniziali", "100000"], "C",
                ["TAE: 5.12 %",
                 "TAEG: non calcolabile: le spese iniziali non lasciano nulla da prestare",
                 "Numero di rate: 240"]),
        }
        for name, (args, locale, more) in cases.items():
            with self.subTest(name):
                done = run(args, locale)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                _, shown, titles, _ = terminal_parts(done.stdout)
                self.assertEqual(shown[4:], more or [])
                if more is None:
                    self.assertEqual(titles, TERMINAL_TITLES)
                    continue
                sep = DATE_FORMATS[locale][1]
                table = self.plan(args, locale)
                out = self.path(name + ".xlsx")
                self.assertEqual(run(args + ["--formato", "xlsx", "--output", out],
                                     locale).returncode, 0)
                description, _, _, _ = terminal_parts(done.stdout)
                plan_files.check_workbook(out, description,
                                          [line.split()[-1] for line in shown[:4]], table, sep,
                                          [tuple(line.split(": ", 1)) for line in more])
                sheet = plan_files.openpyxl.load_workbook(out).active
                self.assertEqual(sheet["E4"].number_format, "0.00 %")

    def test_a_taeg_that_cannot_be_computed_says_why(self):
        # Nothing lent (costs that eat up the amount are among the rates' cases above):
        # the TAEG's place says why, in the text and in the workbook.
        cases = {
            "nothing lent": (["--importo", "0", "--spese-rata", "1"], "nessun importo prestato"),
        }
        for name, (args, why) in cases.items():
            with self.subTest(name):
                request = args + WORKED[2:]
                done = run(request)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                results = terminal_parts(done.stdout)[1]
                self.assertEqual(results[4:6], ["TAE: 5.12 %", f"TAEG: non calcolabile: {why}"])
                path = self.path("piano.xlsx")
                done = run(request + ["--formato", "xlsx", "--output", path])
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                sheet = plan_files.openpyxl.load_workbook(path).active
                names = [cell.value for cell in sheet[3]]
                self.assertEqual(sheet.cell(4, names.index("TAEG") + 1).value,
                                 f"non calcolabile: {why}")

    def test_a_terminal_of_80_columns(self):
        # Every line fits; a table too wide for one block is written in blocks of columns,
        # each starting with the rows' labels again, every column once and in order.
        durations = ",".join(str(y) for y in range(1, 21))
        cases = {
            "the largest amount of the window, with due dates": (
                ["--importo", "999999999999"] + DATED[2:6] +
                ["--frequenza", "annuale", "--prima-scadenza", "2025-01-31"], "  n°", 1),
            "a comparison of 20 durations": (WORKED + ["--confronto-anni", durations],
                                             "Tasso %", 3),
            "an amount of 50 digits": (["--importo", "1" + "0" * 49] + WORKED[2:4] +
                                       ["--anni", "1", "--frequenza", "semestrale"], "  n°", 4),
        }
        for name, (args, label, count) in cases.items():
            with self.subTest(name):
                done = run(args)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                lines = done.stdout.decode().split("\n")
                self.assertLessEqual(max(len(line) for line in lines), 80,
                                     max(lines, key=len))
                starts = [i for i, line in enumerate(lines) if line.startswith(label)]
                self.assertEqual(len(starts), count)
                tsv = run(args + ["--formato", "tsv"])
                rows = text_table(tsv.stdout)
                if count > 1:  # each block: the labels, then its own columns
                    blocks = [lines[i:j] for i, j in zip(starts, starts[1:] + [len(lines)])]
                    titles = [word for block in blocks for word in
                              re.split(r"\s{2,}", block[0].strip())[1:]]
                    self.assertEqual(len(titles), len(rows[0]) - 1, titles)
                    labels = [line.split()[0] for line in blocks[-1][1:] if line]
                    self.assertEqual(labels[-1], rows[-1][0])

    def test_the_manual_lists_the_helps_options(self):
        # Every option --help lists is in the manual page's list, with the same values.
        def entry(line):
            line = line.replace("\\", "").replace('"', "")
            line = re.sub(r"^\.[BIR]+ ", "", line)
            name = re.search(r"--([a-z-]+)", line)
            return name.group(1), re.sub(r"[\s,]", "", line[name.end():])

        done = run(["--help"])
        self.assertEqual(done.returncode, 0)
        # An option's line holds its help from the 28th column, when there is room.
        listed = dict(entry(line[:27] if line[26:27] == " " else line)
                      for line in done.stdout.decode("utf-8").split("\n")
                      if re.match(r"^  -", line))
        page = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                            "resources", "man", "pianorate.1")
        with open(page, encoding="utf-8") as f:
            lines = f.read().split("\n")
        options = lines[lines.index(".SH OPZIONI"):]
        options = options[:next(i for i, line in enumerate(options[1:], 1)
                                if line.startswith(".SH "))]
        documented = dict(entry(options[i + 1]) for i, line in enumerate(options)
                          if line == ".TP" and "\\-\\-" in options[i + 1])
        self.assertEqual(len(listed), 26)
        self.assertEqual(documented, listed)

    def test_help_and_version(self):
        done = run(["--help"])
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        help_text = done.stdout.decode("utf-8")
        for option in ["--importo", "--tasso", "--anni",
                       "--frequenza semestrale|annuale|mensile|trimestrale",
                       "--pagamento fine|inizio", "--formato testo|csv|tsv|xlsx",
                       "--output FILE", "-h, --help", "--version",
                       "--prima-scadenza AAAA-MM-GG", "--spese-iniziali IMPORTO",
                       "--spese-rata IMPORTO", "--anticipo IMPORTO@RATA",
                       "--riduci rata|durata", "--confronto-tassi LISTA",
                       "--confronto-anni LISTA",
                       "--confronto-valore rata|interessi|totale|taeg"]:
            self.assertIn(option, help_text)
        for line in help_text.split("\n"):
            self.assertLessEqual(len(line), 80, line)
        self.assertEqual(run(["-h"]).stdout, done.stdout)
        done = run(["--version"])
        self.assertEqual(done.returncode, 0)
        self.assertRegex(done.stdout.decode(), r"^pianorate \d+\.\d+\.\d+\n$")

    def test_standard_output_full(self):
        # Nothing can be written on /dev/full: exit 1 and one line on standard error, in
        # the user's language.
        cases = {
            "--help": (["--help"], "C", "No space left on device"),
            "-h": (["-h"], "C", "No space left on device"),
            "--version": (["--version"], "it_IT.UTF-8", "Spazio esaurito sul device"),
            "the plan": (WORKED, "de_DE.UTF-8", "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"),
            "a workbook": (WORKED + ["--formato", "xlsx", "--output", "-"], "C",
                           "No space left on device"),
        }
        for name, (args, locale, reason) in cases.items():
            with self.subTest(name), open("/dev/full", "wb") as full:
                done = run(args, locale, stdout=full, stderr=subprocess.PIPE)
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stderr.decode(),
                                 f"pianorate: impossibile scrivere sullo standard output: "
                                 f"{reason}\n")


def annuity(amount, tan, years, periods_per_year, start=False):
    """The textbook instalment, total and interest of a plan, for the comparison's cells."""
    rate = tan / 100 / periods_per_year
    n = years * periods_per_year
    if rate == 0:
        instalment = amount / n
    else:
        instalment = amount * rate / ((1 - (1 + rate) ** -n) * (1 + rate * (1 if start else 0)))
    return {"rata": instalment, "totale": instalment * n, "interessi": instalment * n - amount}


class Comparison(unittest.TestCase):
    """--confronto-tassi, --confronto-anni, --confronto-valore: the table of rates and
    durations instead of the plan, in every format."""
    ASKED = WORKED + ["--confronto-tassi", "4,5,0", "--confronto-anni", "10,20,2731"]
    HEADER = ["Tasso %", "10 anni", "20 anni", "2731 anni"]

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def check_cells(self, table, rates, years, value="rata", periods=12, start=False, sep="."):
        """Each cell against the textbook formula, to the cent; an empty cell past 32765
        instalments."""
        self.assertEqual(len(table), len(rates) + 1)
        for row, rate in zip(table[1:], rates):
            self.assertEqual(row[0], f"{rate:.2f}".replace(".", sep))
            for text, duration in zip(row[1:], years):
                if duration * periods > 32765:
                    self.assertIn(text, ("", None))
                    continue
                expected = annuity(100000, rate, duration, periods, start)[value]
                got = float(text.replace(sep, ".")) if isinstance(text, str) else text
                self.assertAlmostEqual(got, expected, delta=0.00501, msg=f"{rate} % {duration}")

    def test_every_format(self):
        rates, years = [4, 5, 0], [10, 20, 2731]
        done = run(self.ASKED + ["--formato", "tsv"])
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        table = [line.split("\t") for line in done.stdout.decode().split("\n") if line]
        self.assertEqual(table[0], self.HEADER)
        self.check_cells(table, rates, years)
        self.assertEqual(table[2][2], "659.96")

        for locale, sep in (("C", "."), ("it_IT.UTF-8", ",")):
            with self.subTest(locale=locale):
                done = run(self.ASKED + ["--formato", "csv"], locale)
                self.assertEqual(done.returncode, 0, done.stderr)
                csv_table = plan_files.read_csv_text(done.stdout, sep)
                self.assertEqual(csv_table[0], self.HEADER)
                self.check_cells(csv_table, rates, years, sep=sep)

        done = run(self.ASKED)  # testo
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = done.stdout.decode().split("\n")[:-1]
        self.assertEqual(len({len(line) for line in lines}), 1, "columns not aligned")
        self.assertEqual(lines[0].split(), ["Tasso", "%", "10", "anni", "20", "anni", "2731",
                                            "anni"])
        text_rows = [line.split() + [""] for line in lines[1:]]  # the empty last cell
        self.check_cells([self.HEADER] + [row[:4] for row in text_rows], rates, years)

        done = run(self.ASKED + ["--formato", "xlsx", "--output", self.path("c.xlsx")])
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        book = plan_files.openpyxl.load_workbook(self.path("c.xlsx"))
        sheet = book["Confronto"]
        rows = [list(r) for r in sheet.iter_rows(values_only=True)]
        self.assertEqual(rows[0], self.HEADER)
        for row in rows[1:]:
            self.assertIsInstance(row[0], (int, float))
            for cell in row[1:3]:
                self.assertIsInstance(cell, float)
        self.check_cells([self.HEADER] + [[f"{r[0]:.2f}"] + r[1:] for r in rows[1:]], rates,
                         years)
        self.assertIsNone(rows[1][3])
        self.assertIn("oltre 32765 rate", sheet["D2"].comment.text)
        scales = [(str(area.sqref), rule.type) for area in sheet.conditional_formatting
                  for rule in area.rules]
        self.assertEqual(scales, [("B2:D4", "colorScale")])
        colours = [c.rgb[-6:] for area in sheet.conditional_formatting for rule in area.rules
                   for c in rule.colorScale.color]
        self.assertEqual(len(colours), 3)
        self.assertEqual(sheet["C3"].number_format, "0.00")

    def test_defaults_and_values(self):
        # Only the value given: the default lists, TAN less to plus 1 point, 10 to 30 years.
        rates = [4 + 0.25 * k for k in range(9)]
        years = [10, 15, 20, 25, 30]
        for value in ("rata", "interessi", "totale"):
            with self.subTest(value=value):
                done = run(WORKED + ["--confronto-valore", value, "--formato", "tsv"])
                self.assertEqual(done.returncode, 0, done.stderr)
                table = text_table(done.stdout)
                self.assertEqual(table[0], ["Tasso %"] + [f"{y} anni" for y in years])
                self.check_cells(table, rates, years, value)
        # The plan's own years added, in order.
        done = run(WORKED[:4] + ["--anni", "12"] + WORKED[6:] + ["--confronto-tassi", "5",
                                                                 "--formato", "tsv"])
        self.assertEqual(text_table(done.stdout)[0],
                         ["Tasso %", "10 anni", "12 anni", "15 anni", "20 anni", "25 anni",
                          "30 anni"])

    def test_timings_and_frequencies(self):
        for frequency, periods in (("mensile", 12), ("trimestrale", 4), ("semestrale", 2),
                                   ("annuale", 1)):
            for timing in ("fine", "inizio"):
                with self.subTest(frequency=frequency, timing=timing):
                    done = run(WORKED[:6] + ["--frequenza", frequency, "--pagamento", timing,
                                             "--confronto-tassi", "0,3.5,12",
                                             "--confronto-anni", "1,7.5,30", "--formato",
                                             "tsv"])
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.check_cells(text_table(done.stdout), [0, 3.5, 12], [1, 7.5, 30],
                                     periods=periods, start=timing == "inizio")

    def test_taeg_with_costs(self):
        costs = ["--spese-iniziali", "1500", "--spese-rata", "2"]
        plain = run(WORKED + costs)
        taeg = [line for line in plain.stdout.decode().split("\n") if line.startswith("TAEG:")]
        self.assertEqual(len(taeg), 1)
        done = run(WORKED + costs + ["--confronto-valore", "taeg", "--confronto-tassi", "5",
                                     "--confronto-anni", "20,30", "--formato", "tsv"])
        self.assertEqual(done.returncode, 0, done.stderr)
        table = text_table(done.stdout)
        self.assertEqual(table[1][1] + " %", taeg[0].split(": ")[1])
        self.assertGreater(float(table[1][2]), 5.12)

    def test_as_fast_to_start_as_the_plan(self):
        # The table runs on the same process as the plan: no display is needed.
        done = subprocess.run([PROGRAM] + self.ASKED, capture_output=True, timeout=60,
                              env={"PATH": os.environ.get("PATH", ""), "LC_ALL": "C"})
        self.assertEqual(done.returncode, 0, done.stderr)


class Mistakes(unittest.TestCase):
    def check(self, args, status, *words):
        with tempfile.TemporaryDirectory() as d:
            done = subprocess.run([PROGRAM] + args, cwd=d, capture_output=True, timeout=60,
                                  env={"PATH": os.environ.get("PATH", ""), "LC_ALL": "C"})
            self.assertEqual(os.listdir(d), [], "a file was left behind")
        self.assertEqual(done.returncode, status, done.stderr)
        self.assertEqual(done.stdout, b"", "something was written")
        message = done.stderr.decode("utf-8")
        self.assertEqual(message.count("\n"), 1, message)
        self.assertTrue(message.startswith("pianorate: "), message)
        self.assertFalse(any(ord(c) < 32 or 127 <= ord(c) < 160 for c in message[:-1]),
                         f"control characters on the terminal: {message!r}")
        for word in words:
            self.assertIn(word, message)

    def test_usage_errors(self):
        def without(option):
            i = WORKED.index(option)
            return WORKED[:i] + WORKED[i + 2:]

        cases = {
            "unknown option": (WORKED + ["--mesi", "3"], "--mesi"),
            "missing value": (["--importo"], "--importo"),
            "missing value at the end": (WORKED + ["--output"], "--output"),
            "empty --output": (WORKED + ["--output", ""], "manca il nome del file di --output"),
            "not a number": (["--importo", "centomila"] + WORKED[2:], "--importo", "centomila"),
            "decimal comma": (["--tasso", "5,5"] + WORKED[:2] + WORKED[4:], "--tasso", "5,5"),
            "two points": (WORKED[:4] + ["--anni", "2.5.1"] + WORKED[6:], "--anni",
                           '"2.5.1" non è un numero'),
            "trailing letters": (WORKED[:4] + ["--anni", "20anni"] + WORKED[6:], "--anni",
                                 "20anni"),
            "empty number": (WORKED[:4] + ["--anni", ""] + WORKED[6:], "--anni"),
            "control characters shown escaped": (["--importo", "5\x1b[2J\x07"] + WORKED[2:],
                                                 '--importo "5\\x1b[2J\\x07" non è un numero'),
            "unknown frequency": (WORKED[:6] + ["--frequenza", "settimanale"], "--frequenza",
                                  "settimanale"),
            "unknown timing": (WORKED + ["--pagamento", "dopo"], "--pagamento", "dopo"),
            "unknown format": (WORKED + ["--formato", "pdf"], "--formato", "pdf"),
            "xlsx to the terminal": (WORKED + ["--formato", "xlsx"], "--output"),
            "--importo left out": (without("--importo"), "pianorate: manca l'opzione --importo\n"),
            "--tasso left out": (without("--tasso"), "pianorate: manca l'opzione --tasso\n"),
            "--anni left out": (without("--anni"), "pianorate: manca l'opzione --anni\n"),
            "--frequenza left out": (without("--frequenza"),
                                     "pianorate: manca l'opzione --frequenza\n"),
            "a stray argument": (WORKED + ["piano.csv"], "piano.csv"),
            "unknown frequency, the four listed": (
                WORKED[:6] + ["--frequenza", "quadrimestrale"],
                "non è tra semestrale, annuale, mensile, trimestrale"),
            "a date in the regional style": (
                DATED[:-1] + ["31/01/2025"],
                'il valore di --prima-scadenza "31/01/2025" non è una data AAAA-MM-GG\n'),
            "a date that does not exist": (DATED[:-1] + ["2025-02-30"], "--prima-scadenza",
                                           "2025-02-30"),
            "a date without its zeros": (DATED[:-1] + ["2025-1-31"], "--prima-scadenza",
                                         "2025-1-31"),
            "year 0": (DATED[:-1] + ["0000-01-01"], "--prima-scadenza", "0000-01-01"),
            "an empty date": (DATED[:-1] + [""], "--prima-scadenza"),
            "missing date": (WORKED + ["--prima-scadenza"],
                             "manca il valore dell'opzione --prima-scadenza"),
            "costs with a decimal comma": (WORKED + ["--spese-iniziali", "1500,50"],
                                           '--spese-iniziali "1500,50" non è un numero'),
            "costs with two points": (WORKED + ["--spese-rata", "1.2.3"],
                                      '--spese-rata "1.2.3" non è un numero'),
            "negative costs": (WORKED + ["--spese-rata", "-2"],
                               'il valore di --spese-rata "-2" è negativo\n'),
            "a prepayment without @": (
                WORKED + ["--anticipo", "10000"],
                'il valore di --anticipo "10000" non è nella forma IMPORTO@RATA'),
            "a prepayment with two @": (WORKED + ["--anticipo", "10000@2@3"], "--anticipo",
                                        "10000@2@3", "IMPORTO@RATA"),
            "a prepayment's amount with a comma": (
                WORKED + ["--anticipo", "10000,50@24"],
                'l\'importo di --anticipo "10000,50@24" non è un numero'),
            "a prepayment with no amount": (WORKED + ["--anticipo", "@24"],
                                            'l\'importo di --anticipo "@24"'),
            "a prepayment's instalment with a point": (
                WORKED + ["--anticipo", "10000@24.5"],
                'la rata di --anticipo "10000@24.5" non è un numero di rata'),
            "a prepayment's instalment in words": (WORKED + ["--anticipo", "10000@ventiquattro"],
                                                   "la rata di --anticipo", "ventiquattro"),
            "a prepayment's instalment negative": (WORKED + ["--anticipo", "10000@-1"],
                                                   "la rata di --anticipo", "10000@-1"),
            "a prepayment with no instalment": (WORKED + ["--anticipo", "10000@"],
                                                'la rata di --anticipo "10000@"'),
            "the wrong one of two prepayments named": (
                WORKED + ["--anticipo", "100@2", "--anticipo", "100@x"], '"100@x"'),
            "missing prepayment": (WORKED + ["--anticipo"],
                                   "manca il valore dell'opzione --anticipo"),
            "unknown effect": (WORKED + ["--riduci", "tempo"],
                               'il valore di --riduci "tempo" non è tra rata, durata'),
            **{f"{option}{' in a comparison' if extra else ''} beyond the doubles": (
                [a if a != value else "9" * 400 for a in WORKED + extra],
                f'il valore di --{option} "{"9" * 400}" è troppo grande\n')
               for option, value, extra in (("importo", "100000", []), ("tasso", "5", []),
                                            ("anni", "20", []),
                                            ("tasso", "5", ["--confronto-anni", "10"]))},
            "a prepayment beyond the doubles": (
                WORKED + ["--anticipo", "9" * 400 + "@3"],
                f'l\'importo di --anticipo "{"9" * 400}@3" è troppo grande\n'),
            "--help given a value": (["--help=x"], "pianorate: l'opzione --help non prende "
                                                   "valori\n"),
            "--version given a value": (["--version=1"], "pianorate: l'opzione --version non "
                                                         "prende valori\n"),
            "-h given a value": (["-h=1"], "pianorate: l'opzione --help non prende valori\n"),
            "a flag of the plan given a value": (WORKED + ["--per-anno=si"],
                                                 "l'opzione --per-anno non prende valori"),
        }
        for name, (args, *words) in cases.items():
            with self.subTest(name):
                self.check(args, 2, *words)

    def test_an_option_given_twice(self):
        # A value the user gave twice is refused, naming the option; --anticipo repeats.
        cases = {
            "--importo": WORKED + ["--importo", "5000"],
            "--frequenza": WORKED + ["--frequenza", "mensile"],
            "--spese-iniziali": WORKED + ["--spese-iniziali", "1", "--spese-iniziali", "2"],
            "--output": WORKED + ["--output", "a.csv", "--output=b.csv"],
            "--confronto-anni": WORKED + ["--confronto-anni", "5", "--confronto-anni", "6"],
            "--grafico": WORKED + ["--grafico", "a.png", "--grafico", "b.png"],
        }
        for name, args in cases.items():
            with self.subTest(name):
                self.check(args, 2, f"pianorate: l'opzione {name} si può dare una volta sola\n")
        done = run(WORKED + ["--anticipo", "1000@2", "--anticipo", "1000@3"])
        self.assertEqual((done.returncode, done.stderr), (0, b""))

    def test_comparison_mistakes(self):
        many = ",".join(str(i) for i in range(1, 202))
        cases = {
            "rates not numbers": (["--confronto-tassi", "4,cinque"], "--confronto-tassi",
                                  '"cinque" non è un numero'),
            "decimal comma": (["--confronto-tassi", "4,5;5"], "--confronto-tassi", "4,5;5"),
            "empty list": (["--confronto-anni", ""], "--confronto-anni", "la lista è vuota"),
            "empty entry": (["--confronto-anni", "10,,20"], "--confronto-anni", "vuoto"),
            "exponent": (["--confronto-anni", "1e2"], "--confronto-anni", "1e2"),
            "201 entries": (["--confronto-anni", many], "--confronto-anni", "più di 200 valori"),
            "201 rates": (["--confronto-tassi", many], "--confronto-tassi", "più di 200 valori"),
            "unknown value": (["--confronto-valore", "media"], "--confronto-valore", "media"),
            "taeg without costs": (["--confronto-valore", "taeg"], "--confronto-valore",
                                   "--spese-iniziali"),
            "with prepayments": (["--confronto-tassi", "5", "--anticipo", "1000@2"],
                                 "--anticipo"),
            "with a first due date": (["--confronto-anni", "5", "--prima-scadenza",
                                       "2025-01-31"], "--prima-scadenza"),
            "missing list": (["--confronto-tassi"], "--confronto-tassi"),
            "control characters in a rate": (
                ["--confronto-tassi", "4,\x1b[2J"],
                '--confronto-tassi "4,\\x1b[2J" non è una lista di numeri separati da virgole: '
                '"\\x1b[2J" non è un numero\n'),
            "control characters in a duration": (
                ["--confronto-anni", "\u200f1\x07"],
                '"\\u200f1\\x07" non è un numero\n'),
        }
        for name, (more, *words) in cases.items():
            with self.subTest(name):
                self.check(WORKED + more, 2, *words)
        # 200 entries are taken.
        done = run(WORKED + ["--confronto-anni", ",".join(str(i) for i in range(1, 201)),
                             "--formato", "tsv"])
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(len(text_table(done.stdout)[0]), 201)

    def test_plans_that_cannot_be_shown(self):
        # The reason is the one the window's instalment box shows.
        cases = {
            "no instalments": ("0", "5", "mensile", "nessuna rata"),
            "no whole instalment": ("0.3", "5", "annuale", "nessuna rata"),
            "too many instalments": ("2730.5", "5", "mensile", "oltre 32765 rate"),
            "rate of -100 % a period": ("20", "-1200", "mensile", "tasso di -100 % a periodo o meno"),
        }
        for name, (years, rate, frequency, why) in cases.items():
            for output in (["--output", "piano.csv", "--formato", "csv"], []):
                with self.subTest(name, output=output):
                    self.check(["--importo", "100000", "--tasso", rate, "--anni", years,
                                "--frequenza", frequency] + output, 1,
                               f"pianorate: nessun piano per questi valori: {why}\n")

    def test_a_comparison_with_no_plan_in_any_cell(self):
        # The reason every cell gives; nothing written, to the terminal or a file.
        cases = {
            "no instalments": (["--confronto-anni", "0,0.01"], "nessuna rata"),
            "rates of -100 % a period": (["--confronto-tassi", "-1200,-1300"],
                                         "tasso di -100 % a periodo o meno"),
        }
        for name, (args, why) in cases.items():
            for output in (["--output", "confronto.csv", "--formato", "csv"], []):
                with self.subTest(name, output=output):
                    self.check(WORKED + args + output, 1,
                               f"pianorate: nessun piano nel confronto per questi valori: {why}\n")

    def test_bank_terms_the_calculation_refuses(self):
        # The calculation's reason, and the prepayment refused as the user wrote it.
        cases = {
            "above the balance": (["--anticipo", "200000@3"],
                                  'anticipo oltre il capitale da restituire (--anticipo '
                                  '"200000@3")'),
            "the second of two, above the balance": (
                ["--anticipo", "100@2", "--anticipo", "99700@3"],
                'anticipo oltre il capitale da restituire (--anticipo "99700@3")'),
            "the first given of two, above the balance": (
                ["--anticipo", "200000@3", "--anticipo", "100@2"],
                'anticipo oltre il capitale da restituire (--anticipo "200000@3")'),
            "after the last instalment": (["--anticipo", "100@241"],
                                          'anticipo su una rata fuori dal piano (--anticipo '
                                          '"100@241")'),
            "with instalment 0": (["--anticipo", "100@0"],
                                  'anticipo su una rata fuori dal piano (--anticipo "100@0")'),
            "an instalment beyond any plan": (
                ["--anticipo", "100@99999999999999999999"],
                'anticipo su una rata fuori dal piano (--anticipo "100@99999999999999999999")'),
            "after the plan has ended": (
                ["--anticipo", "93872.54@24", "--anticipo", "1@30"],
                'anticipo su una rata fuori dal piano (--anticipo "1@30")'),
            "beyond a plan shortened": (
                ["--anticipo", "50000@1", "--anticipo", "10@230", "--riduci", "durata"],
                'anticipo su una rata fuori dal piano (--anticipo "10@230")'),
            "zero": (["--anticipo", "0@3"], 'anticipo non positivo (--anticipo "0@3")'),
            "negative": (["--anticipo", "-5@3"], 'anticipo non positivo (--anticipo "-5@3")'),
            "due dates past 9999": (["--prima-scadenza", "9990-01-01"],
                                    "scadenze oltre l'anno 9999"),
        }
        for name, (args, why) in cases.items():
            for output in (["--output", "piano.xlsx", "--formato", "xlsx"], []):
                with self.subTest(name, output=output):
                    self.check(WORKED + args + output, 1,
                               f"pianorate: nessun piano per questi valori: {why}\n")

    def test_a_file_that_cannot_be_written(self):
        with tempfile.TemporaryDirectory() as d:
            target = os.path.join(d, "piano.xlsx")
            os.mkdir(target)  # a folder where the file should go
            for fmt in ("csv", "xlsx"):
                for locale, reason in (("C", "Is a directory"), ("it_IT.UTF-8", "È una directory")):
                    with self.subTest(fmt, locale=locale):
                        done = run(WORKED + ["--formato", fmt, "--output", target], locale)
                        self.assertEqual(done.returncode, 1)
                        self.assertEqual(done.stderr.decode(),
                                         f'pianorate: impossibile scrivere "{target}": {reason}\n')
                        self.assertEqual(sorted(os.listdir(d)), ["piano.xlsx"])
                        self.assertEqual(os.listdir(target), [])
            # An amount of 40,000 digits makes a description longer than a cell holds.
            long_amount = "0." + "0" * 40000 + "1"
            path = os.path.join(d, "lungo.xlsx")
            done = run(["--importo", long_amount] + WORKED[2:] + ["--formato", "xlsx", "--output",
                                                                  path])
            self.assertEqual((done.returncode, done.stderr.decode()),
                             (1, f'pianorate: impossibile scrivere "{path}": la descrizione del '
                                 f'piano supera i 32767 caratteri di una cella\n'))
            self.assertEqual(sorted(os.listdir(d)), ["piano.xlsx"])
            missing = os.path.join(d, "missing", "piano.txt")
            done = run(WORKED + ["--output", missing])
            self.assertEqual(done.returncode, 1)
            self.assertEqual(done.stderr.decode(),
                             f'pianorate: impossibile scrivere "{missing}": '
                             f'No such file or directory\n')
            self.assertEqual(sorted(os.listdir(d)), ["piano.xlsx"])

    def test_without_the_workbook_module(self):
        # A program whose workbook module is missing writes no workbook of any kind: one
        # line names the module, the old file stays as it was and nothing is left beside
        # it; the text formats are still written.
        with tempfile.TemporaryDirectory() as d:
            alone = os.path.join(d, "pianorate")
            shutil.copy(PROGRAM, alone)
            scenario = os.path.join(d, "s.pianorate")
            with open(scenario, "w", encoding="utf-8") as f:
                json.dump({"formato": "pianorate-scenario", "versione": 1, "nome": "",
                           "importo": "100000", "tasso": "5", "anni": "20",
                           "frequenza": "mensile"}, f)
            target = os.path.join(d, "piano.xlsx")
            old = b"the workbook written before"
            cases = {"plan": WORKED, "comparison": Comparison.ASKED,
                     "scenarios": ["--scenario", scenario, "--scenario", scenario]}
            for name, args in cases.items():
                with self.subTest(name):
                    with open(target, "wb") as f:
                        f.write(old)
                    done = subprocess.run([alone] + args + ["--formato", "xlsx", "--output",
                                                            target],
                                          env={"LC_ALL": "it_IT.UTF-8"}, capture_output=True,
                                          timeout=60)
                    self.assertEqual((done.returncode, done.stdout, done.stderr.decode()),
                                     (1, b"", f'pianorate: impossibile scrivere "{target}": '
                                              f'manca il modulo pianorate-workbook.so\n'))
                    with open(target, "rb") as f:
                        self.assertEqual(f.read(), old)
                    self.assertEqual(sorted(os.listdir(d)),
                                     ["piano.xlsx", "pianorate", "s.pianorate"])
            done = subprocess.run([alone] + WORKED + ["--formato", "csv"], env={"LC_ALL": "C"},
                                  capture_output=True, timeout=60)
            self.assertEqual((done.returncode, done.stderr), (0, b""))
            self.assertEqual(plan_files.read_csv_text(done.stdout, ".")[1],
                             ["1", "416.67", "243.29", "243.29", "99756.71"])

    def test_window_without_a_display(self):
        # None named; one named that nothing answers on; a platform Qt does not have.
        for named in ({}, {"DISPLAY": ":4321"}, {"QT_QPA_PLATFORM": "nonesuch"}):
            with self.subTest(named=named):
                done = subprocess.run([PROGRAM], capture_output=True, timeout=60,
                                      env={"PATH": os.environ.get("PATH", ""), **named})
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stderr.decode().count("\n"), 1)
                self.assertIn("schermo", done.stderr.decode())
                for name, value in named.items():
                    self.assertIn(f"{name}={value}", done.stderr.decode())


# The Italian worked example: 100000 at 5 % over 10 years, annual.
ITALIAN = ["--importo", "100000", "--tasso", "5", "--anni", "10", "--frequenza", "annuale",
           "--ammortamento", "italiano"]


class PlanTypes(unittest.TestCase):
    """The Italian plan, rates that change, the pre-amortisation and the plan by year."""
    check = Mistakes.check

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def table(self, args, locale="C"):
        done = run(args + ["--formato", "tsv"], locale)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        return text_table(done.stdout)

    def shown(self, args, locale="C"):
        """The description, the result lines and the rows of the terminal text."""
        done = run(args, locale)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        for line in done.stdout.decode("utf-8").split("\n"):
            self.assertLessEqual(len(line), 80, line)
        description, results, _, rows = terminal_parts(done.stdout)
        return description, results, rows

    def test_italian_worked_example(self):
        # The first instalment 15000.00 (10000.00 principal, 5000.00 interest), the last
        # 10500.00, interest 27500.00: in place of the one instalment, the first and the
        # last.
        description, results, rows = self.shown(ITALIAN)
        self.assertEqual(description,
                         "Piano di restituzione all'italiana per 100000 Euro in 10 anni con  10 "
                         "rate da 15000.00 a 10500.00 Euro al tasso del 5 %, pagamento a fine "
                         "periodo.")
        self.assertEqual(results, ["Prima rata:  15000.00", "Ultima rata: 10500.00",
                                   "Totale:      127500.00", "Interessi:   27500.00"])
        table = self.table(ITALIAN)
        self.assertEqual(table[0], HEADER)
        self.assertEqual(len(table), 11)
        self.assertEqual(table[1], ["1", "5000.00", "10000.00", "10000.00", "90000.00"])
        self.assertEqual(table[10], ["10", "500.00", "10000.00", "100000.00", "0.00"])
        self.assertEqual([line.split() for line in rows], table[1:])
        done = run(ITALIAN + ["--formato", "csv"], "it_IT.UTF-8")
        self.assertEqual(plan_files.read_csv_text(done.stdout, ",")[1],
                         ["1", "5000,00", "10000,00", "10000,00", "90000,00"])
        out = self.path("italiano.xlsx")
        done = run(ITALIAN + ["--formato", "xlsx", "--output", out])
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        plan_files.check_workbook(out, description,
                                  ["15000.00", "10500.00", "127500.00", "27500.00"], table, ".",
                                  result_names=["Prima rata", "Ultima rata", "Totale",
                                                "Interessi"])
        # With the bank's terms: the TAE, and the TAEG, the contract's.
        _, results, _ = self.shown(ITALIAN + ["--spese-iniziali", "1500", "--spese-rata", "3.5"])
        self.assertEqual(results[4:], ["TAE: 5.00 %", "TAEG: 5.34 %", "Numero di rate: 10"])

    def test_french_by_its_name_changes_nothing(self):
        for args in (WORKED, WORKED + ["--spese-iniziali", "0", "--anticipo", "10000@24"]):
            with self.subTest(args=args):
                plain = run(args)
                named = run(args + ["--ammortamento", "francese"])
                self.assertEqual((named.returncode, named.stdout), (0, plain.stdout))

    def test_rates_that_change(self):
        # 6 % from instalment 25 (tests/exact_plan_types.py): the instalments left
        # recomputed, the contract's TAEG beside the scenario's.
        args = WORKED + ["--tasso-da", "25@6", "--spese-iniziali", "1500", "--spese-rata", "3.5"]
        _, results, rows = self.shown(args)
        self.assertEqual(results, ["Rata:      659.96", "Al mese:   659.96",
                                   "Totale:    169567.48", "Interessi: 69567.48",
                                   "TAE: 5.12 %", "TAEG: 5.37 %", "TAEG dello scenario: 6.19 %",
                                   "Numero di rate: 240"])
        table = self.table(args)
        for number in (24, 25, 240):
            instalment = float(table[number][1]) + float(table[number][2])
            expected = 659.96 if number == 24 else 711.71
            self.assertAlmostEqual(instalment, expected, delta=0.011, msg=f"instalment {number}")
        self.assertEqual(table[-1][-1], "0.00")
        # A cap below the first rate: every rate at the cap, the TAE too.
        capped = ["--importo", "100000", "--tasso", "5", "--anni", "20", "--frequenza",
                  "annuale", "--tasso-da", "10@6", "--tetto", "4.5", "--spese-iniziali", "1500",
                  "--spese-rata", "3.5"]
        _, results, _ = self.shown(capped)
        self.assertEqual(results[0], "Rata:      7687.61")
        self.assertEqual(results[4:7], ["TAE: 4.50 %", "TAEG: 4.68 %",
                                        "TAEG dello scenario: 4.68 %"])

    def test_pre_amortisation(self):
        # From 20 January to 1 February 2025, the first period's start: 12 days of interest
        # on 100000 at 5 %, 100000 x 5 x 12 / 36500 = 164.38, or / 36000 = 166.67, added to
        # the plan's 58389.377 of interest.
        args = WORKED + ["--prima-scadenza", "2025-03-01", "--erogazione", "2025-01-20"]
        for days, interest, total in ((None, "164.38", "58553.76"), ("365", "164.38", "58553.76"),
                                      ("360", "166.67", "58556.04")):
            with self.subTest(days=days):
                more = ["--giorni", days] if days else []
                table = self.table(args + more)
                self.assertEqual(table[0][:2], ["Rata n°", "Scadenza"])
                self.assertEqual(table[1], ["preammortamento", "2025-02-01", interest, "0.00",
                                            "0.00", "100000.00"])
                self.assertEqual(table[2][:2], ["1", "2025-03-01"])
                self.assertEqual(len(table), 242)
                _, results, rows = self.shown(args + more)
                self.assertEqual(results[3].split(), ["Interessi:", total])
                self.assertEqual([line.split() for line in rows], table[1:])
        description, results, _ = self.shown(args)
        out = self.path("preammortamento.xlsx")
        done = run(args + ["--formato", "xlsx", "--output", out])
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        plan_files.check_workbook(out, description, [r.split()[-1] for r in results[:4]],
                                  self.table(args), ".",
                                  [tuple(line.split(": ")) for line in results[4:]])

    def test_by_year(self):
        # The Italian worked example year by year: year k pays 10000 of principal and 5 % of
        # the 100000 - 10000 (k - 1) owed before it.
        table = self.table(ITALIAN + ["--per-anno"])
        self.assertEqual(table[0], ["Periodo", "Importo pagato", "Quota interessi", "Spese",
                                    "Quota capitale", "Capitale da restituire"])
        self.assertEqual(table[1], ["rata 1", "15000.00", "5000.00", "0.00", "10000.00",
                                    "90000.00"])
        for k in range(2, 11):
            interest = 5000 - 500 * (k - 1)
            self.assertEqual(table[k], [f"anno {k}", f"{10000 + interest}.00", f"{interest}.00",
                                        "0.00", "10000.00", f"{100000 - 10000 * k}.00"])
        self.assertEqual(table[11], ["Totale", "127500.00", "27500.00", "0.00", "100000.00",
                                     "0.00"])
        done = run(ITALIAN + ["--per-anno", "--formato", "csv"])
        self.assertEqual(plan_files.read_csv_text(done.stdout, "."), table)
        description, results, rows = self.shown(ITALIAN + ["--per-anno"])
        self.assertEqual([line.split() for line in rows],
                         [row[0].split() + row[1:] for row in table[1:]])
        out = self.path("per-anno.xlsx")
        done = run(ITALIAN + ["--per-anno", "--formato", "xlsx", "--output", out])
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        plan_files.check_year_workbook(out, description,
                                       ["15000.00", "10500.00", "127500.00", "27500.00"], table,
                                       ".", result_names=["Prima rata", "Ultima rata", "Totale",
                                                          "Interessi"])

    def test_by_year_adds_up_the_schedule(self):
        # The monthly plan with dates and costs: each later year is its twelve rows added
        # up, its date the last of them; the total is every row's.
        args = DATED + ["--spese-rata", "2", "--anticipo", "10000@30"]
        schedule = self.table(args)[1:]
        table = self.table(args + ["--per-anno"], "it_IT.UTF-8")
        self.assertEqual(table[0][:3], ["Periodo", "Scadenza", "Importo pagato"])
        self.assertEqual(len(table), 1 + 12 + 19 + 1)
        self.assertEqual(table[1][:2], ["rata 1", "31/01/2025"])

        def amount(text):
            return float(text.replace(",", "."))
        for year in range(2, 21):
            row = table[12 + year - 1]
            rows = [r for r in schedule
                    if (int(r[0]) if r[0] != "anticipo" else 30) in range(12 * year - 11,
                                                                          12 * year + 1)]
            self.assertEqual(row[0], f"anno {year}")
            self.assertEqual(row[1], datetime.date.fromisoformat(rows[-1][1]).strftime("%d/%m/%Y"))
            for column, in_schedule, title in ((3, 2, "Quota interessi"),
                                               (5, 3, "Quota capitale")):
                self.assertAlmostEqual(amount(row[column]),
                                       sum(float(r[in_schedule]) for r in rows),
                                       delta=0.005 * len(rows) + 0.006, msg=f"{year} {title}")
            costs = 2 * sum(1 for r in rows if r[0] != "anticipo")
            self.assertEqual(amount(row[4]), costs)
            self.assertAlmostEqual(amount(row[2]), amount(row[3]) + amount(row[4]) +
                                   amount(row[5]), delta=0.011)
            self.assertEqual(row[6], rows[-1][5].replace(".", ","))
        self.assertEqual(table[-1][:2], ["Totale", ""])
        self.assertEqual(table[-1][5], "100000,00")

    def test_help_lists_the_new_options(self):
        help_text = run(["--help"]).stdout.decode("utf-8")
        for option in ["--ammortamento francese|italiano", "--per-anno",
                       "--tasso-da RATA@TASSO", "--tetto TASSO", "--erogazione AAAA-MM-GG",
                       "--giorni 365|360", "TAEG dello"]:
            self.assertIn(option, help_text)

    def test_mistakes(self):
        cases = {
            "an unknown plan": (WORKED + ["--ammortamento", "tedesco"], 2,
                                'il valore di --ammortamento "tedesco" non è tra francese, '
                                'italiano'),
            "a rate change without @": (WORKED + ["--tasso-da", "25"], 2,
                                        'il valore di --tasso-da "25" non è nella forma '
                                        'RATA@TASSO'),
            "a rate change's instalment in words": (WORKED + ["--tasso-da", "x@4"], 2,
                                                    'la rata di --tasso-da "x@4" non è un '
                                                    'numero di rata'),
            "a rate change's rate with a comma": (WORKED + ["--tasso-da", "25@4,5"], 2,
                                                  'il tasso di --tasso-da "25@4,5" non è un '
                                                  'numero'),
            "the second rate change named": (WORKED + ["--tasso-da", "25@4", "--tasso-da",
                                                       "30@"], 2, '"30@"'),
            "a cap below zero": (WORKED + ["--tetto", "-1"], 2,
                                 'il valore di --tetto "-1" è negativo\n'),
            "a disbursement in the regional style": (
                WORKED + ["--erogazione", "20/01/2025"], 2,
                'il valore di --erogazione "20/01/2025" non è una data AAAA-MM-GG\n'),
            "an unknown day count": (WORKED + ["--giorni", "366"], 2,
                                     'il valore di --giorni "366" non è tra 365, 360'),
            "--per-anno with a value": (WORKED + ["--per-anno=3"], 2, "--per-anno"),
            "the comparison by year": (WORKED + ["--confronto-tassi", "5", "--per-anno"], 2,
                                       "--per-anno non si usa con il confronto"),
            "the comparison with rate changes": (WORKED + ["--confronto-tassi", "5",
                                                           "--tasso-da", "25@4"], 2,
                                                 "--tasso-da non si usa con il confronto"),
            "an Italian plan at the start of each period": (
                ITALIAN + ["--pagamento", "inizio"], 1,
                "pianorate: nessun piano per questi valori: ammortamento all'italiana solo con "
                "rate a fine periodo\n"),
            "a rate change after the last instalment": (
                WORKED + ["--tasso-da", "241@4"], 1,
                'variazione di tasso su una rata fuori dal piano (--tasso-da "241@4")\n'),
            "two rate changes at one instalment": (
                WORKED + ["--tasso-da", "25@4", "--tasso-da", "25@4.5"], 1,
                'due variazioni di tasso sulla stessa rata (--tasso-da "25@4.5")\n'),
            "a disbursement after the first period's start": (
                DATED + ["--erogazione", "2025-01-02"], 1,
                "erogazione dopo l'inizio del primo periodo\n"),
            "a disbursement without a first due date": (
                WORKED + ["--erogazione", "2025-01-02"], 1,
                "erogazione senza data di prima scadenza\n"),
        }
        for name, (args, status, *words) in cases.items():
            with self.subTest(name):
                self.check(args, status, *words)


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
