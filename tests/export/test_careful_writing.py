#!/usr/bin/env python3
"""Files written the careful way, under real conditions: the built program writes its plan
where writing fails partway, where a signal or a kill stops it, with few descriptors,
over links (symbolic and hard), FIFOs, devices, standard output, full disks, other users'
files and files with access lists and extended attributes, and what was at the name is
checked afterwards.

  test_careful_writing.py PROGRAM              what any user can make happen
  test_careful_writing.py PROGRAM --as-root    full disks, devices, another user and a
                                               file system without unnamed files, in a
                                               private mount namespace (exit 77 when not
                                               root)
Test names after them (AnyUser.test_modes) run those alone.
"""
import os
import re
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zipfile

try:
    import plan_files
except ImportError as e:  # python3-openpyxl
    print(f"SKIP: {e}")
    sys.exit(77)

PROGRAM = None
WORKED = ["--importo", "100000", "--tasso", "5", "--anni", "20", "--frequenza", "mensile"]
LARGEST = WORKED[:4] + ["--anni", "2730.4", "--frequenza", "mensile"]
FORMATS = ["csv", "tsv", "testo", "xlsx"]
OLD = b"the plan written before\n" * 400
NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
# The tools that set and read access lists and extended attributes (packages acl, attr).
ACL_TOOLS = ["setfacl", "getfacl", "setfattr", "getfattr"]


def run(args, locale="C", tmpdir=None, prefix=(), **options):
    """Runs the program with no display, in the given regional settings."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": locale}
    if tmpdir:
        env["TMPDIR"] = tmpdir
    if "stdout" not in options:
        options["capture_output"] = True
    return subprocess.run(list(prefix) + [PROGRAM] + args, env=env, timeout=120, **options)


def not_written(path, reason):
    return f'pianorate: impossibile scrivere "{path}": {reason}\n'.encode()


def without_blind_type_checks(said):
    """Standard error without the type checks that a sanitizer build reports where it
    could not look at the object: it probes memory through a pipe, which takes two free
    descriptors."""
    return re.sub(rb"[^\n]*runtime error: member call on address [^\n]*\n"
                  rb"[^\n]*note: object has invalid vptr\n<memory cannot be printed>\n", b"", said)


def file_size_limit(limit, signal_handling=signal.SIG_DFL):
    """What a shell's `ulimit -f` does, to run before the program (no core files)."""
    def limited():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        signal.signal(signal.SIGXFSZ, signal_handling)
    return limited


def held_open(pid, folder):
    """The sizes of the files in `folder` that the process holds open, by the name the
    system shows (`#INODE (deleted)` for a file with no name), but the workbook library's
    own temporary files (tmp.*)."""
    sizes = {}
    fds = f"/proc/{pid}/fd"
    try:
        descriptors = os.listdir(fds)
    except FileNotFoundError:
        return sizes
    for fd in descriptors:
        try:
            link = os.readlink(os.path.join(fds, fd))
            if os.path.dirname(link) == folder and not os.path.basename(link).startswith("tmp."):
                sizes[os.path.basename(link)] = os.stat(os.path.join(fds, fd)).st_size
        except OSError:  # closed meanwhile
            pass
    return sizes


def describe(path):
    """Everything `cp -p` keeps of a file but its times: mode, access list and extended
    attributes (all of them, as root sees them), as the system's tools show them."""
    acl = subprocess.run(["getfacl", "-c", path], capture_output=True, text=True, check=True)
    attributes = subprocess.run(["getfattr", "--absolute-names", "-d", "-m", "-", "-e", "hex",
                                 path], capture_output=True, text=True, check=True)
    return (oct(os.stat(path).st_mode), acl.stdout,
            [line for line in attributes.stdout.splitlines() if not line.startswith("# file:")])


class Writing(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def path(self, *names):
        return os.path.join(self.dir, *names)

    def listing(self, folder=None):
        return sorted(os.listdir(folder or self.dir))

    def old_file(self, name, mode=0o644):
        path = self.path(name)
        with open(path, "wb") as f:
            f.write(OLD)
        os.chmod(path, mode)
        return path

    def content(self, path):
        with open(path, "rb") as f:
            return f.read()

    def expected(self, fmt, args=WORKED, locale="C"):
        """The plan's bytes in a text format, as written to standard output."""
        done = run(args + ["--formato", fmt], locale)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout

    def check_worked_workbook(self, path):
        table = [line.split("\t") for line in self.expected("tsv").decode().split("\n") if line]
        plan_files.check_workbook(
            path, "Piano di restituzione per 100000 Euro in 20 anni con  240 rate di 659.96 "
            "Euro al tasso del 5 %, pagamento a fine periodo.",
            ["659.96", "659.96", "158389.38", "58389.38"], table, ".")


    def mirror(self, source, target, *options):
        """Shows the folder `source` at `target` through bindfs, a FUSE file system, which
        makes no files without a name; unmounted when the test ends."""
        self.assertTrue(shutil.which("bindfs"), "needs bindfs")
        if not os.path.exists("/dev/fuse"):
            self.skipTest("no /dev/fuse here: FUSE file systems cannot be mounted")
        process = subprocess.Popen(["bindfs", "-f", *options, source, target],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

        def unmount():
            subprocess.run(["umount", target])
            try:
                process.communicate(timeout=30)
            except subprocess.TimeoutExpired:
                process.kill()
                process.communicate()
        self.addCleanup(unmount)
        deadline = time.monotonic() + 30
        while not os.path.ismount(target):
            if process.poll() is not None:
                self.fail(f"bindfs ended: {process.stderr.read()!r}")
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.001)

    def start_writing(self, args, at_least=0):
        """Starts the program and returns it once it writes its file in the folder and that
        file holds `at_least` bytes, or once it has ended (a busy machine may look too
        late)."""
        folder = os.path.realpath(self.dir)
        process = subprocess.Popen([PROGRAM] + args,
                                   env={"PATH": os.environ.get("PATH", ""), "LC_ALL": "C"},
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 60
        while not any(size >= at_least for size in held_open(process.pid, folder).values()):
            if process.poll() is not None:
                break
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.0005)
        return process


class AnyUser(Writing):
    # Whether the file system makes files with no name, so that the new file has none
    # while it is written.
    UNNAMED_FILES = True

    def test_a_write_that_fails_partway(self):
        # The largest plan against a file-size limit: the write fails partway, the old
        # file stays whole and no temporary file is left; the limit's signal ends nothing,
        # whether the shell left it as it is or ignored it, and the line is the user's.
        limit = 200_000
        for fmt in FORMATS:
            for handling in (signal.SIG_DFL, signal.SIG_IGN):
                for locale, reason in (("C", "File too large"),
                                       ("it_IT.UTF-8", "File troppo grande")):
                    with self.subTest(fmt, signal=handling.name, locale=locale):
                        path = self.old_file("piano." + fmt)
                        done = run(LARGEST + ["--formato", fmt, "--output", path], locale,
                                   cwd=self.dir, preexec_fn=file_size_limit(limit, handling))
                        self.assertEqual((done.returncode, done.stderr),
                                         (1, not_written(path, reason)))
                        self.assertEqual(self.content(path), OLD)
                        self.assertEqual(self.listing(), ["piano." + fmt])
                        os.remove(path)

    def test_a_signal_during_a_write_removes_the_temporary_file(self):
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(sig.name):
                path = self.old_file("piano.xlsx")
                process = self.start_writing(LARGEST + ["--formato", "xlsx", "--output", path])
                self.assertIsNone(process.poll(), "ended before its file showed")
                hidden = [n for n in self.listing() if n.startswith(".piano.xlsx.")]
                self.assertEqual(len(hidden), 0 if self.UNNAMED_FILES else 1, hidden)
                process.send_signal(sig)
                _, said = process.communicate(timeout=60)
                self.assertEqual(process.returncode, -sig, said)
                self.assertEqual(self.listing(), ["piano.xlsx"])
                self.assertEqual(self.content(path), OLD)

    def test_a_kill_during_a_write_leaves_nothing(self):
        # Killed at points all along the writing of the largest workbook (2.4 MB): from
        # its first byte to 2.2 MB, the file is the old one or the whole new one, and
        # nothing else is in the folder.
        path = self.old_file("piano.xlsx")
        for at_least in range(0, 2_300_000, 100_000):
            with self.subTest(killed_at=at_least):
                process = self.start_writing(LARGEST + ["--formato", "xlsx", "--output", path],
                                             at_least)
                process.kill()  # nothing where it has ended already
                process.communicate(timeout=60)
                left = self.listing()
                for name in set(left) - {"piano.xlsx"}:  # each kill judged on its own
                    os.remove(self.path(name))
                self.assertEqual(left, ["piano.xlsx"])
                if self.content(path) != OLD:  # the kill came once it was done
                    with zipfile.ZipFile(path) as workbook:
                        self.assertIsNone(workbook.testzip())
                    self.old_file("piano.xlsx")

    def test_few_descriptors(self):
        # From too few descriptors to write to enough: a line and the old file, or the
        # new file; never a crash or a file left. Where one descriptor more would do, the
        # line is in the user's language (the system's messages are read before the
        # writing takes the last descriptors).
        path = self.old_file("piano.csv")
        csv = self.expected("csv", locale="it_IT.UTF-8")
        failed = None
        for limit in range(4, 32):
            with self.subTest(limit=limit):
                done = run(WORKED + ["--formato", "csv", "--output", path], "it_IT.UTF-8",
                           preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE,
                                                                 (limit, limit)))
                self.assertEqual(self.listing(), ["piano.csv"])
                if done.returncode == 0:
                    self.assertEqual((done.stderr, self.content(path)), (b"", csv))
                    break
                said = without_blind_type_checks(done.stderr)
                self.assertEqual(done.returncode, 1, said)
                self.assertTrue(said.startswith(not_written(path, "")[:-1]), said)
                self.assertEqual(said.count(b"\n"), 1, said)
                self.assertEqual(self.content(path), OLD)
                failed = said
        else:
            self.fail("not written with 31 descriptors")
        self.assertEqual(failed, not_written(path, "Troppi file aperti"))

    def test_few_descriptors_for_the_chart_and_the_workbook(self):
        # The chart's drawing and the workbook's library open files of their own: from
        # six descriptors up, one Italian line and the old file, or the new file; never
        # a crash, the libraries' English, or a file left.
        cases = {"chart": ("grafico.png", ["--grafico"]),
                 "workbook": ("piano.xlsx", ["--formato", "xlsx", "--output"])}
        for name, (file, options) in cases.items():
            path = self.old_file(file)
            for limit in range(6, 40):
                with self.subTest(name, limit=limit):
                    done = run(WORKED + options + [path], "it_IT.UTF-8",
                               preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE,
                                                                     (limit, limit)))
                    self.assertEqual(self.listing(), [file])
                    if done.returncode == 0:
                        self.assertEqual(done.stderr, b"")
                        self.assertNotEqual(self.content(path), OLD)
                        break
                    said = without_blind_type_checks(done.stderr).decode()
                    self.assertEqual(done.returncode, 1, said)
                    self.assertRegex(said, r'^pianorate: [^\n]*: Troppi file aperti\n\Z')
                    self.assertNotIn(".so", said)  # the loader's words, naming a module
                    self.assertEqual(self.content(path), OLD)
            else:
                self.fail(f"{name} not written with 39 descriptors")
            os.remove(path)

    def test_links_are_followed_and_kept(self):
        csv = self.expected("csv")
        os.mkdir(self.path("sub"))
        real = self.old_file(os.path.join("sub", "real.csv"), 0o640)
        os.symlink("sub/real.csv", self.path("link.csv"))
        os.symlink("link.csv", self.path("link to link.csv"))
        for name in ("link.csv", "link to link.csv"):
            with self.subTest(name):
                done = run(WORKED + ["--formato", "csv", "--output", self.path(name)])
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assertEqual(os.readlink(self.path("link.csv")), "sub/real.csv")
                self.assertEqual(self.content(real), csv)
                self.assertEqual(stat.S_IMODE(os.stat(real).st_mode), 0o640)
                self.assertEqual(self.listing(), ["link to link.csv", "link.csv", "sub"])
                self.assertEqual(self.listing(self.path("sub")), ["real.csv"])
        # A link to nothing is not written through.
        os.symlink("nothing.csv", self.path("dangling.csv"))
        dangling = self.path("dangling.csv")
        done = run(WORKED + ["--formato", "csv", "--output", dangling])
        self.assertEqual((done.returncode, done.stderr),
                         (1, not_written(dangling, "No such file or directory")))
        self.assertFalse(os.path.exists(self.path("nothing.csv")))

    def test_modes(self):
        # An existing file keeps its mode; a new one gets the user's umask.
        for umask, existing, mode in ((0o022, 0o640, 0o640), (0o077, 0o664, 0o664),
                                      (0o027, None, 0o640), (0o022, None, 0o644)):
            with self.subTest(umask=oct(umask), existing=existing):
                path = self.path("piano.csv")
                if existing is not None:
                    self.old_file("piano.csv", existing)
                done = run(WORKED + ["--formato", "csv", "--output", path],
                           preexec_fn=lambda: os.umask(umask))
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), mode)
                os.remove(path)

    def test_a_fifo_is_written_in_place(self):
        fifo = self.path("pipe")
        os.mkfifo(fifo)
        for fmt in ("csv", "xlsx"):
            with self.subTest(fmt):
                got = []
                reader = threading.Thread(target=lambda: got.append(self.content(fifo)),
                                          daemon=True)
                reader.start()
                done = run(WORKED + ["--formato", fmt, "--output", fifo])
                reader.join(60)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode), "the FIFO was replaced")
                self.assertEqual(self.listing(), ["pipe"])
                if fmt == "csv":
                    self.assertEqual(got, [self.expected("csv")])
                else:
                    with open(self.path("read.xlsx"), "wb") as f:
                        f.write(got[0])
                    self.check_worked_workbook(self.path("read.xlsx"))
                    os.remove(self.path("read.xlsx"))

    def test_standard_output_by_its_names(self):
        csv = self.expected("csv")
        for name in ("/dev/stdout", "/dev/fd/1", "/proc/self/fd/1", "-"):
            with self.subTest(name, stdout="a pipe"):
                done = run(WORKED + ["--formato", "csv", "--output", name])
                self.assertEqual((done.returncode, done.stdout, done.stderr), (0, csv, b""))
            with self.subTest(name, stdout="a file"):
                path = self.old_file("out.csv")
                inode = os.stat(path).st_ino
                with open(path, "wb") as out:
                    done = run(WORKED + ["--formato", "csv", "--output", name], stdout=out,
                               stderr=subprocess.PIPE)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assertEqual(self.content(path), csv)
                self.assertEqual(os.stat(path).st_ino, inode, "the file was replaced")
                self.assertEqual(self.listing(), ["out.csv"])
                os.remove(path)

    def test_standard_output_by_any_name_under_a_redirection(self):
        # Named in any way, the file open as standard output is written through it: `>>`
        # appends, `>` is not emptied again, and the file stays the same file.
        csv = self.expected("csv")
        path = self.path("out.csv")
        os.symlink("out.csv", self.path("link.csv"))
        for name in ("/dev/stdout", "/dev/fd/1", "/proc/self/fd/1", "-", path,
                     self.path("link.csv")):
            for redirection, expected in ((">>", OLD + csv), (">", csv)):
                with self.subTest(name, redirection=redirection):
                    self.old_file("out.csv")
                    inode = os.stat(path).st_ino
                    shell = ["bash", "-c", f'out=$1; shift; "$@" {redirection} "$out"', "bash",
                             path]
                    done = run(WORKED + ["--formato", "csv", "--output", name], prefix=shell)
                    self.assertEqual((done.returncode, done.stderr), (0, b""))
                    self.assertEqual(self.content(path), expected)
                    self.assertEqual(os.stat(path).st_ino, inode, "the file was replaced")
                    self.assertEqual(self.listing(), ["link.csv", "out.csv"])

    def test_hard_links_keep_sharing_the_file(self):
        # Every name of the file sees the new plan, which keeps the file's mode; a write
        # that fails leaves the old plan under every name.
        for fmt in ("csv", "xlsx"):
            with self.subTest(fmt):
                path = self.old_file("piano." + fmt, 0o640)
                other = self.path("altro nome." + fmt)
                os.link(path, other)
                inode = os.stat(path).st_ino
                done = run(WORKED + ["--formato", fmt, "--output", path])
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                status = os.stat(other)
                self.assertEqual((status.st_ino, status.st_nlink, stat.S_IMODE(status.st_mode)),
                                 (inode, 2, 0o640))
                if fmt == "csv":
                    self.assertEqual(self.content(other), self.expected("csv"))
                else:
                    self.check_worked_workbook(other)
                self.assertEqual(self.listing(), ["altro nome." + fmt, "piano." + fmt])
                done = run(LARGEST + ["--formato", fmt, "--output", path],
                           preexec_fn=file_size_limit(200_000))
                self.assertEqual((done.returncode, done.stderr),
                                 (1, not_written(path, "File too large")))
                self.assertEqual(self.content(path), self.content(other))
                self.assertEqual(self.listing(), ["altro nome." + fmt, "piano." + fmt])
                os.remove(path)
                os.remove(other)

    def test_access_lists_attributes_and_mode_bits_are_kept(self):
        missing = [tool for tool in ACL_TOOLS if not shutil.which(tool)]
        self.assertEqual(missing, [], "needs the packages acl and attr")
        os.mkdir(self.path("shared"))
        # A folder whose default access list gives every new file an entry for nobody.
        subprocess.run(["setfacl", "-d", "-m", "u:65534:rwx", self.path("shared")], check=True)
        cases = [
            # what, folder, mode, commands on the old file
            ("an entry for another user", "", 0o640, [["setfacl", "-m", "u:65534:rw-"]]),
            ("a group entry and a narrow mask", "", 0o660, [["setfacl", "-m",
                                                             "g:65534:rw-,m::r--"]]),
            ("extended attributes", "", 0o644,
             [["setfattr", "-n", "user.origine", "-v", "banca"], ["setfattr", "-n", "user.vuoto"],
              ["setfattr", "-n", "user.binario", "-v", "0x00ff0a"]]),
            ("setgid", "", 0o2640, []),
            ("setuid and setgid", "", 0o6750, []),
            ("sticky", "", 0o1644, []),
            ("setgid, an access list and an attribute", "", 0o2660,
             [["setfacl", "-m", "u:65534:r--"], ["setfattr", "-n", "user.a", "-v", "1"]]),
            # The old file has no entry for nobody: the new one takes none from the folder.
            ("a folder's default list the file has not", "shared", 0o640, [["setfacl", "-b"]]),
        ]
        for what, folder, mode, commands in cases:
            for fmt in ("csv", "xlsx"):
                with self.subTest(what, format=fmt):
                    path = self.path(folder, "piano." + fmt)
                    for name in self.listing(self.path(folder)):  # left by a case that failed
                        if name.startswith("piano."):
                            os.remove(self.path(folder, name))
                    self.old_file(os.path.join(folder, "piano." + fmt), mode)
                    for command in commands:
                        subprocess.run(command + [path], check=True)
                    before = describe(path)
                    done = run(WORKED + ["--formato", fmt, "--output", path])
                    self.assertEqual((done.returncode, done.stderr), (0, b""))
                    self.assertEqual(describe(path), before)
                    self.assertNotEqual(self.content(path), OLD)
                    self.assertEqual(self.listing(self.path(folder)),
                                     ["piano." + fmt] + (["shared"] if not folder else []))
                    os.remove(path)
        # A new file gets what any file made there gets: the folder's default list.
        made = self.path("shared", "made by the shell.csv")
        with open(made, "wb"):
            pass
        path = self.path("shared", "piano.csv")
        done = run(WORKED + ["--formato", "csv", "--output", path])
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertEqual(describe(path), describe(made))

    def test_the_longest_names(self):
        # Any name the system allows (255 bytes); the temporary name shortens its own part.
        for name in ("p" * 251 + ".csv", "è" * 125 + ".csv", "p" * 250 + ".xlsx"):
            with self.subTest(bytes=len(name.encode())):
                path = self.path(name)
                self.old_file(name)
                fmt = name.rsplit(".", 1)[1]
                done = run(WORKED + ["--formato", fmt, "--output", path])
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assertEqual(self.listing(), [name])
                os.remove(path)
        path = self.path("p" * 252 + ".csv")
        done = run(WORKED + ["--formato", "csv", "--output", path])
        self.assertEqual((done.returncode, done.stderr), (1, not_written(path, "File name too long")))
        self.assertEqual(self.listing(), [])

    @unittest.skipUnless(shutil.which("strace"), "needs strace")
    def test_synced_before_the_rename_and_the_folder_after(self):
        for fmt in ("csv", "xlsx"):
            with self.subTest(fmt):
                self.old_file("piano." + fmt)
                log = self.path("calls")
                done = subprocess.run(
                    ["strace", "-f", "-qq", "-o", log, "-e", "trace=openat,fsync,fdatasync,"
                     "rename,renameat,renameat2,link,linkat,close", PROGRAM] + WORKED +
                    ["--formato", fmt, "--output", self.path("piano." + fmt)],
                    capture_output=True, timeout=120,
                    # A sanitizer build's leak check cannot run under strace.
                    env={"LC_ALL": "C", "ASAN_OPTIONS": "detect_leaks=0"})
                self.assertEqual(done.returncode, 0, done.stderr)
                with open(log) as f:
                    calls = [re.sub(r"\s+=", " =", re.sub(r"^\d+ +", "", line))
                             for line in f.read().splitlines()]
                os.remove(log)
                # From the folder's opening on: the calls that write the file.
                opened = next(i for i, c in enumerate(calls)
                              if c.startswith(f'openat(AT_FDCWD, "{self.dir}", '))
                calls = calls[opened:]
                folder = re.search(r"= (\d+)$", calls[0]).group(1)
                # The new file: with no name, or a hidden one.
                new_file = '".", ' if self.UNNAMED_FILES else f'".piano.{fmt}.'
                temporary = next(re.search(r"= (\d+)$", c).group(1) for c in calls
                                 if c.startswith(f"openat({folder}, {new_file}"))
                rename = next(i for i, c in enumerate(calls) if c.startswith(("rename", "link")))
                self.assertIn(f"fsync({temporary}) = 0", calls[:rename],
                              f"not synced before it was named: {calls}")
                self.assertIn(f"fsync({folder}) = 0", calls[rename:],
                              f"the folder not synced after the rename: {calls}")


class AsRoot(Writing):
    """Needs root and a private mount namespace (see main)."""

    def small_disk(self, name, size):
        path = self.path(name)
        os.mkdir(path)
        subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size},mode=0777", "tmpfs", path],
                       check=True)
        self.addCleanup(subprocess.run, ["umount", "-l", path])
        return path

    def fill(self, folder):
        descriptor = os.open(os.path.join(folder, "filling"), os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            while os.write(descriptor, b"\0" * 4096) > 0:
                pass
        except OSError:
            pass
        finally:
            os.close(descriptor)

    def test_a_full_disk(self):
        disk = self.small_disk("disk", "256k")
        for fmt in FORMATS:
            for locale, reason in (("C", "No space left on device"),
                                   ("it_IT.UTF-8", "Spazio esaurito sul device")):
                with self.subTest(fmt, locale=locale):
                    path = os.path.join(disk, "piano." + fmt)
                    with open(path, "wb") as f:
                        f.write(OLD)
                    self.fill(disk)
                    done = run(WORKED + ["--formato", fmt, "--output", path], locale)
                    self.assertEqual((done.returncode, done.stderr), (1, not_written(path, reason)))
                    self.assertEqual(self.content(path), OLD)
                    self.assertEqual(self.listing(disk), ["filling", "piano." + fmt])
                    os.remove(path)
                    os.remove(os.path.join(disk, "filling"))

    def test_a_full_temporary_folder(self):
        tmp = self.small_disk("tmp", "64k")
        self.fill(tmp)
        # The workbook's own temporary files go beside it, not into TMPDIR.
        path = self.path("piano.xlsx")
        done = run(WORKED + ["--formato", "xlsx", "--output", path], tmpdir=tmp)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.check_worked_workbook(path)
        self.assertEqual(self.listing(), ["piano.xlsx", "tmp"])
        # Standard output takes no name: a workbook for it is made in TMPDIR first.
        for locale, reason in (("C", "No space left on device"),
                               ("it_IT.UTF-8", "Spazio esaurito sul device")):
            with self.subTest(locale):
                done = run(WORKED + ["--formato", "xlsx", "--output", "-"], locale, tmpdir=tmp)
                self.assertEqual(
                    (done.returncode, done.stdout, done.stderr),
                    (1, b"", f"pianorate: impossibile scrivere sullo standard output: "
                             f"{reason}\n".encode()))
                self.assertEqual(self.listing(tmp), ["filling"])

    def test_devices_are_written_in_place(self):
        # Made on a disk of the namespace's own, so that a fault replaces no real device.
        disk = self.small_disk("dev", "1m")
        null, full = os.path.join(disk, "null"), os.path.join(disk, "full")
        os.mknod(null, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        os.mknod(full, 0o666 | stat.S_IFCHR, os.makedev(1, 7))
        for fmt in FORMATS:
            with self.subTest(fmt):
                done = run(WORKED + ["--formato", fmt, "--output", null])
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                done = run(WORKED + ["--formato", fmt, "--output", full])
                self.assertEqual((done.returncode, done.stderr),
                                 (1, not_written(full, "No space left on device")))
                for device, number in ((null, 3), (full, 7)):
                    status = os.lstat(device)
                    self.assertTrue(stat.S_ISCHR(status.st_mode), f"{device} was replaced")
                    self.assertEqual(os.minor(status.st_rdev), number)
                self.assertEqual(self.listing(disk), ["full", "null"])

    def test_another_users_files(self):
        shared = self.small_disk("shared", "1m")  # 0777: anyone may make files there
        os.chmod(self.dir, 0o755)
        theirs = os.path.join(shared, "theirs.csv")
        with open(theirs, "wb") as f:
            f.write(OLD)
        os.chown(theirs, 65534, 65534)
        os.chmod(theirs, 0o444)  # made read-only by its owner
        mine = os.path.join(shared, "root's.csv")
        with open(mine, "wb") as f:
            f.write(OLD)
        for path in (theirs, mine):
            with self.subTest(os.path.basename(path)):
                done = run(WORKED + ["--formato", "csv", "--output", path], prefix=NOBODY)
                self.assertEqual((done.returncode, done.stderr),
                                 (1, not_written(path, "Permission denied")))
                self.assertEqual(self.content(path), OLD)
                self.assertEqual(self.listing(shared), ["root's.csv", "theirs.csv"])
        # No file where the user may not make one.
        path = self.path("new.csv")
        done = run(WORKED + ["--formato", "csv", "--output", path], prefix=NOBODY)
        self.assertEqual((done.returncode, done.stderr), (1, not_written(path, "Permission denied")))
        self.assertEqual(self.listing(), ["shared"])
        # Written over by root, another user's file stays theirs, with its mode.
        os.chmod(theirs, 0o640)
        done = run(WORKED + ["--formato", "csv", "--output", theirs])
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        status = os.stat(theirs)
        self.assertEqual((status.st_uid, status.st_gid, stat.S_IMODE(status.st_mode)),
                         (65534, 65534, 0o640))
        self.assertEqual(self.content(theirs), self.expected("csv"))


    def test_written_in_place_by_a_user_keeps_owner_and_mode(self):
        # Written by a user (nobody), someone else's file that they may write, and their
        # own file with two names, keep their owner, group and mode: they are written in
        # place. Not written where the system would take a setuid or setgid bit away as
        # the user writes and the user could not set it again (not the owner, or the
        # setgid bit of a group that is not theirs).
        shared = self.small_disk("shared", "1m")
        os.chmod(self.dir, 0o755)
        path, other = os.path.join(shared, "piano.csv"), os.path.join(shared, "altro.csv")
        bits_lost = not_written(path, "non si possono mantenere i bit setuid e setgid del file "
                                      "(Operation not permitted)")
        cases = (  # owner, group, mode, names, what the user is told
            (0, 0, 0o666, 1, b""), (0, 0, 0o1666, 1, b""),
            (0, 0, 0o4666, 1, bits_lost), (0, 0, 0o2666, 1, bits_lost),
            (65534, 65534, 0o6660, 2, b""), (65534, 0, 0o2660, 2, bits_lost))
        for uid, gid, mode, names, said in cases:
            with self.subTest(owner=(uid, gid), mode=oct(mode), names=names):
                for name in self.listing(shared):  # left by a case that failed
                    os.remove(os.path.join(shared, name))
                with open(path, "wb") as f:
                    f.write(OLD)
                os.chown(path, uid, gid)
                os.chmod(path, mode)
                if names == 2:
                    os.link(path, other)
                inode = os.stat(path).st_ino
                done = run(WORKED + ["--formato", "csv", "--output", path], prefix=NOBODY)
                self.assertEqual((done.returncode, done.stderr), (1 if said else 0, said))
                self.assertEqual(self.content(path), OLD if said else self.expected("csv"))
                status = os.stat(path)
                self.assertEqual((status.st_uid, status.st_gid, stat.S_IMODE(status.st_mode),
                                  status.st_ino, status.st_nlink), (uid, gid, mode, inode, names))
                self.assertEqual(self.listing(shared), ["altro.csv", "piano.csv"][2 - names:])

    def test_a_hard_link_on_a_nearly_full_disk(self):
        # Room for the new plan beside the file, not for it in the file as well: the old
        # plan stays whole under both names.
        disk = self.small_disk("disk", "1500k")
        path, other = os.path.join(disk, "piano.csv"), os.path.join(disk, "altro.csv")
        with open(path, "wb") as f:
            f.write(OLD)
        os.link(path, other)
        done = run(LARGEST + ["--formato", "csv", "--output", path])
        self.assertEqual((done.returncode, done.stderr),
                         (1, not_written(path, "No space left on device")))
        self.assertEqual((self.content(path), self.content(other)), (OLD, OLD))
        self.assertEqual(self.listing(disk), ["altro.csv", "piano.csv"])

    def test_what_cannot_be_kept(self):
        # An access list or extended attributes that the new file cannot be given: the old
        # file stays, and the line says why. On a file system that refuses them (bindfs
        # --xattr-ro):
        source, refusing = self.path("source"), self.path("refusing")
        os.mkdir(source)
        os.mkdir(refusing)
        self.mirror(source, refusing, "--xattr-ro")
        cases = (("nothing to keep", [], None),
                 ("an access list", [["setfacl", "-m", "u:65534:r--"]],
                  "non si possono mantenere le ACL del file (Permission denied)"),
                 ("an extended attribute", [["setfattr", "-n", "user.origine", "-v", "banca"]],
                  "non si possono mantenere gli attributi estesi del file (Permission denied)"))
        for what, commands, reason in cases:
            with self.subTest(what):
                with open(os.path.join(source, "piano.csv"), "wb") as f:
                    f.write(OLD)
                for command in commands:
                    subprocess.run(command + [os.path.join(source, "piano.csv")], check=True)
                path = os.path.join(refusing, "piano.csv")
                done = run(WORKED + ["--formato", "csv", "--output", path])
                if reason is None:
                    self.assertEqual((done.returncode, done.stderr), (0, b""))
                else:
                    self.assertEqual((done.returncode, done.stderr),
                                     (1, not_written(path, reason)))
                    self.assertEqual(self.content(path), OLD)
                self.assertEqual(self.listing(refusing), ["piano.csv"])
                os.remove(path)
        # Attributes the user may not read: their own file, which they may only write.
        os.chmod(self.dir, 0o755)
        shared = self.path("shared")
        os.mkdir(shared)
        os.chmod(shared, 0o777)
        path = os.path.join(shared, "piano.csv")
        with open(path, "wb") as f:
            f.write(OLD)
        subprocess.run(["setfattr", "-n", "user.origine", "-v", "banca", path], check=True)
        os.chown(path, 65534, 65534)
        os.chmod(path, 0o200)
        for locale, reason in (("C", "Permission denied"), ("it_IT.UTF-8", "Permesso negato")):
            with self.subTest("unreadable attributes", locale=locale):
                done = run(WORKED + ["--formato", "csv", "--output", path], locale, prefix=NOBODY)
                self.assertEqual((done.returncode, done.stderr), (1, not_written(
                    path, f"non si possono mantenere gli attributi estesi del file ({reason})")))
                self.assertEqual(self.content(path), OLD)
                self.assertEqual(self.listing(shared), ["piano.csv"])


class WithoutUnnamedFiles(AnyUser):
    """What any user can make happen, on a file system that cannot make a file without a
    name (bindfs, a FUSE file system): the new file has a hidden name while it is
    written. Needs root (see main)."""
    UNNAMED_FILES = False

    def setUp(self):
        super().setUp()
        source = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, source, ignore_errors=True)
        self.mirror(source, self.dir)

    def test_a_kill_during_a_write_leaves_nothing(self):
        self.skipTest("a program killed there leaves its hidden file: nothing can remove it")

    def test_hard_links_keep_sharing_the_file(self):
        self.skipTest("bindfs does not show a file's other names (st_nlink)")


def main():
    global PROGRAM
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    as_root = "--as-root" in sys.argv
    if as_root:
        sys.argv.remove("--as-root")
        if os.geteuid() != 0:
            print("SKIP: full disks, devices and another user need root")
            sys.exit(77)
        if os.environ.get("PIANORATE_PRIVATE_MOUNTS") != "1":
            # Everything mounted from here on vanishes with the namespace.
            os.environ["PIANORATE_PRIVATE_MOUNTS"] = "1"
            os.execvp("unshare", ["unshare", "-m", "--propagation", "unchanged", sys.executable,
                                  os.path.abspath(__file__), PROGRAM, "--as-root"] + sys.argv[1:])
        # Only the mount that holds the tests' folders is made private, not "/": in a
        # chroot "/" is no mount point, and its propagation cannot be changed.
        holder = os.path.realpath(tempfile.gettempdir())
        while not os.path.ismount(holder):
            holder = os.path.dirname(holder)
        subprocess.run(["mount", "--make-rprivate", holder], check=True)
    loader = unittest.defaultTestLoader
    if sys.argv[1:]:  # some tests by name, such as AnyUser.test_modes
        suite = loader.loadTestsFromNames(sys.argv[1:], sys.modules[__name__])
    else:
        suite = unittest.TestSuite(
            [loader.loadTestsFromTestCase(AsRoot),
             loader.loadTestsFromTestCase(WithoutUnnamedFiles)]
            if as_root else [loader.loadTestsFromTestCase(AnyUser)])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
