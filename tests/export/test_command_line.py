#!/usr/bin/env python3
"""The command line as a user runs it: test_command_line.py PROGRAM.

Runs the built program as a process with no display, in every format and with every
kind of mistake, and reads what it wrote back with Python's csv module and openpyxl."""
import os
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


def run(args, locale="C", settings=None):
    """Runs the program without any display, in the given regional settings (LC_ALL and
    LANG set to `locale`, or exactly the variables of `settings`)."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LANGUAGE")
           and not k.startswith("LC_")}
    env.update(settings if settings is not None else {"LC_ALL": locale, "LANG": locale})
    return subprocess.run([PROGRAM] + args, env=env, capture_output=True, timeout=60)


def text_table(output):
    return [line.split("\t") for line in output.decode("utf-8").split("\n") if line]


class Formats(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir.name, name)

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
        lines = done.stdout.decode("utf-8").split("\n")
        description = ("Piano di restituzione per 100000 Euro in 20 anni con  240 rate di "
                       "659.96 Euro al tasso del 5 %, pagamento a fine periodo.")
        self.assertEqual(lines[0], description)
        self.assertEqual([l.split() for l in lines[2:6]],
                         [["Rata:", "659.96"], ["Al", "mese:", "659.96"],
                          ["Totale:", "158389.38"], ["Interessi:", "58389.38"]])
        columns = lines[7:-1]
        self.assertEqual(len(columns), 241)
        self.assertEqual(len({len(l) for l in columns[1:]}), 1, "columns not aligned")
        self.assertTrue(columns[1].endswith("99756.71") and columns[1].split()[0] == "1")
        self.assertEqual([l.split() for l in columns[1:]], table[1:])

        done = run(WORKED + ["--formato", "csv"])
        self.assertEqual(plan_files.read_csv_text(done.stdout, "."), table)
        done = run(WORKED + ["--formato", "csv", "--output", self.path("piano.csv")])
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"", b""))
        self.assertEqual(plan_files.read_csv(self.path("piano.csv"), "."), table)

        done = run(WORKED + ["--formato", "xlsx", "--output", self.path("piano.xlsx")])
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        plan_files.check_workbook(self.path("piano.xlsx"), description,
                                  ["659.96", "659.96", "158389.38", "58389.38"], table, ".")

    def test_regional_decimal_comma(self):
        # Qt takes the regional settings from the environment (LC_ALL, then LC_NUMERIC,
        # then LANG), so no generated system locale is needed.
        point = self.plan(WORKED)
        comma = self.plan(WORKED, "it_IT.UTF-8")
        self.assertEqual(comma, [[t.replace(".", ",") for t in row] for row in point])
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
        self.assertEqual(plan_files.read_csv_text(done.stdout, ","), comma)
        out = self.path("piano.xlsx")
        done = run(WORKED + ["--formato", "xlsx", "--output", out], "it_IT.UTF-8")
        self.assertEqual(done.returncode, 0, done.stderr)
        plan_files.check_workbook(out, (
            "Piano di restituzione per 100000 Euro in 20 anni con  240 rate di 659,96 Euro al "
            "tasso del 5 %, pagamento a fine periodo."),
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
                text = run(args).stdout.decode("utf-8").split("\n")
                self.assertIn(phrase, text[0])
                results = [line.split(":")[1].strip() for line in text[2:6]]
                plan_files.check_workbook(out, text[0], results, table, ".")
                done = run(args + ["--formato", "csv", "--output", self.path(name + ".csv")])
                self.assertEqual(plan_files.read_csv(self.path(name + ".csv"), "."), table)

    def test_help_and_version(self):
        done = run(["--help"])
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        help_text = done.stdout.decode("utf-8")
        for option in ["--importo", "--tasso", "--anni", "--frequenza semestrale|annuale|mensile",
                       "--pagamento fine|inizio", "--formato testo|csv|tsv|xlsx",
                       "--output FILE", "--help", "--version"]:
            self.assertIn(option, help_text)
        done = run(["--version"])
        self.assertEqual(done.returncode, 0)
        self.assertRegex(done.stdout.decode(), r"^pianorate \d+\.\d+\.\d+\n$")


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
        for word in words:
            self.assertIn(word, message)

    def test_usage_errors(self):
        cases = {
            "unknown option": (WORKED + ["--mesi", "3"], "--mesi"),
            "missing value": (["--importo"], "--importo"),
            "missing value at the end": (WORKED + ["--output"], "--output"),
            "not a number": (["--importo", "centomila"] + WORKED[2:], "--importo", "centomila"),
            "decimal comma": (["--tasso", "5,5"] + WORKED[:2] + WORKED[4:], "--tasso", "5,5"),
            "trailing letters": (WORKED[:4] + ["--anni", "20anni"] + WORKED[6:], "--anni",
                                 "20anni"),
            "empty number": (WORKED[:4] + ["--anni", ""] + WORKED[6:], "--anni"),
            "unknown frequency": (WORKED[:6] + ["--frequenza", "settimanale"], "--frequenza",
                                  "settimanale"),
            "unknown timing": (WORKED + ["--pagamento", "dopo"], "--pagamento", "dopo"),
            "unknown format": (WORKED + ["--formato", "pdf"], "--formato", "pdf"),
            "xlsx to the terminal": (WORKED + ["--formato", "xlsx"], "--output"),
            "a required option left out": (WORKED[2:], "--importo"),
            "a stray argument": (WORKED + ["piano.csv"], "piano.csv"),
        }
        for name, (args, *words) in cases.items():
            with self.subTest(name):
                self.check(args, 2, *words)

    def test_plans_that_cannot_be_shown(self):
        cases = {
            "no instalments": ("0", "5", "nessuna rata"),
            "too many instalments": ("2730.5", "5", "oltre 32765 rate"),
            "rate of -100 % a period": ("20", "-1200", "tasso"),
        }
        for name, (years, rate, why) in cases.items():
            with self.subTest(name):
                self.check(["--importo", "100000", "--tasso", rate, "--anni", years,
                            "--frequenza", "mensile", "--output", "piano.csv",
                            "--formato", "csv"], 1, why)

    def test_a_file_that_cannot_be_written(self):
        with tempfile.TemporaryDirectory() as d:
            target = os.path.join(d, "piano.xlsx")
            os.mkdir(target)  # a folder where the file should go: the rename fails
            for fmt in ("csv", "xlsx"):
                with self.subTest(fmt):
                    done = run(WORKED + ["--formato", fmt, "--output", target])
                    self.assertEqual(done.returncode, 1)
                    self.assertIn(target, done.stderr.decode())
                    self.assertEqual(sorted(os.listdir(d)), ["piano.xlsx"])
                    self.assertEqual(os.listdir(target), [])
            done = run(WORKED + ["--output", os.path.join(d, "missing", "piano.txt")])
            self.assertEqual(done.returncode, 1)
            self.assertEqual(sorted(os.listdir(d)), ["piano.xlsx"])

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


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
