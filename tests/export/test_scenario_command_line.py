#!/usr/bin/env python3
"""Scenario files on the command line: test_scenario_command_line.py PROGRAM.

--scenario gives the same files as the same options typed, options beside it override
the file, --salva-scenario keeps what was typed, and scenarios compared show each one's
own figures."""
import json
import os
import sys
import tempfile
import unittest

# The program run as the command line's own tests run it (and skipped as they are).
import test_command_line
from test_command_line import run
from plan_files import openpyxl

# Scenarios as their files hold them, each with the options a user would type for it.
SCENARIOS = {
    "plain": ({"importo": "100000", "tasso": "5", "anni": "20", "frequenza": "mensile"},
              ["--importo", "100000", "--tasso", "5", "--anni", "20", "--frequenza", "mensile"]),
    "every term": (
        {"importo": "150000.50", "tasso": "3.875", "anni": "25", "frequenza": "trimestrale",
         "pagamento": "fine", "ammortamento": "italiano", "prima-scadenza": "2025-01-31",
         "erogazione": "2024-10-15", "giorni": "360", "spese-iniziali": "1500.00",
         "spese-rata": ".5", "tetto": "6.10",
         "tassi-da": [{"rata": "9", "tasso": "4.25"}, {"rata": "41", "tasso": "2.5"}],
         "anticipi": [{"importo": "10000", "rata": "12"}, {"importo": "7000", "rata": "60"}],
         "riduci": "durata"},
        ["--importo", "150000.50", "--tasso", "3.875", "--anni", "25", "--frequenza",
         "trimestrale", "--ammortamento", "italiano", "--prima-scadenza", "2025-01-31",
         "--erogazione", "2024-10-15", "--giorni", "360", "--spese-iniziali", "1500.00",
         "--spese-rata", ".5", "--tetto", "6.10", "--tasso-da", "9@4.25", "--tasso-da",
         "41@2.5", "--anticipo", "10000@12", "--anticipo", "7000@60", "--riduci", "durata"]),
    "at the start, with costs": (
        {"importo": "20000", "tasso": "7.9", "anni": "5", "frequenza": "semestrale",
         "pagamento": "inizio", "spese-rata": "3"},
        ["--importo", "20000", "--tasso", "7.9", "--anni", "5", "--frequenza", "semestrale",
         "--pagamento", "inizio", "--spese-rata", "3"]),
}


def sheet_values(path):
    return [[cell.value for cell in row] for row in openpyxl.load_workbook(path).active.rows]


class Scenarios(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def scenario_file(self, name, terms, title=""):
        path = self.path(name + ".pianorate")
        with open(path, "w", encoding="utf-8") as f:
            json.dump({"formato": "pianorate-scenario", "versione": 1, "nome": title, **terms},
                      f, ensure_ascii=False)
        return path

    def written(self, args, name, locale="C"):
        """What the program writes with `args` into a file of its own; xlsx as cells."""
        out = self.path(name)
        done = run(args + ["--output", out], locale)
        self.assertEqual((done.returncode, done.stderr), (0, b""), args)
        if out.endswith("xlsx"):
            return sheet_values(out)
        with open(out, "rb") as f:
            return f.read()

    def test_scenario_gives_the_files_of_the_options_typed(self):
        for name, (terms, typed) in SCENARIOS.items():
            file = self.scenario_file("s", terms)
            for form in ["testo", "csv", "tsv", "xlsx"]:
                for view in [[], ["--per-anno"]]:
                    for locale in ["C", "it_IT.UTF-8"]:
                        with self.subTest(scenario=name, form=form, view=view, locale=locale):
                            extra = ["--formato", form] + view
                            self.assertEqual(
                                self.written(["--scenario", file] + extra, "a." + form, locale),
                                self.written(typed + extra, "b." + form, locale))

    def test_options_beside_the_file_override_it(self):
        terms, typed = SCENARIOS["every term"]
        file = self.scenario_file("s", terms)
        override = ["--tasso", "4", "--anticipo", "5000@20", "--riduci", "rata"]
        # The typed options with the same overrides: the last of a kind counts, and the
        # prepayments are the ones given beside the file.
        base = [a for i, a in enumerate(typed) if a != "--anticipo" and
                (i == 0 or typed[i - 1] != "--anticipo")]
        base = base[:base.index("--tasso") + 1] + ["4"] + base[base.index("--tasso") + 2:]
        base = base[:base.index("--riduci")]
        self.assertEqual(self.written(["--scenario", file] + override + ["--formato", "tsv"],
                                      "a.tsv"),
                         self.written(base + ["--anticipo", "5000@20", "--riduci", "rata",
                                              "--formato", "tsv"], "b.tsv"))

    def test_saved_request_opens_as_typed(self):
        for name, (terms, typed) in SCENARIOS.items():
            with self.subTest(scenario=name):
                saved = self.path("saved.pianorate")
                done = run(typed + ["--salva-scenario", saved])
                self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"", b""))
                with open(saved, encoding="utf-8") as f:
                    content = json.load(f)
                self.assertEqual((content["formato"], content["versione"]),
                                 ("pianorate-scenario", 1))
                for key, value in terms.items():
                    self.assertEqual(content[key], value, key)
                self.assertEqual(self.written(["--scenario", saved, "--formato", "csv"], "a.csv"),
                                 self.written(typed + ["--formato", "csv"], "b.csv"))

    def own_results(self, file, terms):
        """A scenario's own results, from its plan's text with the bank's terms (which
        its own day count, given again, asks for)."""
        done = run(["--scenario", file, "--giorni", terms.get("giorni", "365")])
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = done.stdout.decode("utf-8").split("\n")
        results = {}
        for line in lines[lines.index("") + 1:]:
            if not line:
                break
            title, value = line.split(": ")
            results[title] = value.strip()
        return results

    def test_comparison_shows_each_scenarios_own_figures(self):
        files = [self.scenario_file(name.replace(" ", "_"), terms, title)
                 for (name, (terms, _)), title in zip(SCENARIOS.items(), ["Uno", "", "Tre"])]
        done = run(["--formato", "tsv"] + [a for f in files for a in ["--scenario", f]])
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        table = [line.split("\t") for line in done.stdout.decode("utf-8").split("\n") if line]
        # A scenario without a name goes by its file's.
        self.assertEqual(table[0], ["Scenario", "Uno", "every_term", "Differenza every_term",
                                    "Tre", "Differenza Tre"])
        rows = {row[0]: row[1:] for row in table[1:]}
        self.assertEqual(list(rows), ["Rata", "Numero di rate", "Ultima scadenza", "Interessi",
                                      "Spese", "Totale pagato", "TAEG", "TAEG dello scenario"])
        for column, (file, (terms, _)) in enumerate(zip(files, SCENARIOS.values())):
            own = self.own_results(file, terms)
            shown = {title: values[0 if column == 0 else 2 * column - 1]
                     for title, values in rows.items()}
            count = int(own.get("Numero di rate", "0"))
            costs = float(terms.get("spese-iniziali", 0)) + float(terms.get("spese-rata", 0)) * count
            with self.subTest(scenario=file):
                self.assertEqual(shown["Rata"], own.get("Rata", own.get("Prima rata")))
                self.assertEqual(shown["Interessi"], own["Interessi"])
                self.assertEqual(shown["Numero di rate"], own.get("Numero di rate", "240"))
                self.assertEqual(shown["Ultima scadenza"], own.get("Ultima scadenza", ""))
                self.assertEqual(shown["TAEG"], own.get("TAEG", ""))
                self.assertEqual(shown["TAEG dello scenario"], own.get("TAEG dello scenario", ""))
                self.assertEqual(shown["Spese"], f"{costs:.2f}")
                self.assertAlmostEqual(float(shown["Totale pagato"]),
                                       float(own["Totale"]) + costs, delta=0.006)
            if column > 0:
                for title, values in rows.items():
                    first, value, change = values[0], values[2 * column - 1], values[2 * column]
                    if title in ("Rata", "Interessi", "Spese", "Totale pagato") and value:
                        self.assertAlmostEqual(float(change), float(value) - float(first),
                                               delta=0.006, msg=title)
                    if title == "Numero di rate":
                        self.assertEqual(int(change), int(value) - int(first))

    def test_comparison_in_every_format_and_the_same_output_rules(self):
        files = [self.scenario_file(str(i), terms) for i, (terms, _) in
                 enumerate(list(SCENARIOS.values())[:2])]
        args = [a for f in files for a in ["--scenario", f]]
        text = run(args)
        self.assertEqual(text.returncode, 0, text.stderr)
        self.assertIn("Totale pagato", text.stdout.decode("utf-8"))
        csv_text = self.written(args + ["--formato", "csv"], "c.csv", "it_IT.UTF-8")
        self.assertIn(";".encode(), csv_text)
        cells = self.written(args + ["--formato", "xlsx"], "c.xlsx")
        self.assertEqual(cells[0][:3], ["Scenario", "0", "1"])
        # The counts as numbers, and their difference.
        self.assertEqual(cells[2][0], "Numero di rate")
        self.assertEqual(cells[2][1], 240)
        self.assertEqual(cells[2][3], cells[2][2] - 240)
        done = run(args + ["--formato", "xlsx"])
        self.assertEqual(done.returncode, 2)
        self.assertIn(b"aggiungere --output FILE", done.stderr)
        done = run(args + ["--confronto-tassi", "4,5"])
        self.assertEqual(done.returncode, 2)
        self.assertIn("--confronto-tassi non si usa con il confronto di più scenari".encode(),
                      done.stderr)

    def test_files_refused_say_where_and_why(self):
        newer = self.path("nuovo.pianorate")
        with open(newer, "w") as f:
            json.dump({"formato": "pianorate-scenario", "versione": 3}, f)
        damaged = self.path("rotto.pianorate")
        with open(damaged, "w") as f:
            f.write('{"formato": "pianorate-scenario",\n "versione": 1,,\n}')
        for file, message in [
                (newer, f'pianorate: impossibile aprire lo scenario "{newer}": è della '
                        "versione 3 del formato degli scenari, più recente della 1 che questo "
                        "programma legge\n"),
                (damaged, f'pianorate: impossibile aprire lo scenario "{damaged}": il testo è '
                          "danneggiato alla riga 2, colonna 16\n"),
                (self.path("nessuno"), None)]:
            # Given to --scenario, or alone as the desktop opens it with no display.
            for args in (["--scenario", file], [file]):
                with self.subTest(args=args):
                    done = run(args)
                    self.assertEqual((done.returncode, done.stdout), (2, b""))
                    if message:
                        self.assertEqual(done.stderr.decode("utf-8"), message)
                    else:
                        self.assertIn(b"impossibile aprire lo scenario", done.stderr)


if __name__ == "__main__":
    test_command_line.PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
