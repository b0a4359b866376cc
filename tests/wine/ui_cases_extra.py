#!/usr/bin/env python3
"""More end-to-end cases of the Windows self-extractor under Wine: member names that
would reach a device, the program groups over DDE, the questions after a run with
warnings, a spanned set on a removable drive A:, volume labels, a first volume that is
itself a program, every text of the string table, and a member past 4 GiB.

    ui_cases_extra.py [CASE...]     run the named cases (classes below), all without names
    ui_cases_extra.py --list        the case names (one ctest test each)

The harness is uitest.py; the controls' numbers are those of ui_cases.py.
"""
import glob
import os
import shutil
import struct
import subprocess
import sys
import time
import zipfile
import zlib

import uitest
from uitest import SelfExtractorTest, winpath
from ui_cases import (CANCEL, DESTINATION, EXTRACT, GROUPS, NO, OK, PROGRESS_LABEL, RECREATE, REGISTER, REQUIRED,
                      RUN_AFTER, SAMPLE, TEST, WARNINGS, YES, answer, corrupt)


def write_zip(path, members):
    """members: name -> bytes, in order, stored, at a fixed time."""
    with zipfile.ZipFile(path, "w") as z:
        for name, data in members.items():
            z.writestr(zipfile.ZipInfo(name, (2011, 3, 4, 5, 6, 8)), data)
    return path


def prefix_path(*names):
    return os.path.join(os.environ.get("WINEPREFIX", ""), *names)


class DeviceNames(SelfExtractorTest):
    """Members named after devices are refused in the dialog, as qvsfx-cli refuses them."""

    def test_refused_with_the_unsafe_names_warning(self):
        devices = ["nul.txt", "sub/COM1.log", "Aux.c", "CON .txt", "lpt3."]
        archive = write_zip(self.path("devices.zip"), dict([(n, b"to a device\r\n") for n in devices]
                                                           + [("ok.txt", b"an ordinary file\r\n")]))
        sfx = self.make_sfx(archive, options=["--recreate-dirs", "--display-messages"])
        target = self.path("out")
        os.makedirs(target)
        steps = ["window main", "set %d %s" % (DESTINATION, winpath(target)), "click %d" % EXTRACT]
        for _ in devices:
            steps += answer("message", OK)
        steps += answer("message", OK)
        t = self.drive(sfx, steps + ["exit"])
        self.assertEqual(t.texts("box"), ["illegal path or drive specified:  " + n for n in devices]
                         + ["Extraction completed with 5 warning(s)."])
        self.assertEqual(t.exit_status(), 1)  # refused names are warnings
        made = [os.path.relpath(os.path.join(r, f), target) for r, _, fs in os.walk(target) for f in fs]
        self.assertEqual(made, ["ok.txt"])


def start_menu_programs():
    """The prefix's Start-menu "Programs" folders, where Wine's Program Manager DDE server
    makes the groups: the user's and the common one."""
    return (glob.glob(prefix_path("drive_c", "users", "*", "AppData", "Roaming", "Microsoft", "Windows",
                                  "Start Menu", "Programs"))
            + glob.glob(prefix_path("drive_c", "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs")))


def find_group(name):
    for programs in start_menu_programs():
        if os.path.isdir(os.path.join(programs, name)):
            return os.path.join(programs, name)
    return None


class ProgramGroups(SelfExtractorTest):
    """The configured group commands go to Program Manager over DDE, "%0" replaced by the
    destination; the groups and items appear in the Start menu."""

    GROUP = "QVSFX Test Group"

    def setUp(self):
        super().setUp()
        self.addCleanup(self.remove_group)
        self.remove_group()

    def remove_group(self):
        for programs in start_menu_programs():
            shutil.rmtree(os.path.join(programs, self.GROUP), ignore_errors=True)

    def test_groups_and_items_in_the_start_menu(self):
        source = self.tree("sample", SAMPLE)
        sfx = self.make_sfx(source, options=[
            "--recreate-dirs", "--group", self.GROUP, "--create-groups",
            "--group-command", "[CreateGroup(%s)]" % self.GROUP,
            "--group-command", "[AddItem(%0readme.txt,Read me)]",
            "--group-command", "[AddItem(%0docs\\guide.txt,The guide)]"])
        target = self.path("out")
        os.makedirs(target)
        # The shell shows a group it makes in a window of its own, which stays open.
        t = self.drive(sfx, ["window main", "state %d" % GROUPS, "set %d %s" % (DESTINATION, winpath(target)),
                             "click %d" % EXTRACT, "exit", "close \"%s\"" % self.GROUP])
        self.assertEqual(t.exit_status(), 0)
        self.assertTrue(t.state(GROUPS)["checked"])
        group = find_group(self.GROUP)
        self.assertIsNotNone(group, "no group %r below %s" % (self.GROUP, start_menu_programs()))
        self.assertEqual(sorted(os.listdir(group)), ["Read me.lnk", "The guide.lnk"])
        # Each link names the extracted file by the destination's short form.
        with open(os.path.join(group, "Read me.lnk"), "rb") as f:
            link = f.read()
        self.assertIn(b"readme.txt", link.lower())

    def test_unchecked_option_sends_nothing(self):
        source = self.tree("sample", SAMPLE)
        sfx = self.make_sfx(source, options=["--group", self.GROUP, "--create-groups",
                                             "--group-command", "[CreateGroup(%s)]" % self.GROUP])
        target = self.path("out")
        os.makedirs(target)
        t = self.drive(sfx, ["window main", "click %d" % GROUPS, "set %d %s" % (DESTINATION, winpath(target)),
                             "click %d" % EXTRACT, "exit"])
        self.assertEqual(t.exit_status(), 0)
        self.assertIsNone(find_group(self.GROUP))


# The label drive A: carries between the tests; the one Wine keeps (see SpannedSet).
IDLE_LABEL = "PKBACK# 001"


class Floppy:
    """Drive A:, the removable drive that scripts/wine-env.sh maps to the folder floppy-a
    of the prefix. Inserting a disk replaces the folder's files and its label file. The
    file is replaced by a rename, so that a program running from the disk keeps its image."""

    def __init__(self, test):
        self.folder = prefix_path("floppy-a")
        link = prefix_path("dosdevices", "a:")
        if not os.path.islink(link) or os.path.realpath(link) != os.path.realpath(self.folder):
            test.skipTest("drive A: is not the prefix's floppy folder (scripts/wine-env.sh maps it)")
        self.clear()
        test.addCleanup(self.clear)

    def clear(self):
        """The drive as scripts/wine-env.sh leaves it: empty, with the label of a first
        disk (Wine reads a drive's label once, see SpannedSet)."""
        for name in os.listdir(self.folder):
            path = os.path.join(self.folder, name)
            shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)
        with open(os.path.join(self.folder, ".windows-label"), "w") as f:
            f.write(IDLE_LABEL)

    def label(self):
        with open(os.path.join(self.folder, ".windows-label"), encoding="cp1252") as f:
            return f.read().rstrip("\n")

    def insert(self, label, files):
        for name in os.listdir(self.folder):
            if name not in files and name != ".windows-label":
                os.remove(os.path.join(self.folder, name))
        for name, data in files.items():
            temporary = os.path.join(self.folder, "." + name + ".new")
            with open(temporary, "wb") as f:
                f.write(data)
            os.replace(temporary, os.path.join(self.folder, name))
        with open(os.path.join(self.folder, ".windows-label"), "w") as f:
            f.write(label)
        # Wine keeps a drive's label it has read for up to two seconds.
        time.sleep(3)


def local_header(name, data):
    return struct.pack("<IHHHIIIIHH", 0x04034B50, 10, 0, 0, 0, zlib.crc32(data), len(data), len(data),
                       len(name), 0) + name


def central_header(name, data, disk, offset):
    return struct.pack("<IHHHHIIIIHHHHHII", 0x02014B50, 20, 10, 0, 0, 0, zlib.crc32(data), len(data), len(data),
                       len(name), 0, 0, disk, 0, 0x20, offset) + name


def spanned_set(stub, members):
    """Two disks: the first is the program with the spanning marker at byte 32 (where the
    DOS header of a program image has room) and the members, their offsets counted from
    the start of the program; the second, the last, holds the directory and the end
    record."""
    first = bytearray(stub)
    first[32:36] = b"PK\x07\x08"
    first, directory = bytes(first), b""
    for name, data in members:
        directory += central_header(name, data, 0, len(first))
        first += local_header(name, data) + data
    last = directory + struct.pack("<IHHHHIIH", 0x06054B50, 1, 1, len(members), len(members), len(directory), 0, 0)
    return first, last


class SpannedSet(SelfExtractorTest):
    """A self-extractor that is the first disk of a set on drive A: asks for the last disk
    before it reads the directory, then for the first disk again for the members, which
    it accepts by its label.

    Wine reads a drive's label once, when its device manager first sees the drive, and
    keeps it while the prefix's server runs; scripts/wine-env.sh gives drive A: the label
    of a first disk before the server starts. So the one disk check made here meets the
    label it needs, and a check that needs another label cannot be shown one: a member
    running onto another disk and a wrong disk asked for again are tested natively
    (spanned_test.cpp)."""

    def test_disk_prompts(self):
        floppy = Floppy(self)
        with open(uitest.QVSFX, "rb") as f:
            stub = f.read()
        members = [(b"a.txt", b"first member\r\n" * 50), (b"b.txt", bytes(range(256)) * 8),
                   (b"c.txt", b"the last member\r\n")]
        disks = spanned_set(stub, members)
        # Labels as the archiver writes them: the disk number from the ninth character on.
        insert = {n: (lambda n=n: floppy.insert("PKBACK# %03d" % n, {"SETUP.EXE": disks[n - 1]})) for n in (1, 2)}
        insert[1]()
        target = self.path("out")
        os.makedirs(target)
        prompt = lambda disk: ["window message", "text box", "title", "shot disk-%d" % disk, "click %d" % OK,
                               "gone message"]
        steps = (prompt(2) + ["window main", "set %d %s" % (DESTINATION, winpath(target)), "click %d" % EXTRACT]
                 + prompt(1) + ["exit"])
        t = self.drive("A:\\SETUP.EXE", steps, actions={"disk-%d" % n: insert[n] for n in (1, 2)})
        self.assertEqual(t.texts("box"), ["Insert Last Disk", "Insert Disk #1"])
        # Before the dialog exists the box has the caption store's title; then the dialog's.
        self.assertEqual(t.titles(), ["QVSFX\u00ae for Windows", "QVSFX\u00ae - A:/SETUP.EXE"])
        self.assertEqual(t.exit_status(), 0)
        for name, data in members:
            with open(os.path.join(target, name.decode()), "rb") as f:
                self.assertEqual(f.read(), data, name)


    def test_console_without_a_terminal_ends_at_the_wrong_disk(self):
        """qvsfx-cli without a terminal has nobody to change the disk: asked for disk 2
        while disk 1 is in the drive, it ends with "Aborted file extract" (43) instead of
        asking for ever. Named without the drive letter from the drive's root, the archive
        is on drive A: all the same, and its label is checked."""
        floppy = Floppy(self)
        members = [(b"a.txt", b"first member\r\n"), (b"b.txt", b"on the second disk\r\n")]
        directory = central_header(*members[0], 0, 4) + central_header(*members[1], 1, 0)
        last = directory + struct.pack("<IHHHHIIH", 0x06054B50, 2, 2, 2, 2, len(directory), 0, 0)
        floppy.insert(IDLE_LABEL, {"SET.ZIP": last})  # the last disk's file, disk 1's label
        cli = winpath(os.path.join(os.path.dirname(uitest.QVSFX), "qvsfx-cli.exe"))
        for command in ([cli, "-test", "A:\\SET.ZIP", "b.txt"],
                        ["cmd", "/c", "A: & cd \\ & %s -test SET.ZIP b.txt" % cli]):
            r = subprocess.run([uitest.WINE_RUN] + command, stdin=subprocess.DEVNULL, capture_output=True,
                               timeout=60, cwd=self.work)
            output = (r.stdout + r.stderr).decode("utf-8", "replace")
            self.assertEqual(r.returncode, 43, output)
            self.assertIn("Aborted file extract", output)


class VolumeLabels(SelfExtractorTest):
    """A volume-label member, applied: the label of the destination's drive gets the
    member's name with its first "." made a blank."""

    SETTINGS = "HKCU\\Software\\QVworks\\QVarc"

    def label_archive(self, label):
        path = self.path("label.zip")
        with zipfile.ZipFile(path, "w") as z:
            info = zipfile.ZipInfo(label, (2011, 3, 4, 5, 6, 8))
            info.create_system = 0
            info.external_attr = 0x08
            z.writestr(info, b"")
            z.writestr(zipfile.ZipInfo("readme.txt", (2011, 3, 4, 5, 6, 8)), b"a file beside the label\r\n")
        return path

    def test_through_qvsfx_cli(self):
        floppy = Floppy(self)
        floppy.insert("OLD LABEL", {})
        cli = os.path.join(os.path.dirname(uitest.MAKE), "qvsfx-cli.exe")
        r = uitest.wine([cli, "-VOLUME", "--dest=A:\\", winpath(self.label_archive("CLI.02"))])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(floppy.label(), "CLI 02")
        self.assertTrue(os.path.exists(os.path.join(floppy.folder, "readme.txt")))

    def test_through_the_dialog_with_the_stored_setting(self):
        # The dialog's option list never names VOLUME; the user's stored setting turns
        # it on.
        floppy = Floppy(self)
        floppy.insert("OLD LABEL", {})
        # The key goes again when there was none, as the stored-settings tests expect.
        if uitest.wine(["reg", "query", self.SETTINGS]).returncode != 0:
            self.addCleanup(uitest.wine, ["reg", "delete", self.SETTINGS, "/f"])
        else:
            self.addCleanup(uitest.wine, ["reg", "delete", self.SETTINGS, "/v", "Volume", "/f"])
        uitest.wine(["reg", "add", self.SETTINGS, "/v", "Volume", "/t", "REG_DWORD", "/d", "1", "/f"])
        sfx = self.make_sfx(self.label_archive("DIALOG.03"))
        t = self.drive(sfx, ["window main", "set %d A:\\\\" % DESTINATION, "click %d" % EXTRACT, "exit"])
        self.assertEqual(t.exit_status(), 0)
        self.assertEqual(floppy.label(), "DIALOG 03")
        self.assertTrue(os.path.exists(os.path.join(floppy.folder, "readme.txt")))


class Questions(SelfExtractorTest):
    """After a run with warnings every action is asked for, the question led by the
    warning count; only what is answered Yes is done."""

    GROUP = "QVSFX Question Group"

    def test_each_action_is_asked_for(self):
        files = {"a.txt": b"alpha " * 100, "b.txt": b"bravo " * 100}
        source = self.tree("sample", files)
        command = "qvsfx-no-such-program.exe"
        sfx = self.make_sfx(source, level=uitest.STORED, options=[
            "--group", self.GROUP, "--group-command", "[CreateGroup(%s)]" % self.GROUP, "--create-groups",
            "--extension", "^.qvw=notepad.exe %1", "--register-extensions", "--run", command])
        corrupt(sfx, files["a.txt"], 7)
        self.addCleanup(uitest.wine, ["reg", "delete", "HKCR\\.qvw", "/f"])
        self.addCleanup(lambda: [shutil.rmtree(os.path.join(p, self.GROUP), ignore_errors=True)
                                 for p in start_menu_programs()])
        target = self.path("out")
        os.makedirs(target)
        t = self.drive(sfx, ["window main", "click %d" % RUN_AFTER, "set %d %s" % (DESTINATION, winpath(target)),
                             "click %d" % EXTRACT] + answer("message", NO) + answer("message", YES)
                       + answer("message", YES) + answer("message", OK) + ["exit"])
        summary = "Extraction completed with 1 warning(s)."
        self.assertEqual(t.texts("box"), [
            summary + "\nDo you want to create the following program group(s)?\n" + self.GROUP,
            summary + "\nDo you want to register the following extension(s)?\nqvw",
            summary + "\nDo you want to run the following program?\n" + command,
            "File was not found."])
        self.assertEqual(t.exit_status(), 2)
        self.assertIsNone(find_group(self.GROUP))
        r = uitest.wine(["reg", "query", "HKCR\\.qvw\\shell\\open\\command"])
        self.assertIn("notepad.exe %1", r.stdout.decode("utf-8", "replace"))


class LargeArchive(SelfExtractorTest):
    """A member past 4 GiB (4.5 GiB of deflated zeros, a Zip64 archive of 5 MB) behind the
    program image, with offsets that count from the archive's own start: the dialog's
    Required figure and a Test run that checks its CRC-32."""

    def test_required_and_test_past_4_gib(self):
        archive = self.path("giant.zip")
        maker = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "large", "make_zeros_zip.py")
        subprocess.run([sys.executable, maker, archive, str(4608 << 20)], check=True, stdout=subprocess.DEVNULL)
        sfx = self.path("giant.exe")
        with open(sfx, "wb") as out:
            for part in (uitest.QVSFX, archive):
                with open(part, "rb") as f:
                    shutil.copyfileobj(f, out)
        t = self.drive(sfx, ["window main", "text %d" % REQUIRED, "shot figures", "click %d" % TEST, "window message", "text box",
                             "window main", "text %d" % PROGRESS_LABEL, "window message", "click %d" % OK, "exit"])
        self.assertEqual(t.text(REQUIRED), "4,718,592K")
        self.assertEqual(t.text("box"), "Test OK.")
        self.assertEqual(t.text(PROGRESS_LABEL), "Tested:")


if __name__ == "__main__":
    sys.exit(uitest.main(sys.modules[__name__]))
