#!/usr/bin/env python3
"""The plan's chart from the command line, as a user runs it, with no display:
test_chart_command_line.py PROGRAM.

The PNG is decoded here with zlib alone and the SVG parsed as XML, so that neither is
read back by the Qt that wrote it."""
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile
import zlib

PROGRAM = None
SMALL = ["--importo", "1000", "--tasso", "12", "--anni", "1", "--frequenza", "mensile"]
LARGEST = ["--importo", "100000", "--tasso", "5", "--anni", "2730.4", "--frequenza", "mensile"]
SERIES = ["Quota interessi", "Quota capitale", "Capitale da restituire"]
WIDTH, HEIGHT = 1200, 750


def run(args, settings=None):
    """Runs the program with no display under C settings (or exactly `settings`)."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LANGUAGE",
                        "XDG_RUNTIME_DIR", "TMPDIR") and not k.startswith("LC_")}
    env.update(settings if settings is not None else {"LC_ALL": "C"})
    return subprocess.run([PROGRAM] + args, env=env, capture_output=True, timeout=60)


def png_pixels(path):
    """Width, height and the RGB pixels (a list of rows of (r, g, b)) of an 8-bit,
    non-interlaced RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file"
    position, idat, header = 8, b"", None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        crc, = struct.unpack(">I", data[position + 8 + length:position + 12 + length])
        assert zlib.crc32(kind + body) == crc, f"bad CRC in {kind}"
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        position += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, header
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def svg_texts(path):
    """The root's tag and attributes, every text of the drawing, and how many shapes it
    draws."""
    root = ElementTree.parse(path).getroot()
    texts = " ".join(t.strip() for t in root.itertext() if t.strip())
    shapes = sum(1 for e in root.iter() if e.tag.split("}")[-1] in ("path", "polyline", "rect"))
    return root, texts, shapes


def x_axis_labels(path):
    """The labels of the drawing's x axis, left to right: the lowest row of upright texts
    that are numbers or months (MM/AAAA), three or more of them."""
    rows = {}
    for group in ElementTree.parse(path).getroot().iter():
        match = re.match(r"matrix\(1,0,0,1,([-\d.]+),([-\d.]+)\)", group.get("transform", ""))
        if not match:
            continue
        for text in group.iter("{http://www.w3.org/2000/svg}text"):
            words = "".join(text.itertext()).strip()
            if re.fullmatch(r"\d+|\d\d/\d{4}", words):
                x, y = float(match.group(1)), float(match.group(2))
                rows.setdefault(y, []).append((x, words))
    y = max(y for y, labels in rows.items() if len(labels) >= 3)
    return [words for _, words in sorted(rows[y])]


def is_round(step):
    """1, 2 or 5 times a power of ten."""
    power = 10 ** (len(str(step)) - 1)
    return step % power == 0 and step // power in (1, 2, 5)


class Chart(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def test_png(self):
        done = run(SMALL + ["--anticipo", "200@6", "--grafico", self.path("piano.png")])
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"", b""))
        width, height, rows = png_pixels(self.path("piano.png"))
        self.assertEqual((width, height), (WIDTH, HEIGHT))
        colours = {p for row in rows for p in row}
        ink = sum(1 for row in rows for p in row if p != (255, 255, 255))
        self.assertGreater(len(colours), 20)
        self.assertGreater(ink, WIDTH * HEIGHT // 10, "the picture is nearly blank")
        # The principal's blue and the interest's orange fill part of the plot.
        self.assertIn((0x3b, 0x75, 0xaf), colours)
        self.assertIn((0xef, 0x86, 0x36), colours)

    def test_svg(self):
        done = run(SMALL + ["--anticipo", "200@6", "--grafico", self.path("piano.svg")])
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"", b""))
        root, texts, shapes = svg_texts(self.path("piano.svg"))
        self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")
        self.assertEqual(root.get("viewBox"), f"0 0 {WIDTH} {HEIGHT}")
        for words in SERIES + ["Anticipi", "Rata n°",
                               "Interessi e capitale per rata; saldo da restituire"]:
            self.assertIn(words, texts)
        self.assertGreater(shapes, 10)

    def test_due_dates_and_the_largest_plan(self):
        done = run(LARGEST + ["--prima-scadenza", "2025-01-31", "--grafico",
                              self.path("piano.SVG")])
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        _, texts, _ = svg_texts(self.path("piano.SVG"))
        self.assertIn("Scadenza", texts)
        # Whole years on round ticks (the plan runs from 2025 to 4755).
        self.assertIn("3000", texts)
        # Reduced to the plot's pixels: far less than 32765 points a series.
        self.assertLess(os.path.getsize(self.path("piano.SVG")), 1_000_000)

    def test_x_axis_on_round_values_to_the_end(self):
        """The x axis's labels step evenly by round values: instalment numbers by 1, 2 or 5
        times a power of ten, due dates by whole years so, or by 1, 2, 3 or 6 months from
        January; the last label is within a step of the last instalment."""
        twenty = ["--importo", "100000", "--tasso", "5", "--anni", "20", "--frequenza", "mensile"]
        cases = [
            ("20 years monthly", twenty, 240, None),
            ("the largest plan", LARGEST, 32765, None),
            ("20 years by due date", twenty + ["--prima-scadenza", "2025-01-31"], 2044, 12),
            ("a year by due date", SMALL + ["--prima-scadenza", "2025-01-31"], (2025, 12), 1),
        ]
        for name, args, last, months in cases:
            with self.subTest(name):
                done = run(args + ["--grafico", self.path("piano.svg")])
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                labels = x_axis_labels(self.path("piano.svg"))
                self.assertGreaterEqual(len(labels), 3, labels)
                if months is None:
                    values = [int(label) for label in labels]
                elif "/" in labels[0]:
                    values = [int(label[3:]) * 12 + int(label[:2]) - 1 for label in labels]
                    last = last[0] * 12 + last[1] - 1
                else:
                    values = [int(label) for label in labels]
                steps = {b - a for a, b in zip(values, values[1:])}
                self.assertEqual(len(steps), 1, labels)
                step = steps.pop()
                if months is not None and "/" in labels[0]:
                    self.assertIn(step, (1, 2, 3, 6), labels)
                else:
                    self.assertTrue(is_round(step), labels)
                self.assertTrue(all(value % step == 0 for value in values), labels)
                self.assertLessEqual(values[-1], last, labels)
                self.assertGreater(values[-1] + step, last, labels)

    def test_the_plan_too_when_asked_for(self):
        chart = self.path("grafico.png")
        # --formato: the plan on standard output as well.
        done = run(SMALL + ["--formato", "csv", "--grafico", chart])
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.decode().splitlines()[1].split(",")[0], "1")
        self.assertTrue(os.path.getsize(chart) > 0)
        os.remove(chart)
        # --output: the plan in its file.
        done = run(SMALL + ["--output", self.path("piano.txt"), "--grafico", chart])
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"", b""))
        with open(self.path("piano.txt"), encoding="utf-8") as f:
            self.assertIn("Piano di restituzione", f.read())
        self.assertTrue(os.path.getsize(chart) > 0)

    def test_mistakes(self):
        cases = [
            (["--grafico", self.path("piano.jpg")], 2,
             f'pianorate: il valore di --grafico "{self.path("piano.jpg")}" non è un file .png '
             f'o .svg\n'),
            (["--grafico", ""], 2, 'pianorate: il valore di --grafico "" non è un file .png o .svg\n'),
            (["--grafico"], 2, "pianorate: manca il valore dell'opzione --grafico\n"),
            (["--grafico", "/nessuna-cartella/piano.png"], 1,
             'pianorate: impossibile scrivere "/nessuna-cartella/piano.png": '
             'No such file or directory\n'),
        ]
        for extra, status, message in cases:
            with self.subTest(extra=extra):
                done = run(SMALL + extra)
                self.assertEqual((done.returncode, done.stdout, done.stderr.decode()),
                                 (status, b"", message))
        # No plan, no chart.
        done = run(["--importo", "1000", "--tasso", "12", "--anni", "0", "--frequenza",
                    "mensile", "--grafico", self.path("piano.png")])
        self.assertEqual(done.returncode, 1)
        self.assertIn("nessun piano", done.stderr.decode())
        self.assertEqual(os.listdir(self.dir.name), [])

    def test_never_dropped_or_written_over_the_plan(self):
        # A chart the program would not draw, or draw over the plan's own file (by its
        # name, another path, a link, or standard output redirected to it), is refused
        # before anything is written.
        old = b"the plan written before\n"
        plan = self.path("piano.png")
        with open(plan, "wb") as f:
            f.write(old)
        os.link(plan, self.path("hard.png"))
        os.symlink("piano.png", self.path("link.png"))
        os.mkdir(self.path("sub"))
        same = '" è lo stesso file di --output "'
        cases = {
            "a comparison": (["--confronto-anni", "15,20", "--grafico", plan], None,
                             "pianorate: --grafico non si usa con il confronto per tasso e "
                             "durata (--confronto-tassi, --confronto-anni, --confronto-valore)\n"),
            "the same name": (["--output", plan, "--grafico", plan], None,
                              f'pianorate: --grafico "{plan}{same}{plan}"\n'),
            "another path": (["--output", plan, "--grafico", os.path.join(self.path("sub"), "..", "piano.png")],
                             None, same),
            "a symbolic link": (["--output", plan, "--grafico", self.path("link.png")], None,
                                same),
            "a hard link": (["--output", self.path("hard.png"), "--grafico", plan], None, same),
            "standard output": (["--formato", "csv", "--grafico", plan], plan,
                                f'pianorate: --grafico "{plan}" è il file dello standard '
                                f'output, dove va il piano\n'),
        }
        for name, (extra, stdout, said) in cases.items():
            with self.subTest(name):
                if stdout:
                    with open(stdout, "ab") as out:
                        done = subprocess.run([PROGRAM] + SMALL + extra, stdout=out,
                                              stderr=subprocess.PIPE, timeout=60,
                                              env={"LC_ALL": "C"})
                else:
                    done = run(SMALL + extra)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(said, done.stderr.decode())
                self.assertEqual(done.stderr.count(b"\n"), 1)
                with open(plan, "rb") as f:
                    self.assertEqual(f.read(), old)
                self.assertEqual(sorted(os.listdir(self.dir.name)),
                                 ["hard.png", "link.png", "piano.png", "sub"])

    def test_an_existing_file_is_replaced_whole(self):
        target = self.path("piano.png")
        with open(target, "wb") as f:
            f.write(b"old")
        os.chmod(target, 0o640)
        done = run(SMALL + ["--grafico", target])
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(png_pixels(target)[:2], (WIDTH, HEIGHT))
        self.assertEqual(os.stat(target).st_mode & 0o777, 0o640)
        self.assertEqual(os.listdir(self.dir.name), ["piano.png"])

    def test_a_display_is_never_needed(self):
        # A display named that nothing answers on, or a platform Qt does not have: the
        # chart is drawn off screen all the same.
        for named in ({"DISPLAY": ":4321"}, {"QT_QPA_PLATFORM": "nonesuch"}):
            with self.subTest(named=named):
                done = run(SMALL + ["--grafico", self.path("piano.png")],
                           settings={"LC_ALL": "C", **named})
                self.assertEqual((done.returncode, done.stderr), (0, b""))

    def test_no_runtime_folder_made_or_left(self):
        # The session's runtime folder unset, naming a folder that is not there, or one
        # others may read: the chart is drawn, no line is written, and no folder is made
        # there or in the temporary folder.
        temporary, missing, open_to_all = (self.path(name) for name in ("tmp", "gone", "open"))
        os.mkdir(temporary)
        os.mkdir(open_to_all, 0o755)
        for runtime in ({}, {"XDG_RUNTIME_DIR": missing}, {"XDG_RUNTIME_DIR": open_to_all}):
            with self.subTest(runtime=runtime):
                done = run(SMALL + ["--grafico", self.path("piano.png")],
                           settings={"LC_ALL": "C", "TMPDIR": temporary, **runtime})
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assertEqual(os.listdir(temporary), [])
                self.assertEqual(sorted(os.listdir(self.dir.name)),
                                 ["open", "piano.png", "tmp"])
                self.assertEqual(os.listdir(open_to_all), [])

    def test_without_the_module(self):
        """A program whose chart module is missing still writes plans, and says why it
        draws no chart."""
        import shutil
        alone = self.path("pianorate")
        shutil.copy(PROGRAM, alone)
        done = subprocess.run([alone] + SMALL, env={"LC_ALL": "C"}, capture_output=True,
                              timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        done = subprocess.run([alone] + SMALL + ["--grafico", self.path("piano.png")],
                              env={"LC_ALL": "C"}, capture_output=True, timeout=60)
        self.assertEqual((done.returncode, done.stdout, done.stderr.decode()),
                         (1, b"", "pianorate: il grafico non si disegna: manca il modulo "
                                  "pianorate-chart.so\n"))
        self.assertFalse(os.path.exists(self.path("piano.png")))

    def test_libraries_are_loaded_only_when_needed(self):
        """The plan alone starts on Qt Core: Qt Widgets and Qt Charts come with the
        chart's module, loaded only for --grafico; the workbook library, with the zip and
        cryptography libraries it pulls in, with the workbook's module, loaded only for a
        workbook."""
        chart = ("pianorate-chart", "libQt6Widgets", "libQt6Charts")
        workbook = ("pianorate-workbook", "libxlsxwriter", "libminizip", "libcrypto")
        cases = {  # name: options, the file they write (none: standard output), loaded
            "plan": ([], None, ()),
            "plan as CSV": (["--formato", "csv", "--output"], "piano.csv", ()),
            "chart": (["--grafico"], "piano.png", chart),
            "workbook": (["--formato", "xlsx", "--output"], "piano.xlsx", workbook),
        }
        for name, (options, file, loaded) in cases.items():
            with self.subTest(name):
                target = [self.path(file)] if file else []
                done = run(SMALL + options + target, settings={"LC_ALL": "C", "LD_DEBUG": "files"})
                said = done.stderr.decode()
                self.assertEqual(done.returncode, 0, said)
                self.assertIn("libQt6Core", said)
                for library in chart + workbook:
                    self.assertEqual(library in said, library in loaded, library)
        # The workbook the module wrote reads back whole, with the plan's sheet.
        with zipfile.ZipFile(self.path("piano.xlsx")) as book:
            self.assertIsNone(book.testzip())
            self.assertIn('name="Piano"', book.read("xl/workbook.xml").decode())
            self.assertIn("xl/worksheets/sheet1.xml", book.namelist())


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
