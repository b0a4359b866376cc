#!/usr/bin/env python3
"""Member names in every script: the fixture names.zip (CJK, Greek, Cyrillic, an emoji,
a combining accent, code page 437 without bit 11, Unicode path subfields with a good and
a bad CRC-32, bit 11 on bytes that are not UTF-8) comes out under the names that
names.json gives, byte for byte; names that differ only in case never share a file; and
a folder of such names packed by qvsfx-make comes out the same through qvsfx-cli,
Info-ZIP unzip and 7-Zip. Runs the native programs, or the Windows ones under Wine when
a runner is given.

    member_names_test.py QVSFX_CLI QVSFX_MAKE FIXTURES [WINE_RUN]
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import names_fixture  # noqa: E402
from names_fixture import files_under  # noqa: E402
import tempfile
import unittest
import zipfile

CLI = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else ""
MAKE = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else ""
FIXTURES = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else ""
WINE_RUN = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else ""
WINDOWS = bool(WINE_RUN)
TAKEN = "name taken by an earlier member, extracted as: "


def expected_members():
    return names_fixture.expected_members(FIXTURES)


def winpath(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\") if WINDOWS else path


class MemberNames(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="qvsfx-names-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)

    def run_program(self, program, *args):
        command = ([WINE_RUN] if WINE_RUN else []) + [program] + list(args)
        r = subprocess.run(command, cwd=self.work, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        return r.returncode, r.stdout.replace(b"\r\n", b"\n").decode(), r.stderr.replace(b"\r\n", b"\n").decode()

    def test_fixture_names_and_contents(self):
        shutil.copy(os.path.join(FIXTURES, "names.zip"), self.work)
        expected = expected_members()
        status, out, err = self.run_program(CLI, "-directories", "--dest=out", "names.zip")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(files_under(os.path.join(self.work, "out")), expected)
        # The progress lines and the list name every member as it came out.
        for name in expected:
            self.assertIn("out/" + name, out)
        status, out, err = self.run_program(CLI, "--list", "names.zip")
        self.assertEqual(status, 0, err)
        for name in expected:
            self.assertIn(name, out)

    def test_names_that_differ_only_in_case(self):
        with zipfile.ZipFile(os.path.join(self.work, "case.zip"), "w") as z:
            for name, data in (("Read.txt", b"first"), ("read.TXT", b"second"), ("Docs/a.txt", b"third"),
                               ("DOCS/A.txt", b"fourth")):
                z.writestr(name, data)
        for overwrite in ([], ["-overwrite"]):
            shutil.rmtree(os.path.join(self.work, "out"), ignore_errors=True)
            status, out, err = self.run_program(CLI, "-directories", *overwrite, "--dest=out", "case.zip")
            made = files_under(os.path.join(self.work, "out"))
            if WINDOWS:
                # One file system name for both: the later member is numbered, with a
                # warning, and the run says so.
                self.assertEqual(sorted(made.values()), [b"first", b"fourth", b"second", b"third"])
                self.assertEqual(made["Read.txt"], b"first")
                self.assertEqual(made["read (2).TXT"], b"second")
                self.assertEqual(made["Docs/A (2).txt"], b"fourth")
                self.assertEqual(err.splitlines(), [TAKEN + "out/read (2).TXT", TAKEN + "out/DOCS/A (2).txt"])
                self.assertEqual(status, 1)
            else:
                self.assertEqual(made, {"Read.txt": b"first", "read.TXT": b"second", "Docs/a.txt": b"third",
                                        "DOCS/A.txt": b"fourth"})
                self.assertEqual((status, err), (0, ""))

    def test_never_replacing_skips_only_the_file_its_name_opens(self):
        # -never skips a member whose own name opens an existing file. Where the file
        # system compares case, a file under another spelling is another file: the member
        # comes out beside it, never skipped (lost) for it.
        with zipfile.ZipFile(os.path.join(self.work, "never.zip"), "w") as z:
            z.writestr("Read.txt", b"new")
            z.writestr("kept.txt", b"new")
        os.makedirs(os.path.join(self.work, "out"))
        for name in ("READ.TXT", "kept.txt"):
            with open(os.path.join(self.work, "out", name), "wb") as f:
                f.write(b"old")
        status, _, err = self.run_program(CLI, "-never", "--dest=out", "never.zip")
        expected = {"READ.TXT": b"old", "kept.txt": b"old"}
        if not WINDOWS:
            expected["Read.txt"] = b"new"
        self.assertEqual(files_under(os.path.join(self.work, "out")), expected)
        self.assertEqual((status, err), (0, ""))

    def test_long_names_cut_to_the_same_path(self):
        # Paths are cut to 259 bytes (never inside a character): two names alike in their
        # first 259 bytes would meet in one file; the later one is numbered instead.
        with zipfile.ZipFile(os.path.join(self.work, "long.zip"), "w") as z:
            z.writestr("日" * 90 + "one.txt", b"one")
            z.writestr("日" * 90 + "two.txt", b"two")
        status, _, err = self.run_program(CLI, "-directories", "--dest=out", "long.zip")
        made = files_under(os.path.join(self.work, "out"))
        self.assertEqual(sorted(made.values()), [b"one", b"two"])
        self.assertEqual([n for n, d in made.items() if d == b"two"], ["日" * 83 + " (2)"])
        self.assertEqual(err.splitlines(), [TAKEN + "out/" + "日" * 83 + " (2)"])
        self.assertEqual(status, 1)

    def test_character_the_file_system_refuses(self):
        with zipfile.ZipFile(os.path.join(self.work, "odd.zip"), "w") as z:
            z.writestr("what?.txt", b"question")
            z.writestr("fine.txt", b"fine")
        status, _, err = self.run_program(CLI, "-directories", "--dest=out", "odd.zip")
        made = files_under(os.path.join(self.work, "out"))
        if WINDOWS:
            # Skipped with a warning that names it, and the run says so.
            self.assertEqual(made, {"fine.txt": b"fine"})
            self.assertEqual(err.splitlines(), ["can't create:  out/what?.txt"])
            self.assertEqual(status, 1)
        else:
            self.assertEqual(made, {"what?.txt": b"question", "fine.txt": b"fine"})
            self.assertEqual((status, err), (0, ""))

    def test_builder_round_trip(self):
        expected = expected_members()
        source = os.path.join(self.work, "src")
        for name, data in expected.items():
            os.makedirs(os.path.dirname(os.path.join(source, name)), exist_ok=True)
            with open(os.path.join(source, name), "wb") as f:
                f.write(data)
        # What stands in front of the archive does not matter to the extractors here.
        stub = self.path("stub.bin")
        with open(stub, "wb") as f:
            f.write(b"\0" * 4096)
        status, _, err = self.run_program(MAKE, "-q", "--stub", winpath(stub), "-o", winpath(self.path("setup.exe")),
                                          winpath(source))
        self.assertEqual(status, 0, err)
        with zipfile.ZipFile(self.path("setup.exe")) as z:
            for info in z.infolist():
                ascii_name = all(ord(c) < 0x80 for c in info.filename)
                self.assertEqual(bool(info.flag_bits & 0x800), not ascii_name, info.filename)
        status, _, err = self.run_program(CLI, "-directories", "--dest=qvsfx", "setup.exe")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(files_under(self.path("qvsfx")), expected)
        oracles = {"unzip": ["unzip", "-q", "setup.exe", "-d", "unzip"], "7z": ["7z", "x", "-bd", "-bso0", "-o7z",
                                                                             "setup.exe"]}
        for tool, command in oracles.items():
            if not shutil.which(command[0]):
                continue
            with self.subTest(tool):
                r = subprocess.run(command, cwd=self.work, capture_output=True, env=dict(os.environ, LC_ALL="C.UTF-8"))
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(files_under(self.path(tool)), expected)

    def path(self, *names):
        return os.path.join(self.work, *names)


if __name__ == "__main__":
    for tool in (CLI, MAKE):
        if not tool or not os.path.exists(tool):
            print("program not found: %r" % tool)
            sys.exit(1)
    unittest.main(verbosity=2)
