#!/usr/bin/env python3
"""qvsfx-cli on archives whose member names attack the user: names of Windows devices,
and control characters that would forge lines or rewrite a terminal. Runs the native
program, or the Windows one under Wine when a runner is given.

    hostile_names_test.py QVSFX_CLI [WINE_RUN]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

CLI = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else ""
WINE_RUN = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else ""
WINDOWS = bool(WINE_RUN)
ILLEGAL = "illegal path or drive specified:  "
# Bytes that must never reach the terminal raw: C0 controls but the line feeds that end
# lines, DEL, and the C1 controls in their UTF-8 form.
RAW_CONTROL = re.compile(rb"[\x00-\x09\x0b-\x1f\x7f]|\xc2[\x80-\x9f]")


def make_zip(path, names):
    with zipfile.ZipFile(path, "w") as z:
        for name in names:
            z.writestr(zipfile.ZipInfo(name, (2011, 3, 4, 5, 6, 8)), b"" if name.endswith("/") else b"data")


class HostileNames(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="qvsfx-hostile-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)

    def run_cli(self, *args):
        command = ([WINE_RUN] if WINE_RUN else []) + [CLI] + list(args)
        r = subprocess.run(command, cwd=self.work, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        # The Windows console's line ends, read as the native ones.
        return r.returncode, r.stdout.replace(b"\r\n", b"\n"), r.stderr.replace(b"\r\n", b"\n")

    def archive(self, names):
        path = os.path.join(self.work, "a.zip")
        make_zip(path, names)
        return "a.zip"

    def test_device_names(self):
        devices = ["nul.txt", "sub/COM1.log", "aux.c", "CON .txt", "lpt1.", "Prn"]
        a = self.archive(devices + ["ok.txt"])
        status, out, err = self.run_cli("-directories", "-overwrite", "--dest=out", a)
        made = sorted(os.path.relpath(os.path.join(r, f), os.path.join(self.work, "out"))
                      for r, _, fs in os.walk(os.path.join(self.work, "out")) for f in fs)
        if WINDOWS:
            # Refused as the other unsafe names are: the same warning, nothing written.
            self.assertEqual(err.decode().splitlines(), [ILLEGAL + n for n in devices])
            self.assertEqual(status, 1)
            self.assertEqual(made, ["ok.txt"])
            self.assertNotIn(b"nul.txt  OK", out)
        else:
            # Ordinary files on a POSIX system.
            self.assertEqual(err, b"")
            self.assertEqual(status, 0)
            self.assertEqual(made, sorted(devices + ["ok.txt"]))

    def test_control_characters_are_shown_escaped(self):
        names = ["a\x1b[2Jb\x07.txt", "fake\r    Testing: ok.txt  OK\nz.txt", "del\x7f.txt",
                 "c1\u009d0;title.txt", "tab\there.txt"]
        shown = ["a\\x1b[2Jb\\x07.txt", "fake\\x0d    Testing: ok.txt  OK\\x0az.txt", "del\\x7f.txt",
                 "c1\\xc2\\x9d0;title.txt", "tab\\x09here.txt"]
        a = self.archive(names)
        for args in (["--list", a], ["-test", a], ["-directories", "--dest=out", a]):
            status, out, err = self.run_cli(*args)
            for stream in (out, err):
                self.assertIsNone(RAW_CONTROL.search(stream), (args, stream))
            text = (out + err).decode("utf-8" if not WINDOWS else "cp437", "replace")
            # Every name is shown once, escaped: in a member line, or in its warning
            # (the forged line holds ":", which is refused).
            for name in shown:
                self.assertIn(name, text, args)

    def test_long_names_are_listed_whole(self):
        # A stored name may be far longer than a path; the listing shows all of it,
        # escaped, also when the escapes make it four times as long.
        names = ["a" * 6000 + ".txt", "\x1b" * 1500 + ".txt", "\u00e9" * 3000 + ".txt"]
        status, out, err = self.run_cli("--list", self.archive(names))
        self.assertEqual(status, 0, err)
        listed = [line.rsplit(b" ", 1)[-1] for line in out.splitlines()[2:-1]]
        self.assertEqual(listed, [b"a" * 6000 + b".txt", b"\\x1b" * 1500 + b".txt",
                                  "\u00e9".encode() * 3000 + b".txt"])

    def test_directory_member_that_comes_last_ends_its_line(self):
        a = self.archive(["f.txt", "last/"])
        status, out, err = self.run_cli("-directories", "--dest=out", a)
        self.assertEqual(status, 0, err)
        self.assertEqual(out.decode().splitlines(keepends=True)[-1], " Extracting: out/last/\n")

    @unittest.skipIf(WINDOWS, "symbolic links of the POSIX file system")
    def test_links_in_the_destination_are_replaced_not_written_through(self):
        # Links someone left in the destination, under members' names: one to a file
        # outside it, one to a file that does not exist yet, one to a folder. Each
        # member's file is made where its name says; nothing outside changes.
        a = self.archive(["kept.txt", "missing.txt", "folder.txt"])
        outside = os.path.join(self.work, "outside")
        for threads in ("1", "4"):
            shutil.rmtree(os.path.join(self.work, "out"), ignore_errors=True)
            shutil.rmtree(outside, ignore_errors=True)
            os.makedirs(os.path.join(outside, "dir"))
            os.makedirs(os.path.join(self.work, "out"))
            with open(os.path.join(outside, "kept.txt"), "wb") as f:
                f.write(b"outside")
            for name, target in (("kept.txt", "kept.txt"), ("missing.txt", "missing.txt"), ("folder.txt", "dir")):
                os.symlink(os.path.join(outside, target), os.path.join(self.work, "out", name))
            status, out, err = self.run_cli("-overwrite", "--threads=" + threads, "--dest=out", a)
            self.assertEqual(status, 0, (threads, out, err))
            for name in ("kept.txt", "missing.txt", "folder.txt"):
                path = os.path.join(self.work, "out", name)
                self.assertFalse(os.path.islink(path), (threads, name))
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), b"data", (threads, name))
            self.assertEqual(sorted(os.listdir(outside)), ["dir", "kept.txt"], threads)
            self.assertEqual(os.listdir(os.path.join(outside, "dir")), [], threads)
            with open(os.path.join(outside, "kept.txt"), "rb") as f:
                self.assertEqual(f.read(), b"outside", threads)

    @unittest.skipIf(WINDOWS, "symbolic links of the POSIX file system")
    def test_links_to_nothing_in_the_destination_are_names_taken(self):
        # A link whose target is missing, or a loop of links, under a member's name is a
        # name that the destination holds: -never and an older stamp (update, freshen)
        # keep it; -overwrite replaces the link itself with the member's file.
        a = self.archive(["gone.txt", "loop.txt"])
        cases = [
            # mode, the link stays, status
            ("-never", True, 0),
            ("-extract=update", True, 0),
            ("-extract=freshen", True, 0),
            ("-overwrite", False, 0),
        ]
        for mode, kept, want_status in cases:
            for threads in ("1", "4"):
                with self.subTest(mode=mode, threads=threads):
                    out = os.path.join(self.work, "out")
                    shutil.rmtree(out, ignore_errors=True)
                    os.makedirs(out)
                    os.symlink("../outside/nothing", os.path.join(out, "gone.txt"))
                    os.symlink("loop.txt", os.path.join(out, "loop.txt"))
                    # Links made now: newer than the members' stamps.
                    status, stdout, err = self.run_cli(mode, "--threads=" + threads, "--dest=out", a)
                    self.assertEqual(status, want_status, (stdout, err))
                    for name in ("gone.txt", "loop.txt"):
                        path = os.path.join(out, name)
                        self.assertEqual(os.path.islink(path), kept, (name, stdout))
                        if not kept:
                            with open(path, "rb") as f:
                                self.assertEqual(f.read(), b"data", name)
                    self.assertEqual(sorted(os.listdir(out)), ["gone.txt", "loop.txt"])
                    self.assertFalse(os.path.exists(os.path.join(self.work, "outside")))

    def test_help_shows_one_include_spec(self):
        _, _, err = self.run_cli("--help")
        self.assertIn(b"-INCLUDE=SPEC ", err)
        self.assertNotIn(b"SPEC,", err)


if __name__ == "__main__":
    if not CLI or not os.path.exists(CLI):
        print("qvsfx-cli not found: %r" % CLI)
        sys.exit(1)
    unittest.main(verbosity=2)
