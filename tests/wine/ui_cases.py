#!/usr/bin/env python3
"""End-to-end cases of the Windows self-extractor under Wine, driven through its dialogs.

    ui_cases.py [CASE...]     run the named cases (classes below), all without names
    ui_cases.py --list        the case names (tests/wine/CMakeLists.txt makes one ctest
                              test of each)

See uitest.py for the harness: how self-extractors are made, how the UI driver is run,
and where transcripts and screenshots go.
"""
import os
import re
import shutil
import subprocess
import sys
import time
import zipfile

import uitest
from uitest import SelfExtractorTest, winpath

# The main dialog's controls, as the driver names them.
EXTRACT, CANCEL, ABOUT, INFORMATION, TEST = 1, 2, 1000, 1002, 1032
DESTINATION, IDLE_LINE, EXTRACTED, REQUIRED, AVAILABLE = 1007, 1008, 1009, 1010, 1011
PROGRESS_NAME, PROGRESS_LABEL, PROGRESS_MARK = 1012, 1016, 1031
RECREATE, RUN_AFTER, REGISTER, GROUPS, DISPLAY = 1013, 1014, 1015, 1024, 1022
PROMPT, ALWAYS, NEVER = 1019, 1020, 1021
EXTRACTED_LABEL, WARNINGS_LABEL, WARNINGS = 1028, 1029, 1023
# Buttons of message boxes and of dialogs 106 (overwrite) and 105 (password).
OK, YES, NO = 1, 6, 7
OVERWRITE_ALWAYS, OVERWRITE_NEVER = 1008, 1017
PASSWORD_EDIT, PASSWORD_NAME, SKIP, SKIP_ALL = 1005, 1024, 2, 3

SAMPLE = {
    "readme.txt": b"Read me first.\r\n" * 60,
    "docs/guide.txt": bytes(range(256)) * 5 + b"end of the guide\r\n",
    "docs/caf\u00e9.txt": b"A name with an accent.\r\n" * 4,
}
# 960 + 1298 + 96 bytes: 2,354 bytes need 3K.
SAMPLE_REQUIRED = "3K"
IDLE_TEXT = "Choose the destination folder, then press Extract or Test."
REGISTERED = "\u00ae"
PASSWORD = "Sesame 42"


def title_for(sfx):
    """The main window's title without a configured caption: the template's title and the
    archive's path with "/" separators."""
    return "QVSFX" + REGISTERED + " - " + winpath(sfx).replace("\\", "/")


def answer(kind, button, steps=()):
    """Wait for a window of kind, read what it says, run steps in it, press button."""
    read = "text box" if kind == "message" else ""
    return ["window " + kind] + ([read] if read else []) + list(steps) + ["click %d" % button, "gone " + kind]


def corrupt(path, needle, offset=0):
    """Flips one byte of a self-extractor at the first place behind the program image
    where needle occurs, plus offset (a member's bytes are found in stored archives)."""
    with open(path, "r+b") as f:
        data = f.read()
        at = data.index(needle, os.path.getsize(uitest.QVSFX)) + offset
        f.seek(at)
        f.write(bytes([data[at] ^ 0xFF]))


class OpeningState(SelfExtractorTest):
    """What the main dialog shows when it opens: title, figures, presets, enabled states."""

    def open_and_read(self, sfx, controls):
        steps = ["window main", "title"]
        for c in controls:
            steps += ["text %d" % c, "state %d" % c]
        steps += ["command %d" % CANCEL] + answer("message", YES) + ["exit"]
        return self.drive(sfx, steps)

    def test_presets_and_figures(self):
        source = self.tree("sample", SAMPLE)
        sfx = self.make_sfx(source, options=["--recreate-dirs", "--overwrite=always", "--display-messages",
                                             "--comment", "A comment."])
        controls = [REQUIRED, AVAILABLE, EXTRACTED, WARNINGS, RECREATE, DISPLAY, PROMPT, ALWAYS, NEVER, GROUPS,
                    REGISTER, RUN_AFTER, INFORMATION, IDLE_LINE, PROGRESS_LABEL, EXTRACTED_LABEL, EXTRACT]
        t = self.open_and_read(sfx, controls)
        self.assertEqual(t.windows("main")[0], title_for(sfx))
        self.assertEqual(t.text(REQUIRED), SAMPLE_REQUIRED)
        self.assertRegex(t.text(AVAILABLE), r"^\d{1,3}(,\d{3})*K$")
        self.assertEqual((t.text(EXTRACTED), t.text(WARNINGS)), ("0K", "0"))
        self.assertEqual(t.text(IDLE_LINE), IDLE_TEXT)
        expected = {  # control: (enabled, checked)
            RECREATE: (True, True), DISPLAY: (True, True), PROMPT: (True, False), ALWAYS: (True, True),
            NEVER: (True, False), GROUPS: (False, False), REGISTER: (False, False), RUN_AFTER: (False, False),
            INFORMATION: (True, False), EXTRACTED: (False, False), WARNINGS: (False, False),
            EXTRACTED_LABEL: (False, False), EXTRACT: (True, False),
        }
        for control, (enabled, checked) in expected.items():
            state = t.state(control)
            self.assertEqual((state["enabled"], state["checked"]), (enabled, checked), "control %d" % control)
        self.assertTrue(t.state(IDLE_LINE)["visible"])
        self.assertFalse(t.state(PROGRESS_LABEL)["visible"])

    def test_destination_follows_the_directory_list(self):
        # A double click opens a folder of the list; the next selection in the list puts
        # the current directory into the destination text.
        source = self.tree("sample", SAMPLE)
        start = self.tree("start", {"inner/keep.txt": b"x"})
        sfx = self.make_sfx(source, options=["--dest", winpath(start)])
        t = self.drive(sfx, ["window main", "select 1121 1", "notify 1121 2", "select 1121 0", "notify 1121 1",
                             "wait-text %d inner" % DESTINATION, "text %d" % AVAILABLE, "command %d" % CANCEL]
                       + answer("message", YES) + ["exit"])
        self.assertEqual(t.text(DESTINATION), winpath(os.path.join(start, "inner")))
        self.assertRegex(t.text(AVAILABLE), r"^\d{1,3}(,\d{3})*K$")

    def test_flat_archive_without_comment(self):
        # No member in a subdirectory: recreating subdirectories is off and greyed
        # whatever the preset; no comment: Information is greyed.
        source = self.tree("flat", {"one.txt": b"1" * 1025, "empty.txt": b""})
        sfx = self.make_sfx(source, options=["--recreate-dirs", "--overwrite=never"])
        t = self.open_and_read(sfx, [REQUIRED, RECREATE, NEVER, PROMPT, DISPLAY, INFORMATION])
        self.assertEqual(t.text(REQUIRED), "2K")
        self.assertEqual(t.state(RECREATE), {"enabled": False, "visible": True, "checked": False})
        self.assertTrue(t.state(NEVER)["checked"])
        self.assertFalse(t.state(PROMPT)["checked"])
        self.assertFalse(t.state(DISPLAY)["checked"])
        self.assertFalse(t.state(INFORMATION)["enabled"])

    def test_required_figure(self):
        for size, figure in ((0, "0K"), (1, "1K"), (1024, "1K"), (1025, "2K")):
            with self.subTest(size=size):
                source = self.tree("size-%d" % size, {"data.bin": b"x" * size})
                sfx = self.make_sfx(source, name="size-%d.exe" % size)
                t = self.open_and_read(sfx, [REQUIRED])
                self.assertEqual(t.text(REQUIRED), figure)

    def test_configured_caption_directory_and_actions(self):
        source = self.tree("sample", SAMPLE)
        target = self.path("not", "there", "yet")
        sfx = self.make_sfx(source, options=[
            "--caption", "Sample Setup", "--dest", winpath(target), "--run", "notepad.exe readme.txt",
            "--run-after", "--group", "Sample Group", "--group-command", "[CreateGroup(Sample Group)]",
            "--create-groups",
            "--extension", "^.smp=notepad.exe %1", "--extension", "^.sm2=notepad.exe %1"])
        t = self.open_and_read(sfx, [DESTINATION, RUN_AFTER, GROUPS, REGISTER])
        self.assertEqual(t.windows("main")[0], "Sample Setup")
        # The configured directory is shown as configured even though it does not exist.
        self.assertEqual(t.text(DESTINATION), winpath(target))
        self.assertEqual(t.text(RUN_AFTER), "R&un after extraction: notepad.exe readme.txt")
        self.assertEqual(t.text(GROUPS), "Create program &group(s): Sample Group")
        self.assertEqual(t.text(REGISTER), "Register extensi&on(s): smp;sm2")
        # The run option always starts unchecked; the others as stored.
        self.assertEqual(t.state(RUN_AFTER), {"enabled": True, "visible": True, "checked": False})
        self.assertEqual(t.state(GROUPS), {"enabled": True, "visible": True, "checked": True})
        self.assertEqual(t.state(REGISTER), {"enabled": True, "visible": True, "checked": False})

    def test_labels_show_ampersands_as_written(self):
        # A check box draws "&&" as "&" and takes a single one for its access key: the
        # configured texts are shown as they are, and the template's keys stay the only
        # ones.
        source = self.tree("sample", SAMPLE)
        sfx = self.make_sfx(source, options=[
            "--run", "cmd /c copy a.txt b.txt & del a.txt", "--group", "Tools & Games",
            "--group-command", "[CreateGroup(Tools & Games)]"])
        t = self.open_and_read(sfx, [RUN_AFTER, GROUPS])
        self.assertEqual(t.text(RUN_AFTER), "R&un after extraction: cmd /c copy a.txt b.txt && del a.txt")
        self.assertEqual(t.text(GROUPS), "Create program &group(s): Tools && Games")

    def test_configured_texts_cut_at_the_labels_end(self):
        # The group names fill the label up to its 255 characters; a doubled "&" is not
        # split there.
        source = self.tree("sample", SAMPLE)
        names = "&" * 120
        sfx = self.make_sfx(source, options=["--group", names, "--group-command", "[CreateGroup(x)]"])
        t = self.open_and_read(sfx, [GROUPS])
        template = "Create program &group(s): "
        self.assertEqual(t.text(GROUPS), template + "&&" * ((255 - len(template)) // 2))


class Extract(SelfExtractorTest):
    """Extract into the destination, made on request; the tree matches its source."""

    def test_into_a_missing_directory(self):
        source = self.tree("sample", SAMPLE)
        sfx = self.make_sfx(source, options=["--recreate-dirs"])
        os.makedirs(self.path("out"))
        target = self.path("out", "new", "deeper")
        # A final "\" is dropped before the question.
        t = self.drive(sfx, ["window main", "set %d \"%s\\\\\"" % (DESTINATION, winpath(target).replace("\\", "\\\\")),
                             "click %d" % EXTRACT] + answer("message", YES) + ["exit"])
        self.assertEqual(t.text("box"), "Create '%s' directory?" % winpath(target))
        self.assertEqual(t.exit_status(), 0)
        self.assertTreesEqual(source, target)

    def test_without_subdirectories(self):
        # Recreate subdirectories left unchecked (--flat): every member lands in the
        # destination.
        source = self.tree("sample", SAMPLE)
        sfx = self.make_sfx(source, options=["--flat"])
        target = self.path("flat")
        os.makedirs(target)
        t = self.drive(sfx, ["window main", "state %d" % RECREATE, "set %d %s" % (DESTINATION, winpath(target)),
                             "click %d" % EXTRACT, "exit"])
        self.assertEqual(t.state(RECREATE), {"enabled": True, "visible": True, "checked": False})
        self.assertEqual(sorted(os.listdir(target)), sorted(["readme.txt", "guide.txt", "caf\u00e9.txt"]))
        with open(os.path.join(target, "guide.txt"), "rb") as f:
            self.assertEqual(f.read(), SAMPLE["docs/guide.txt"])

    def test_create_question_answered_no(self):
        source = self.tree("sample", SAMPLE)
        sfx = self.make_sfx(source)
        target = self.path("never")
        t = self.drive(sfx, ["window main", "set %d %s" % (DESTINATION, winpath(target)), "click %d" % EXTRACT]
                       + answer("message", NO)
                       + ["window main", "state %d" % EXTRACT, "state %d" % IDLE_LINE, "state %d" % PROGRESS_LABEL,
                          "text %d" % DESTINATION, "command %d" % CANCEL] + answer("message", YES) + ["exit"])
        self.assertTrue(t.state(EXTRACT)["enabled"])
        self.assertTrue(t.state(IDLE_LINE)["visible"])
        self.assertFalse(t.state(PROGRESS_LABEL)["visible"])
        self.assertEqual(t.text(DESTINATION), winpath(target))
        self.assertEqual(t.exit_status(), 255)  # left with Cancel
        self.assertFalse(os.path.exists(target))

    def test_directory_that_cannot_be_made(self):
        # A file stands where a directory of the path would go: the message names the
        # path up to the directory that failed, and the dialog stays idle.
        source = self.tree("sample", SAMPLE)
        sfx = self.make_sfx(source)
        with open(self.path("blocker"), "wb") as f:
            f.write(b"a file")
        target = self.path("blocker", "sub", "dir")
        t = self.drive(sfx, ["window main", "set %d %s" % (DESTINATION, winpath(target)), "click %d" % EXTRACT]
                       + answer("message", YES) + answer("message", OK)
                       + ["window main", "state %d" % EXTRACT, "command %d" % CANCEL] + answer("message", YES)
                       + ["exit"])
        self.assertEqual(t.texts("box")[1], "Cannot create directory:\n" + winpath(self.path("blocker")))
        self.assertTrue(t.state(EXTRACT)["enabled"])
        self.assertEqual(t.exit_status(), 255)  # left with Cancel

    def test_destination_longer_than_a_path(self):
        # Cut to 259 characters it would name another folder: refused, and the dialog
        # stays idle.
        source = self.tree("sample", SAMPLE)
        sfx = self.make_sfx(source)
        target = winpath(self.path("d" * 150, "e" * 150))
        t = self.drive(sfx, ["window main", "set %d %s" % (DESTINATION, target), "click %d" % EXTRACT]
                       + answer("message", OK)
                       + ["window main", "state %d" % EXTRACT, "command %d" % CANCEL] + answer("message", YES)
                       + ["exit"])
        box = t.texts("box")[0]
        self.assertTrue(box.startswith("Cannot create directory:\n" + target[:259]), box)
        self.assertTrue(t.state(EXTRACT)["enabled"])
        self.assertEqual(t.exit_status(), 255)  # left with Cancel
        self.assertEqual(sorted(os.listdir(self.work)), ["sample", "setup.exe"])

    def test_relative_destination_run_twice(self):
        # A destination without a drive lies under the temporary directory. The second
        # run finds it there and extracts into it as the first did, without a question.
        source = self.tree("sample", SAMPLE)
        name = os.path.basename(self.work)
        sfx = self.make_sfx(source, options=["--recreate-dirs", "--dest", name])
        first = self.drive(sfx, ["window main", "text %d" % DESTINATION, "click %d" % EXTRACT]
                           + answer("message", YES) + ["exit"])
        shown = first.text(DESTINATION)
        self.assertRegex(shown, r"^C:\\.*\\" + re.escape(name) + "$")
        self.assertEqual(first.text("box"), "Create '%s' directory?" % shown)
        target = os.path.join(os.environ.get("WINEPREFIX", ""), "drive_c", *shown[3:].split("\\"))
        self.addCleanup(shutil.rmtree, target, ignore_errors=True)
        self.assertTreesEqual(source, target)
        second = self.drive(sfx, ["window main", "text %d" % DESTINATION, "click %d" % ALWAYS,
                                  "click %d" % EXTRACT, "exit"])
        self.assertEqual(second.text(DESTINATION), shown)
        self.assertEqual(second.exit_status(), 0)
        self.assertFalse(os.path.exists(os.path.join(target, name)))
        self.assertTreesEqual(source, target)

    def test_display_messages_reports_completion(self):
        source = self.tree("sample", SAMPLE)
        sfx = self.make_sfx(source, options=["--recreate-dirs", "--display-messages"])
        target = self.path("done")
        os.makedirs(target)
        t = self.drive(sfx, ["window main", "set %d %s" % (DESTINATION, winpath(target)), "click %d" % EXTRACT]
                       + answer("message", OK, ["title"]) + ["exit"])
        self.assertEqual(t.text("box"), "Extraction completed.")
        self.assertEqual(t.exit_status(), 0)
        self.assertTreesEqual(source, target)


class Actions(SelfExtractorTest):
    """What follows an extraction: the configured program and the extension registration."""

    def test_program_that_cannot_start(self):
        source = self.tree("sample", SAMPLE)
        command = "qvsfx-no-such-program.exe"
        sfx = self.make_sfx(source, options=["--run", command])
        target = self.path("out")
        os.makedirs(target)
        t = self.drive(sfx, ["window main", "set %d %s" % (DESTINATION, winpath(target)), "click %d" % RUN_AFTER,
                             "click %d" % EXTRACT] + answer("message", OK, ["title"]) + ["exit"])
        self.assertEqual(t.text("box"), "File was not found.")
        self.assertEqual(t.titles(), [command])
        self.assertEqual(t.exit_status(), 0)

    def test_plain_extension_is_registered(self):
        source = self.tree("sample", SAMPLE)
        sfx = self.make_sfx(source, options=["--extension", "^.qvq=notepad.exe %1", "--register-extensions"])
        target = self.path("out")
        os.makedirs(target)
        t = self.drive(sfx, ["window main", "set %d %s" % (DESTINATION, winpath(target)), "click %d" % EXTRACT,
                             "exit"])
        self.assertEqual(t.exit_status(), 0)
        r = uitest.wine(["reg", "query", "HKCR\\.qvq\\shell\\open\\command"])
        self.assertIn("notepad.exe %1", r.stdout.decode("utf-8", "replace"))
        uitest.wine(["reg", "delete", "HKCR\\.qvq", "/f"])


class TestButton(SelfExtractorTest):
    """Test checks the members and writes nothing."""

    def test_clean_archive(self):
        source = self.tree("sample", SAMPLE)
        start = self.path("start")
        os.makedirs(start)
        sfx = self.make_sfx(source, options=["--recreate-dirs", "--dest", winpath(start)])
        t = self.drive(sfx, ["window main", "click %d" % TEST, "window message", "text box", "window main",
                             "state %d" % EXTRACTED_LABEL, "state %d" % EXTRACTED, "text %d" % EXTRACTED,
                             "text %d" % PROGRESS_LABEL, "window message", "click %d" % OK, "exit"])
        self.assertEqual(t.text("box"), "Test OK.")
        self.assertFalse(t.state(EXTRACTED_LABEL)["enabled"])
        self.assertFalse(t.state(EXTRACTED)["enabled"])
        self.assertEqual(t.text(EXTRACTED), "0K")
        self.assertEqual(t.text(PROGRESS_LABEL), "Tested:")
        self.assertEqual(t.exit_status(), 0)
        self.assertEqual(os.listdir(start), [])

    def test_damaged_member(self):
        source = self.tree("sample", SAMPLE)
        sfx = self.make_sfx(source, options=["--recreate-dirs"], level=uitest.STORED)
        corrupt(sfx, SAMPLE["readme.txt"], 100)
        t = self.drive(sfx, ["window main", "click %d" % TEST, "window message", "text box", "window main",
                             "text %d" % WARNINGS, "text %d" % PROGRESS_NAME, "window message",
                             "click %d" % OK, "exit"])
        self.assertEqual(t.text("box"), "Test completed with 1 warning(s).")
        self.assertEqual(t.text(WARNINGS), "1")
        self.assertEqual(t.text(PROGRESS_NAME), "file fails CRC check readme.txt")


class Overwrite(SelfExtractorTest):
    """The question about an existing file and its five answers."""

    OLD_A = b"o" * 1234567
    OLD_B = b"p" * 999
    NEW = {"a.txt": b"new a\r\n" * 300, "b.txt": b"new b\r\n", "c.txt": b"new c\r\n"}

    def run_answers(self, steps, before=()):
        source = self.tree("new", self.NEW)
        target = self.tree("target-%d" % self.runs, {"a.txt": self.OLD_A, "b.txt": self.OLD_B})
        sfx = self.make_sfx(source)
        t = self.drive(sfx, ["window main", "set %d %s" % (DESTINATION, winpath(target))] + list(before)
                       + ["click %d" % EXTRACT] + steps + ["exit"])
        self.assertEqual(t.exit_status(), 0)
        contents = {}
        for name in ("a.txt", "b.txt", "c.txt"):
            with open(os.path.join(target, name), "rb") as f:
                contents[name] = f.read()
        return t, contents

    def test_options_chosen_in_the_dialog(self):
        # The overwrite radio buttons, pressed by the user, answer for every file.
        new = self.NEW
        for button, a, b in ((ALWAYS, new["a.txt"], new["b.txt"]), (NEVER, self.OLD_A, self.OLD_B)):
            with self.subTest(button=button):
                t, contents = self.run_answers([], before=["click %d" % button])
                self.assertEqual(t.windows("overwrite"), [])
                self.assertTrue(contents["a.txt"] == a and contents["b.txt"] == b)
                self.assertEqual(contents["c.txt"], new["c.txt"])

    def question(self, button):
        return ["window overwrite", "title", "text 1004", "click %d" % button, "gone overwrite"]

    def test_question_text(self):
        t, _ = self.run_answers(self.question(OVERWRITE_NEVER))
        text = t.text(1004)
        pattern = (r"^File 'a\.txt' already exists\.\n\nWould you like to replace the existing file\n\n"
                   r"size 1,234,567 bytes modified on \d\d/\d\d/\d\d \d\d:\d\d:\d\d\n\nwith this one\?\n\n"
                   r"size 2,100 bytes modified on 03/04/11 05:06:08$")
        self.assertRegex(text, pattern)

    def test_answers(self):
        old_a, old_b, new = self.OLD_A, self.OLD_B, self.NEW
        cases = [  # answers in order; the contents of a.txt and b.txt afterwards; questions
            ("yes then no", [YES, NO], new["a.txt"], old_b, 2),
            ("always", [OVERWRITE_ALWAYS], new["a.txt"], new["b.txt"], 1),
            ("never", [OVERWRITE_NEVER], old_a, old_b, 1),
            ("no then yes", [NO, YES], old_a, new["b.txt"], 2),
            ("escape then yes", ["escape", YES], old_a, new["b.txt"], 2),
        ]
        for name, answers, a, b, questions in cases:
            with self.subTest(name):
                steps = []
                for button in answers:
                    if button == "escape":
                        steps += ["window overwrite", "escape", "gone overwrite"]
                    else:
                        steps += self.question(button)
                t, contents = self.run_answers(steps)
                self.assertEqual(len(t.windows("overwrite")), questions)
                self.assertTrue(contents["a.txt"] == a, "a.txt")
                self.assertTrue(contents["b.txt"] == b, "b.txt")
                self.assertEqual(contents["c.txt"], new["c.txt"])


class DateFormats(SelfExtractorTest):
    """The dates of the overwrite question follow "iDate" and "sDate" of the user's
    "Control Panel\\International" key."""

    KEY = "HKCU\\Control Panel\\International"

    def set_value(self, name, value):
        uitest.wine(["reg", "add", self.KEY, "/v", name, "/t", "REG_SZ", "/d", value, "/f"])

    def saved(self, name):
        r = uitest.wine(["reg", "query", self.KEY, "/v", name])
        m = re.search(r"REG_SZ\s+(\S*)", r.stdout.decode("cp1252", "replace"))
        return m.group(1) if m else None

    def test_orders_and_separators(self):
        for name in ("iDate", "sDate"):
            value = self.saved(name)
            self.addCleanup(lambda n=name, v=value: self.set_value(n, v) if v is not None else
                            uitest.wine(["reg", "delete", self.KEY, "/v", n, "/f"]))
        source = self.tree("new", {"a.txt": b"new"})
        old = time.mktime((1995, 12, 31, 23, 59, 58, 0, 0, -1))
        cases = [("1", ".", "31.12.95 23:59:58", "04.03.11 05:06:08"),
                 ("0", "/", "12/31/95 23:59:58", "03/04/11 05:06:08"),
                 ("2", "-", "95-12-31 23:59:58", "11-03-04 05:06:08")]
        sfx = self.make_sfx(source)
        for order, separator, existing, member in cases:
            with self.subTest(order=order):
                target = self.tree("target-" + order, {"a.txt": b"old"}, mtime=old)
                self.set_value("iDate", order)
                self.set_value("sDate", separator)
                t = self.drive(sfx, ["window main", "set %d %s" % (DESTINATION, winpath(target)),
                                     "click %d" % EXTRACT, "window overwrite", "text 1004",
                                     "click %d" % OVERWRITE_NEVER, "exit"])
                text = t.text(1004)
                self.assertIn("size 3 bytes modified on %s\n" % existing, text)
                self.assertTrue(text.endswith("size 3 bytes modified on %s" % member), text)


class Password(SelfExtractorTest):
    """Dialog 105: the right password, a wrong one five times, Skip, Skip All, Escape."""

    FILES = {"one.txt": b"first secret\r\n" * 20, "two.txt": b"second secret\r\n" * 20}
    WRONG = "not it"

    def encrypted_sfx(self, files, password=PASSWORD):
        """A self-extractor whose members the program's placeholder password and WRONG do
        not pass the one-byte header check by chance (1 in 256 for each); rebuilt until
        so, since the encryption headers are random."""
        source = self.tree("secret", files)
        with open(self.path("pw.txt"), "w", encoding="cp1252") as f:
            f.write(password + "\n")
        for _ in range(20):
            sfx = self.make_sfx(source, options=["--password-file", winpath(self.path("pw.txt")),
                                                 "--display-messages"])
            with zipfile.ZipFile(sfx) as z:
                if all(self.rejects(z, name, p) for name in files for p in ("\x7f", self.WRONG)):
                    return source, sfx
        self.fail("no encryption that rejects the wrong passwords")

    @staticmethod
    def rejects(archive, name, password):
        try:
            archive.open(name, pwd=password.encode("cp1252")).close()
            return False
        except RuntimeError:
            return True

    def extract(self, sfx, steps):
        target = self.path("out")
        os.makedirs(target, exist_ok=True)
        t = self.drive(sfx, ["window main", "set %d %s" % (DESTINATION, winpath(target)), "click %d" % EXTRACT]
                       + steps + ["exit"])
        return t, sorted(os.listdir(target))

    def enter(self, password):
        return ["window password", "text %d" % PASSWORD_NAME, "title", "type %d \"%s\"" % (PASSWORD_EDIT, password),
                "click %d" % OK, "gone password"]

    def test_right_password(self):
        source, sfx = self.encrypted_sfx(self.FILES)
        # The password is asked once; the second member takes the one that worked.
        t, names = self.extract(sfx, self.enter(PASSWORD) + answer("message", OK))
        self.assertEqual(t.text(PASSWORD_NAME), "one.txt")
        self.assertEqual(len(t.windows("password")), 1)
        self.assertEqual(t.windows("password")[0], "Password")
        self.assertEqual(t.text("box"), "Extraction completed.")
        self.assertTreesEqual(source, self.path("out"))

    def test_long_password_is_cut(self):
        # 40 characters typed; the dialog keeps the first 31, the archive's password.
        password = "abcdefghijklmnopqrstuvwxyz01234"
        source, sfx = self.encrypted_sfx({"one.txt": b"secret"}, password)
        t, names = self.extract(sfx, self.enter(password + "567890123") + answer("message", OK))
        self.assertEqual(names, ["one.txt"])

    def test_wrong_password_five_times(self):
        source, sfx = self.encrypted_sfx({"one.txt": self.FILES["one.txt"]})
        # The warning, then (with "Display messages") the summary at the end.
        t, names = self.extract(sfx, self.enter(self.WRONG) * 5 + answer("message", OK) + answer("message", OK))
        self.assertEqual(len(t.windows("password")), 5)
        self.assertEqual(t.texts("box"), ["Incorrect password one.txt", "Extraction completed with 1 warning(s)."])
        self.assertEqual(names, [])

    def test_skip_skip_all_and_escape(self):
        cases = [  # steps; files extracted; password dialogs; warning texts
            ("skip", ["window password", "click %d" % SKIP, "gone password"] + answer("message", OK)
             + self.enter(PASSWORD) + answer("message", OK), ["two.txt"], 1 + 1,
             ["Skipping encrypted file ", "Extraction completed with 1 warning(s)."]),
            ("escape", ["window password", "escape", "gone password"] + answer("message", OK)
             + self.enter(PASSWORD) + answer("message", OK), ["two.txt"], 2,
             ["Skipping encrypted file ", "Extraction completed with 1 warning(s)."]),
            ("skip all", ["window password", "click %d" % SKIP_ALL, "gone password"] + answer("message", OK)
             + answer("message", OK) + answer("message", OK), [], 1,
             ["Skipping encrypted file ", "Skipping encrypted file two.txt", "Extraction completed with 2 warning(s)."]),
        ]
        source, sfx = self.encrypted_sfx(self.FILES)
        for name, steps, extracted, dialogs, warnings in cases:
            with self.subTest(name):
                t, names = self.extract(sfx, steps)
                self.assertEqual(names, extracted)
                self.assertEqual(len(t.windows("password")), dialogs)
                self.assertEqual(t.texts("box"), warnings)
                for f in names:
                    os.remove(os.path.join(self.path("out"), f))


class Warnings(SelfExtractorTest):
    """Warnings are counted in the dialog and, with "Display messages", shown at once."""

    def test_counted_and_shown(self):
        files = {"a.txt": b"alpha " * 100, "b.txt": b"bravo " * 100, "c.txt": b"charlie " * 100}
        source = self.tree("sample", files)
        sfx = self.make_sfx(source, options=["--display-messages"], level=uitest.STORED)
        corrupt(sfx, files["a.txt"], 7)
        corrupt(sfx, files["c.txt"], 7)
        target = self.path("out")
        os.makedirs(target)
        steps = ["window main", "set %d %s" % (DESTINATION, winpath(target)), "click %d" % EXTRACT]
        for _ in range(2):
            steps += ["window message", "text box", "title", "window main", "text %d" % WARNINGS,
                      "text %d" % PROGRESS_LABEL, "window message", "click %d" % OK, "gone message"]
        # With "Display messages" and no action to carry it, the summary comes at the end.
        steps += ["window message", "text box", "click %d" % OK, "gone message"]
        t = self.drive(sfx, steps + ["exit"])
        self.assertEqual(t.texts("box"), ["file fails CRC check a.txt", "file fails CRC check c.txt",
                                          "Extraction completed with 2 warning(s)."])
        # A warning box is titled like the main dialog.
        self.assertEqual(t.titles(), [title_for(sfx)] * 2)
        self.assertEqual(t.texts(WARNINGS), ["1", "2"])
        self.assertEqual(t.texts(PROGRESS_LABEL), ["Warning", "Warning"])
        self.assertEqual(t.exit_status(), 2)  # members that failed their check
        # The damaged members are not left behind.
        self.assertEqual(sorted(os.listdir(target)), ["b.txt"])
        # The good one is intact.
        with open(os.path.join(target, "b.txt"), "rb") as f:
            self.assertEqual(f.read(), files["b.txt"])


class Cancel(SelfExtractorTest):
    """Cancel: while idle it closes the dialog; during a run it abandons it (status 255)."""

    def test_while_idle(self):
        source = self.tree("sample", SAMPLE)
        sfx = self.make_sfx(source)
        t = self.drive(sfx, ["window main", "command %d" % CANCEL] + answer("message", NO)
                       + ["window main", "state %d" % EXTRACT, "command %d" % CANCEL] + answer("message", YES)
                       + ["exit"])
        self.assertEqual(t.texts("box"), ["Do you want to exit?"] * 2)
        self.assertTrue(t.state(EXTRACT)["enabled"])
        self.assertEqual(t.exit_status(), 255)  # Cancel, even while idle: nothing was extracted

    def test_during_a_long_run(self):
        count = 1500
        source = self.tree("many", {"f%04d.txt" % i: b"%d\r\n" % i * 50 for i in range(count)})
        sfx = self.make_sfx(source)
        target = self.path("out")
        os.makedirs(target)
        t = self.drive(sfx, ["window main", "set %d %s" % (DESTINATION, winpath(target)), "click %d" % EXTRACT,
                             "wait-text %d Extracted:" % PROGRESS_LABEL, "text %d" % EXTRACTED, "state %d" % EXTRACT,
                             "state %d" % CANCEL, "command %d" % CANCEL] + answer("message", YES) + ["exit"])
        self.assertRegex(t.text(EXTRACTED), r"^[1-9][\d,]*K$")
        self.assertFalse(t.state(EXTRACT)["enabled"])
        self.assertTrue(t.state(CANCEL)["enabled"])
        self.assertEqual(t.exit_status(), 255)
        done = len(os.listdir(target))
        self.assertGreater(done, 0)
        self.assertLess(done, count)
        # The member being written when Cancel came (its file open, its data not yet in)
        # is removed: every file left is whole.
        for name in os.listdir(target):
            with open(os.path.join(target, name), "rb") as f:
                self.assertEqual(f.read(), b"%d\r\n" % int(name[1:5]) * 50, name)


class Viewers(SelfExtractorTest):
    """The Information viewer with the archive comment, and the About box."""

    def test_information_shows_the_comment(self):
        for name, comment in (("crlf", "First line.\r\nSecond line, the last.\r\n"),
                              ("bare line feeds", "One\nTwo\n")):
            with self.subTest(name):
                source = self.tree("sample", SAMPLE)
                sfx = self.make_sfx(source, options=["--comment", comment])
                t = self.drive(sfx, ["window main", "click %d" % INFORMATION, "window viewer", "title", "text 1004",
                                     "shot information", "click 2", "gone viewer", "window main",
                                     "command %d" % CANCEL] + answer("message", YES) + ["exit"])
                self.assertEqual(t.text(1004), comment)
                self.assertEqual(t.windows("viewer")[0], title_for(sfx))

    def test_about_box(self):
        source = self.tree("sample", SAMPLE)
        sfx = self.make_sfx(source)
        t = self.drive(sfx, ["window main", "click %d" % ABOUT, "window about", "text 1140", "text 1141",
                             "click 1", "gone about", "window main", "command %d" % CANCEL]
                       + answer("message", YES) + ["exit"])
        self.assertEqual(t.windows("about")[0], "About QVSFX" + REGISTERED)
        self.assertEqual(t.text(1140), "QVSFX" + REGISTERED + " Self-Extractor 2.5.1")
        self.assertEqual(t.text(1141), "Self-extracting ZIP archives\nfor 32-bit Windows:\n"
                                       "stored, deflated and encrypted files.")


class DamagedArchive(SelfExtractorTest):
    """A damaged archive: the numbered message and its exit status."""

    def test_damaged_central_directory(self):
        # The directory holds fewer central headers than the end record counts.
        source = self.tree("sample", SAMPLE)
        sfx = self.make_sfx(source)
        corrupt(sfx, b"PK\x01\x02")
        # Before the dialog exists the box has no owner and the caption store's title.
        t = self.drive(sfx, answer("message", OK, ["title"]) + ["exit"])
        self.assertEqual(t.text("box"), "No CE signature found ")
        self.assertEqual(t.titles(), ["QVSFX%s for Windows" % REGISTERED])
        self.assertEqual(t.exit_status(), 123)

    def test_damaged_configuration_block(self):
        # A block that fails its checks is reported and the defaults are used.
        source = self.tree("sample", SAMPLE)
        sfx = self.make_sfx(source, options=["--recreate-dirs", "--caption", "Configured"])
        corrupt(sfx, b"QV\x09\x0a", 12)
        t = self.drive(sfx, answer("message", OK, ["title"]) + ["window main", "state %d" % RECREATE,
                                                                "command %d" % CANCEL]
                       + answer("message", YES) + ["exit"])
        self.assertEqual(t.texts("box")[0], "Invalid Options!")
        self.assertEqual(t.titles(), ["QVSFX%s for Windows" % REGISTERED])
        self.assertEqual(t.windows("main")[0], title_for(sfx))
        self.assertFalse(t.state(RECREATE)["checked"])
        self.assertEqual(t.exit_status(), 255)  # left with Cancel

    def test_damaged_local_header(self):
        source = self.tree("sample", {"a.txt": b"a" * 100})
        sfx = self.make_sfx(source)
        corrupt(sfx, b"PK\x03\x04", 1)
        target = self.path("out")
        os.makedirs(target)
        t = self.drive(sfx, ["window main", "set %d %s" % (DESTINATION, winpath(target)), "click %d" % EXTRACT]
                       + answer("message", OK) + ["exit"])
        self.assertEqual(t.text("box"), "Local header corrupt or not found ")
        self.assertEqual(t.exit_status(), 125)


class Signed(SelfExtractorTest):
    """A self-extractor signed with Authenticode (osslsigncode and a certificate made here)
    still opens and extracts: the certificate table lies after the archive."""

    def test_signed_self_extractor(self):
        for tool in ("openssl", "osslsigncode"):
            if subprocess.run(["sh", "-c", "command -v " + tool], capture_output=True).returncode != 0:
                self.skipTest(tool + " is not installed")
        key, cert = self.path("key.pem"), self.path("cert.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "2", "-subj", "/CN=QVSFX test publisher"], check=True, capture_output=True)
        source = self.tree("sample", SAMPLE)
        sfx = self.make_sfx(source, options=["--recreate-dirs"])
        signed = self.path("signed.exe")
        subprocess.run(["osslsigncode", "sign", "-certs", cert, "-key", key, "-n", "Sample", "-in", sfx,
                        "-out", signed], check=True, capture_output=True)
        self.assertGreater(os.path.getsize(signed), os.path.getsize(sfx))
        target = self.path("out")
        os.makedirs(target)
        t = self.drive(signed, ["window main", "text %d" % REQUIRED, "set %d %s" % (DESTINATION, winpath(target)),
                                "click %d" % EXTRACT, "exit"])
        self.assertEqual(t.text(REQUIRED), SAMPLE_REQUIRED)
        self.assertEqual(t.exit_status(), 0)
        self.assertTreesEqual(source, target)


if __name__ == "__main__":
    sys.exit(uitest.main(sys.modules[__name__]))
