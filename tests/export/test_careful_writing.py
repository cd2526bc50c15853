#!/usr/bin/env python3
"""Files written the careful way, under real conditions: the built program writes its plan
where writing fails partway, where a signal stops it, over links, FIFOs, devices, full
disks and other users' files, and what was at the name is checked afterwards.

  test_careful_writing.py PROGRAM              what any user can make happen
  test_careful_writing.py PROGRAM --as-root    full disks, devices and another user, in a
                                               private mount namespace (exit 77 when not
                                               root)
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

    def expected(self, fmt, args=WORKED):
        """The plan's bytes in a text format, as written to standard output."""
        done = run(args + ["--formato", fmt])
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout

    def check_worked_workbook(self, path):
        table = [line.split("\t") for line in self.expected("tsv").decode().split("\n") if line]
        plan_files.check_workbook(
            path, "Piano di restituzione per 100000 Euro in 20 anni con  240 rate di 659.96 "
            "Euro al tasso del 5 %, pagamento a fine periodo.",
            ["659.96", "659.96", "158389.38", "58389.38"], table, ".")


class AnyUser(Writing):
    def test_a_write_that_fails_partway(self):
        # The largest plan against a file-size limit: the write fails partway, the old
        # file stays whole and no temporary file is left; with SIGXFSZ not ignored the
        # signal ends the program, and still nothing is left.
        limit = 200_000
        for fmt in FORMATS:
            for ignored in (True, False):
                with self.subTest(fmt, signal_ignored=ignored):
                    path = self.old_file("piano." + fmt)

                    def limited():
                        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
                        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
                        signal.signal(signal.SIGXFSZ, signal.SIG_IGN if ignored else signal.SIG_DFL)

                    done = run(LARGEST + ["--formato", fmt, "--output", path], cwd=self.dir,
                               preexec_fn=limited)
                    if ignored:
                        self.assertEqual((done.returncode, done.stderr),
                                         (1, not_written(path, "File too large")))
                    else:
                        self.assertEqual(done.returncode, -signal.SIGXFSZ, done.stderr)
                    self.assertEqual(self.content(path), OLD)
                    self.assertEqual(self.listing(), ["piano." + fmt])
                    os.remove(path)

    def test_a_signal_during_a_write_removes_the_temporary_file(self):
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(sig.name):
                path = self.old_file("piano.xlsx")
                process = subprocess.Popen(
                    [PROGRAM] + LARGEST + ["--formato", "xlsx", "--output", path],
                    env={"PATH": os.environ.get("PATH", ""), "LC_ALL": "C"},
                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                deadline = time.monotonic() + 30
                while not any(n.startswith(".piano.xlsx.") for n in os.listdir(self.dir)):
                    self.assertIsNone(process.poll(), "ended before its temporary file showed")
                    self.assertLess(time.monotonic(), deadline)
                process.send_signal(sig)
                _, said = process.communicate(timeout=60)
                self.assertEqual(process.returncode, -sig, said)
                self.assertEqual(self.listing(), ["piano.xlsx"])
                self.assertEqual(self.content(path), OLD)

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
                     "rename,renameat,renameat2,close", PROGRAM] + WORKED +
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
                temporary = next(re.search(r"= (\d+)$", c).group(1) for c in calls
                                 if c.startswith(f'openat({folder}, ".piano.{fmt}.'))
                rename = next(i for i, c in enumerate(calls) if c.startswith("rename"))
                self.assertIn(f"fsync({temporary}) = 0", calls[:rename],
                              f"not synced before the rename: {calls}")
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
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(AsRoot if as_root else AnyUser)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
