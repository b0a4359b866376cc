#!/usr/bin/env python3
"""Member names in many scripts through the Windows self-extractor's dialog, under Wine:
the names fixture (tests/archive/fixtures/names.zip, wrapped as it is) comes out under
the names that names.json gives, byte for byte, and the overwrite question, the warning
boxes and the progress line show the names as they are. Screenshots of the questions
about a Japanese and a Greek name are left in the logs folder.

    name_cases.py [CASE...]     run the named cases, all without names
    name_cases.py --list        the case names
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import names_fixture  # noqa: E402
from names_fixture import files_under  # noqa: E402

import uitest
from uitest import SelfExtractorTest, winpath
from ui_cases import DESTINATION, EXTRACT, NO, OK, OVERWRITE_NEVER, PROGRESS_NAME, answer, corrupt

FIXTURES = os.environ.get("NAME_FIXTURES", os.path.join(os.path.dirname(__file__), "..", "archive", "fixtures"))


def expected_members():
    return names_fixture.expected_members(FIXTURES)


class DialogNames(SelfExtractorTest):
    """The names fixture extracted through the dialog."""

    def names_sfx(self, options=()):
        archive = self.path("names.zip")
        shutil.copy(os.path.join(FIXTURES, "names.zip"), archive)
        return self.make_sfx(archive, options=list(options))

    def test_names_on_disk_and_in_the_questions(self):
        expected = expected_members()
        sfx = self.names_sfx()
        target = self.path("out")
        os.makedirs(target)
        go = ["window main", "set %d %s" % (DESTINATION, winpath(target)), "click %d" % EXTRACT]
        t = self.drive(sfx, go + ["exit"])
        self.assertEqual(t.exit_status(), 0)
        self.assertEqual(files_under(target), expected)
        # Again into the same folder: each question names its file; the first two are
        # answered No, the Greek one Never.
        ask = ["window overwrite", "text 1004"]
        t = self.drive(sfx, go + ask + ["shot japanese", "click %d" % NO, "gone overwrite"]
                       + ask + ["click %d" % NO, "gone overwrite"]
                       + ask + ["shot greek", "click %d" % OVERWRITE_NEVER, "gone overwrite", "exit"])
        questions = t.texts(1004)
        self.assertEqual(len(questions), 3)
        for text, name in zip(questions, ["日本.txt", "中国.txt", "Ωμέγα.txt"]):
            self.assertTrue(text.startswith("File '%s' already exists.\n" % name), text)

    def test_folder_packed_by_the_builder(self):
        # The builder's round trip: a folder of these names, packed by qvsfx-make, comes
        # out the same through the dialog.
        expected = expected_members()
        source = self.tree("source", expected)
        sfx = self.make_sfx(source)
        target = self.path("out")
        os.makedirs(target)
        t = self.drive(sfx, ["window main", "set %d %s" % (DESTINATION, winpath(target)), "click %d" % EXTRACT,
                             "exit"])
        self.assertEqual(t.exit_status(), 0)
        self.assertEqual(files_under(target), expected)

    def test_warning_names_its_member(self):
        expected = expected_members()
        sfx = self.names_sfx(["--display-messages"])
        corrupt(sfx, expected["Ωμέγα.txt"], 7)
        target = self.path("out")
        os.makedirs(target)
        t = self.drive(sfx, ["window main", "set %d %s" % (DESTINATION, winpath(target)), "click %d" % EXTRACT]
                       + answer("message", OK, ["shot warning", "window main", "text %d" % PROGRESS_NAME,
                                                "shot progress", "window message"])
                       + answer("message", OK) + ["exit"])
        self.assertEqual(t.texts("box"), ["file fails CRC check Ωμέγα.txt",
                                          "Extraction completed with 1 warning(s)."])
        # The progress line names the member the warning is about.
        self.assertIn("Ωμέγα.txt", t.text(PROGRESS_NAME))
        # The member that failed its check is removed; every other one is intact.
        self.assertEqual(files_under(target), {n: d for n, d in expected.items() if n != "Ωμέγα.txt"})


if __name__ == "__main__":
    sys.exit(uitest.main(sys.modules[__name__]))
