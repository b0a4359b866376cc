#!/usr/bin/env python3
"""The self-extractor's switches under Wine: /silent and /passive with the destination,
the overwrite policy, /test, the password file and the log; /? and an unknown switch;
the exit statuses; the bootstrapper (qvsfx-make --temp-run).

    unattended_cases.py [CASE...]     run the named cases (classes below), all without names
    unattended_cases.py --list        the case names (one ctest test each)

The harness is uitest.py. The silent runs start the program directly under Wine (every
run bounded by uitest.RUN_LIMIT); the windowed ones go through the UI driver.
"""
import glob
import os
import re
import struct
import subprocess
import sys
import time
import zipfile
import zlib

import uitest
from uitest import SelfExtractorTest, winpath
from ui_cases import CANCEL, DESTINATION, OK, SAMPLE, YES, answer, corrupt

USAGE_START = 'Switches ("/" or "-", any case):'
STATUS_LINES = "Exit status:\n0 done\n1 warnings (skipped or kept files)\n2 a member failed its check\n"


def crc32_step(crc, byte):
    """One byte into a CRC-32 register that is neither preset nor complemented."""
    return zlib.crc32(bytes([byte]), crc ^ 0xFFFFFFFF) ^ 0xFFFFFFFF


def rotate_left(value, n):
    n &= 31
    return ((value << n) | (value >> (32 - n))) & 0xFFFFFFFF if n else value


def authenticity_record(total, verification, owner, details):
    """The extra subfield (tag 7) that vouches for marked members whose sum is total, as
    the project's record writer makes it (src/extract/authenticity_record.cpp)."""
    check = rotate_left(zlib.crc32(owner, verification ^ 0xFFFFFFFF), verification >> 27)
    plain = bytes(4) + struct.pack("<II", check, verification) + owner + b"\0" + details
    keys = [0x12345678, 0x23456789, 0x34567890]

    def update(byte):
        keys[0] = crc32_step(keys[0], byte)
        keys[1] = ((keys[1] + (keys[0] & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
        keys[2] = crc32_step(keys[2], keys[1] >> 24)

    for byte in bytes(0x41 + ((total >> (4 * i)) & 0xF) for i in range(8)):
        update(byte)
    data = bytearray()
    for byte in plain:
        temp = keys[2] | 2
        data.append(byte ^ (((temp * (temp ^ 1)) >> 8) & 0xFF))
        update(byte)
    size = len(data)
    data = bytes(b ^ ((0x5A + i * 0x3B + size) & 0xFF) for i, b in enumerate(data))
    return struct.pack("<HH", 7, size) + data


def write_authentic_zip(path, details):
    """One member marked by its time stamp, carrying a record that verifies."""
    info = zipfile.ZipInfo("a.txt", (2011, 3, 4, 5, 6, 8))
    info.create_system = 0
    info.internal_attr = 2
    stamp = (((2011 - 1980) << 9 | 3 << 5 | 4) << 16) | (5 << 11 | 6 << 5 | 8 // 2)
    info.extra = authenticity_record((zlib.crc32(b"alpha") + stamp) & 0xFFFFFFFF, 0x12345678,
                                     b"QV Publisher Ltd.", details)
    with zipfile.ZipFile(path, "w") as z:
        z.writestr(info, b"alpha")


class UnattendedTest(SelfExtractorTest):
    def run_sfx(self, sfx, *switches, env=None):
        """Runs sfx with switches under Wine; its status and its standard output and error
        together."""
        environment = dict(os.environ, **(env or {}))
        r = subprocess.run([uitest.WINE_RUN, sfx] + list(switches), stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=uitest.RUN_LIMIT, cwd=self.work, env=environment)
        return r.returncode, (r.stdout + r.stderr).decode("utf-8", "replace")

    def files(self, root):
        return sorted(os.path.relpath(os.path.join(r, f), root).replace(os.sep, "/")
                      for r, _, fs in os.walk(root) for f in fs)

    def read(self, *names):
        with open(self.path(*names), "rb") as f:
            return f.read()


class SilentDestination(UnattendedTest):
    """/silent extracts without a window into /dest (made when missing, nested), into the
    configured destination (environment variables expanded), or into the current one."""

    def test_dest_switch_into_a_missing_folder(self):
        source = self.tree("sample", SAMPLE)
        sfx = self.make_sfx(source, options=["--dest", "C:\\never\\used"])
        # Wine quotes an argument with a blank as Windows does: "/dest=...\out 3". An
        # empty argument (a script's unset variable) is passed over.
        for form in (["/silent", "/dest=" + winpath(self.path("out", "a", "b"))],
                     ["-S", "/DEST", winpath(self.path("out2"))], ["/Silent", "", "/dest=" + winpath(self.path("out 3"))]):
            status, output = self.run_sfx(sfx, *form)
            self.assertEqual(status, 0, output)
        self.assertTreesEqual(source, self.path("out", "a", "b"))
        self.assertTreesEqual(source, self.path("out2"))
        self.assertTreesEqual(source, self.path("out 3"))
        self.assertIn("readme.txt  OK", output)

    def test_configured_destination_with_a_variable(self):
        source = self.tree("sample", SAMPLE)
        sfx = self.make_sfx(source, options=["--dest", "%QVSFX_TEST_ROOT%\\configured"])
        status, output = self.run_sfx(sfx, "/silent", env={"QVSFX_TEST_ROOT": winpath(self.work)})
        self.assertEqual(status, 0, output)
        self.assertTreesEqual(source, self.path("configured"))
        # The dialog offers the expanded destination too; leaving it with Cancel is 255.
        os.environ["QVSFX_TEST_ROOT"] = winpath(self.work)
        self.addCleanup(os.environ.pop, "QVSFX_TEST_ROOT", None)
        t = self.drive(sfx, ["window main", "text %d" % DESTINATION, "command %d" % CANCEL]
                       + answer("message", YES) + ["exit"])
        self.assertEqual(t.text(DESTINATION), winpath(self.path("configured")))
        self.assertEqual(t.exit_status(), 255)

    def test_destination_too_long_once_expanded(self):
        # A variable that makes the destination longer than a path: status 38 and nothing
        # written, rather than a folder named "%QVSFX_LONG%" under the current directory.
        long_value = winpath(self.path("L" * 280))
        for switches, configured in ((["/dest=%QVSFX_LONG%\\x"], []), ([], ["--dest", "%QVSFX_LONG%\\x"])):
            with self.subTest(switches=switches, configured=configured):
                sfx = self.make_sfx(self.tree("sample", {"a.txt": b"a\r\n"}), options=configured)
                status, output = self.run_sfx(sfx, "/silent", *switches, env={"QVSFX_LONG": long_value})
                self.assertEqual(status, 38, output)
                self.assertIn("%QVSFX_LONG%\\x", output)
                self.assertEqual(self.files(self.work), ["sample/a.txt", "setup.exe"])

    def test_no_destination_anywhere_extracts_here(self):
        sfx = self.make_sfx(self.tree("sample", {"only.txt": b"one\r\n"}))
        os.makedirs(self.path("here"))
        r = subprocess.run([uitest.WINE_RUN, sfx, "/s"], stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=uitest.RUN_LIMIT, cwd=self.path("here"))
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(self.files(self.path("here")), ["only.txt"])


class SilentPolicies(UnattendedTest):
    """Over existing files: the configured "ask" keeps them with a warning (status 1),
    /overwrite replaces them, /never keeps them quietly; the switch holds over the block."""

    def test_each_policy(self):
        source = self.tree("sample", {"a.txt": b"new a\r\n", "b.txt": b"new b\r\n"})
        cases = [([], "ask", 1, b"old a\r\n"), (["/overwrite"], "ask", 0, b"new a\r\n"),
                 (["/never"], "always", 0, b"old a\r\n"), ([], "always", 0, b"new a\r\n"),
                 ([], "never", 0, b"old a\r\n")]
        for i, (switches, configured, status, kept) in enumerate(cases):
            options = [] if configured == "ask" else ["--overwrite=" + configured]
            sfx = self.make_sfx(source, name="policy%d.exe" % i, options=options)
            target = self.path("out%d" % i)
            uitest.write_tree(target, {"a.txt": b"old a\r\n"})
            got, output = self.run_sfx(sfx, "/silent", "/dest=" + winpath(target), *switches)
            self.assertEqual(got, status, (switches, configured, output))
            self.assertEqual(self.read("out%d" % i, "a.txt"), kept, (switches, configured))
            self.assertEqual(self.read("out%d" % i, "b.txt"), b"new b\r\n")
            if status == 1:
                self.assertIn("existing file kept: a.txt", output)


class SilentChecks(UnattendedTest):
    """A damaged member: /test ends with status 2 and writes nothing; an extraction ends
    with 2 and leaves no damaged file. A damaged archive: its number + 60, in the log."""

    def test_damaged_member(self):
        source = self.tree("sample", {"good.txt": b"fine\r\n", "bad.txt": b"DAMAGED MEMBER " * 40})
        sfx = self.make_sfx(source, level=uitest.STORED)
        corrupt(sfx, b"DAMAGED MEMBER", 5)
        status, output = self.run_sfx(sfx, "/silent", "/test")
        self.assertEqual(status, 2, output)
        self.assertIn("file fails CRC check bad.txt", output)
        self.assertEqual(self.files(self.work), ["sample/bad.txt", "sample/good.txt", "setup.exe"])
        status, output = self.run_sfx(sfx, "/silent", "/dest=" + winpath(self.path("out")))
        self.assertEqual(status, 2, output)
        self.assertEqual(self.files(self.path("out")), ["good.txt"])

    def test_damaged_archive(self):
        sfx = self.make_sfx(self.tree("sample", {"a.txt": b"a\r\n"}))
        corrupt(sfx, b"PK\x03\x04")
        status, output = self.run_sfx(sfx, "/silent", "/dest=" + winpath(self.path("out")),
                                      "/log=" + winpath(self.path("log.txt")))
        self.assertEqual(status, 65 + 60, output)
        self.assertIn("Local header corrupt or not found", self.read("log.txt").decode("utf-8"))


    def test_authentic_record_in_the_log(self):
        # The dialog shows a verified record in a box, or in the viewer when it has
        # details; without the dialog it is lines of the log and the console.
        for details in (b"", b"Built 2011-03-04"):
            with self.subTest(details=details):
                archive = self.path("authentic.zip")
                write_authentic_zip(archive, details)
                sfx = self.make_sfx(archive)
                log = self.path("log.txt")
                if os.path.exists(log):
                    os.remove(log)
                t = self.drive(sfx, ["exit 30000"], args="/silent /test /log=" + winpath(log))
                self.assertEqual(t.exit_status(), 0)
                lines = self.read("log.txt").decode("utf-8").splitlines()
                verified = [i for i, l in enumerate(lines) if re.match(r"^Authentic files Verified!   # [A-Z]{3}\d{3}$", l)]
                self.assertEqual(len(verified), 1, lines)
                self.assertEqual(lines[verified[0] + 1], "QV Publisher Ltd.")
                self.assertEqual(details.decode() in lines, bool(details))

    def test_program_whose_path_is_long_in_utf8(self):
        # About 115 UTF-16 units, a path Windows takes everywhere, but 275 bytes in
        # UTF-8: the program still opens its own file.
        sfx = self.make_sfx(self.tree("sample", {"a.txt": b"alpha\r\n"}))
        folder = self.path("\u9577" * 80)
        os.makedirs(folder)
        program = os.path.join(folder, "setup.exe")
        os.rename(sfx, program)
        status, output = self.run_sfx(program, "/silent", "/test")
        self.assertEqual(status, 0, output)
        self.assertIn("Testing: a.txt  OK", output)


class SilentPasswordAndLog(UnattendedTest):
    """The password from a file's first line; a wrong one skips the member with a warning.
    The log holds, in UTF-8 and appended, the lines qvsfx-cli would print."""

    def test_password_file(self):
        source = self.tree("sample", {"secret.txt": b"the secret\r\n"})
        with open(self.path("pw.txt"), "wb") as f:
            f.write(b"Sesame 42\r\nsecond line\r\n")
        with open(self.path("wrong.txt"), "wb") as f:
            f.write(b"not it\n")
        sfx = self.make_sfx(source, options=["--password-file", winpath(self.path("pw.txt"))])
        status, output = self.run_sfx(sfx, "/silent", "/dest=" + winpath(self.path("wrong")),
                                      "/password-file=" + winpath(self.path("wrong.txt")))
        self.assertEqual(status, 1, output)
        self.assertIn("Skipping encrypted file", output)
        self.assertFalse(os.path.exists(self.path("wrong", "secret.txt")))
        status, output = self.run_sfx(sfx, "/silent", "/dest=" + winpath(self.path("right")),
                                      "/password-file", winpath(self.path("pw.txt")))
        self.assertEqual(status, 0, output)
        self.assertEqual(self.read("right", "secret.txt"), b"the secret\r\n")

    def test_log_contents(self):
        source = self.tree("sample", SAMPLE)
        sfx = self.make_sfx(source)
        target = self.path("out")
        uitest.write_tree(target, {"readme.txt": b"old\r\n"})
        log = self.path("install.log")
        with open(log, "wb") as f:
            f.write(b"earlier line\r\n")
        status, _ = self.run_sfx(sfx, "/silent", "/dest=" + winpath(target), "/log=" + winpath(log))
        self.assertEqual(status, 1)
        lines = self.read("install.log").decode("utf-8").splitlines()
        self.assertEqual(lines, [
            "earlier line",
            " Extracting: docs/",
            "  Inflating: docs/caf\u00e9.txt  OK",
            "  Inflating: docs/guide.txt  OK",
            "existing file kept: readme.txt",
            "   Skipping: readme.txt",
        ])


class SilentActions(UnattendedTest):
    """The configured program: /silent runs it only with /run, /noactions never, /passive
    whenever one is configured; "%0" in it is the destination, where it starts."""

    def test_run_noactions_passive(self):
        source = self.tree("sample", {"a.txt": b"a\r\n"})
        sfx = self.make_sfx(source, options=["--run", "cmd /c copy a.txt %0ran.txt"])
        cases = [(["/silent"], False), (["/silent", "/run"], True), (["/s", "/run", "/noactions"], False),
                 (["/passive"], True)]
        for i, (switches, _) in enumerate(cases):
            status, output = self.run_sfx(sfx, "/dest=" + winpath(self.path("out%d" % i)), *switches)
            self.assertEqual(status, 0, output)
        # The program is started, not waited for: a bounded wait for the copies it makes.
        ran = lambda i: os.path.exists(self.path("out%d" % i, "ran.txt"))
        deadline = time.time() + 30
        while time.time() < deadline and not all(ran(i) for i, (_, runs) in enumerate(cases) if runs):
            time.sleep(0.2)
        time.sleep(1)
        self.assertEqual([ran(i) for i in range(len(cases))], [runs for _, runs in cases])

    def test_extensions_with_a_program_that_stopped_answering(self):
        # The shell and every program are told of the changed associations; one whose
        # window stopped answering (here for 60 seconds) must not hold the run.
        sfx = self.make_sfx(self.tree("sample", {"a.txt": b"a\r\n"}),
                            options=["--extension", "^.qvh=notepad.exe %1", "--register-extensions"])
        hung = subprocess.Popen([uitest.WINE_RUN, uitest.DRIVER, "--hang=60"], stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(hung.wait)
        self.addCleanup(hung.kill)
        self.addCleanup(uitest.wine, ["reg", "delete", "HKCR\\.qvh", "/f"])
        self.assertEqual(hung.stdout.readline().strip(), b"hung")
        started = time.time()
        status, output = self.run_sfx(sfx, "/silent", "/dest=" + winpath(self.path("out")))
        self.assertEqual(status, 0, output)
        self.assertLess(time.time() - started, 30)
        r = uitest.wine(["reg", "query", "HKCR\\.qvh\\shell\\open\\command"])
        self.assertIn("notepad.exe %1", r.stdout.decode("utf-8", "replace"))


class Switches(UnattendedTest):
    """/? shows the switches and statuses in a box (exit 0); an unknown switch gets the
    engine's unknown-option message with the usage and status 3, without a box in silent
    mode."""

    def test_help_box(self):
        sfx = self.make_sfx(self.tree("sample", SAMPLE))
        t = self.drive(sfx, ["window message", "text box", "shot help", "click %d" % OK, "gone message", "exit"],
                       args="/?")
        self.assertEqual(t.exit_status(), 0)
        box = t.text("box")
        self.assertTrue(box.startswith(USAGE_START), box)
        self.assertIn(STATUS_LINES, box)
        self.assertIn("/password-file=FILE: the password is its first line\n", box)

    def test_unknown_switch(self):
        sfx = self.make_sfx(self.tree("sample", SAMPLE))
        status, output = self.run_sfx(sfx, "/silent", "/bogus")
        self.assertEqual(status, 3)
        self.assertIn("Unknown or illegal option -  /bogus", output)
        self.assertIn(USAGE_START, output)
        self.assertFalse(os.path.exists(self.path("readme.txt")))
        t = self.drive(sfx, ["window message", "text box", "click %d" % OK, "gone message", "exit"], args="-dest")
        self.assertEqual(t.exit_status(), 3)
        self.assertTrue(t.text("box").startswith("Unknown or illegal option -  -dest\n\n" + USAGE_START),
                        t.text("box"))

    def test_long_unknown_switch_is_reported(self):
        # The message with the usage is longer than a member line: it still reaches the
        # console whole.
        sfx = self.make_sfx(self.tree("sample", SAMPLE))
        bogus = "/" + "x" * 250
        status, output = self.run_sfx(sfx, "/silent", bogus)
        self.assertEqual(status, 3)
        output = output.replace("\r\n", "\n")
        self.assertIn("Unknown or illegal option -  %s\n\n%s" % (bogus, USAGE_START), output)
        self.assertIn("(the most severe when several apply)\n", output)

    def test_switch_without_a_usable_value(self):
        # A script's empty variable ("/dest=%TARGET%") leaves a switch without its value:
        # refused like a missing one, rather than extracting here, or without the log or
        # the password that was asked for. A value longer than a path is refused too:
        # cut short, it would name another folder.
        sfx = self.make_sfx(self.tree("sample", SAMPLE), options=["--flat"])
        long_dest = "/dest=" + winpath(self.path("d" * 200, "e" * 100))
        for switches, named in ((["/dest="], "/dest=\n"), (["/dest", ""], "/dest\n"), (["/log="], "/log=\n"),
                                (["/password-file="], "/password-file=\n"), ([long_dest], long_dest[:200]),
                                (["/dest", long_dest[6:]], "/dest\n")):
            with self.subTest(switches=switches):
                status, output = self.run_sfx(sfx, "/silent", *switches)
                self.assertEqual(status, 3, output)
                self.assertIn("Unknown or illegal option -  " + named, output.replace("\r\n", "\n"))
                self.assertEqual(self.files(self.work), ["sample/docs/caf\u00e9.txt", "sample/docs/guide.txt",
                                                         "sample/readme.txt", "setup.exe"])


class Passive(UnattendedTest):
    """/passive shows the progress window, asks nothing and closes it by itself."""

    def test_progress_window(self):
        # Enough members to take a few seconds under Wine.
        archive = self.path("many.zip")
        names = ["f%04d.txt" % i for i in range(1500)]
        with zipfile.ZipFile(archive, "w") as z:
            for n in names:
                z.writestr(n, n.encode() * 10)
        sfx = self.make_sfx(archive)
        target = self.path("out")
        t = self.drive(sfx, ["window progress", "title", "wait-text 1012 f0", "shot passive", "gone progress 120000",
                             "exit 120000"], args="/passive /dest=" + winpath(target))
        self.assertEqual(t.exit_status(), 0)
        self.assertTrue(t.titles()[0].startswith("QVSFX"), t.titles())
        self.assertEqual(sorted(os.listdir(target)), names)

    def test_warning_opens_no_box_with_display_messages(self):
        # The configured "Display messages" is the dialog's: the progress window counts
        # a warning and goes on, where a box would wait for someone to press OK.
        sfx = self.make_sfx(self.tree("sample", {"a.txt": b"new a\r\n", "b.txt": b"new b\r\n"}),
                            options=["--display-messages"])
        target = self.path("out")
        os.makedirs(target)
        with open(os.path.join(target, "a.txt"), "wb") as f:
            f.write(b"old a\r\n")
        t = self.drive(sfx, ["exit 30000"], args="/passive /dest=" + winpath(target))
        self.assertEqual(t.exit_status(), 1)
        self.assertEqual(self.read("out", "a.txt"), b"old a\r\n")
        self.assertEqual(self.read("out", "b.txt"), b"new b\r\n")


class SilentThreads(UnattendedTest):
    """/threads=N: the same tree and the same lines with one, four and sixteen threads;
    a count that is no number is an unknown switch."""

    def test_same_tree_with_any_count(self):
        files = {"d%d/f%03d.txt" % (i % 6, i): (b"line %d\r\n" % i) * (i * 37 % 400 + 1) for i in range(240)}
        files["big.bin"] = bytes(range(256)) * 12000
        source = self.tree("many", files)
        sfx = self.make_sfx(source)
        outputs = []
        for n in (1, 4, 16):
            target = self.path("out%d" % n)
            status, output = self.run_sfx(sfx, "/silent", "/threads=%d" % n, "/dest=" + winpath(target))
            self.assertEqual(status, 0, output)
            self.assertTreesEqual(source, target)
            outputs.append(output)
        self.assertIn("f239.txt  OK", outputs[0])
        self.assertEqual(outputs[1], outputs[0])
        self.assertEqual(outputs[2], outputs[0])
        status, output = self.run_sfx(sfx, "/silent", "/threads=many")
        self.assertEqual(status, 3)
        self.assertIn("/threads=many", output)


class Bootstrapper(UnattendedTest):
    """--temp-run: extracted into a fresh folder under %TEMP%, the command run there and
    waited for, the folder removed, the command's status returned."""

    def test_status_and_no_folder_left(self):
        source = self.tree("sample", {"hello.txt": b"hello\r\n", "sub/more.txt": b"more\r\n"})
        temp = self.path("temp")
        os.makedirs(temp)
        sfx = self.make_sfx(source, options=["--temp-run", "--run",
                                             "cmd /c if exist sub\\more.txt if exist %0hello.txt exit 7"])
        # Wine takes its temporary folder from the prefix, not from TEMP: what the run
        # leaves is looked for in both.
        prefix_temp = glob.glob(os.path.join(os.environ.get("WINEPREFIX", ""), "drive_c", "users", "*", "Temp"))
        self.assertTrue(prefix_temp, "no temporary folder in the prefix")
        # Only the bootstrapper's folders: other tests running meanwhile use that folder too.
        def bootstrap_folders():
            return {os.path.join(t, n) for t in prefix_temp for n in os.listdir(t)
                    if n.upper().startswith("QVS") and n.upper().endswith(".TMP")}

        before = bootstrap_folders()
        status, output = self.run_sfx(sfx, "/silent", env={"TEMP": winpath(temp), "TMP": winpath(temp)})
        self.assertEqual(status, 7, output)
        self.assertEqual(os.listdir(temp), [])
        # Under Wine a console command's folder can stay behind empty (held by Wine's
        # console until its server ends); the extracted files never do.
        left = bootstrap_folders() - before
        self.assertEqual([f for d in left for _, _, fs in os.walk(d) for f in fs], [], left)
        # Without switches: the progress window, the same status.
        t = self.drive(sfx, ["exit 60000"])
        self.assertEqual(t.exit_status(), 7)

    def test_command_named_like_the_bootstrapper(self):
        # The usual pair: setup.exe that unpacks and starts its own setup.exe. The member
        # is started (here qvsfx-cli, whose -VERSION ends with 20), not the bootstrapper
        # beside which Windows looks first (which would take "-VERSION" for an unknown
        # switch and wait in its usage box), also when the name is quoted or a subfolder
        # holds it.
        cli = os.path.join(os.path.dirname(uitest.QVSFX), "qvsfx-cli.exe")
        with open(cli, "rb") as f:
            program = f.read()
        for files, command in (({"setup.exe": program}, "setup.exe -VERSION"),
                               ({"setup.exe": program}, '"setup" -VERSION'),
                               ({"sub/setup.exe": program, "readme.txt": b"r\r\n"}, "sub\\setup.exe -VERSION")):
            with self.subTest(command=command):
                source = self.tree("sample-%d" % len(command), files)
                sfx = self.make_sfx(source, options=["--temp-run", "--run", command])
                status, output = self.run_sfx(sfx, "/silent")
                self.assertEqual(status, 20, output)


if __name__ == "__main__":
    sys.exit(uitest.main(sys.modules[__name__]))
