#!/usr/bin/env python3
"""The self-extractor's main job, through its dialog, with screenshots.

    dialog_tour.py SAMPLE_FOLDER OUT_FOLDER

Packs SAMPLE_FOLDER into OUT_FOLDER/setup.exe with the Windows qvsfx-make, runs
setup.exe under Wine, and lets the UI driver do what a user does: the destination
C:\\Program Files\\Hello (configured in the self-extractor), Extract, Yes to creating the
directory. It prints the extracted tree. Then it runs setup.exe again over the extracted
files for the overwrite question, and an encrypted self-extractor for the password
dialog. Screenshots of the main dialog, the overwrite question, the password dialog,
the Information viewer and the About box go to OUT_FOLDER/*.png; the driver's
transcripts to OUT_FOLDER/*.log. Needs the environment of uitest.py and an X display.
"""
import os
import shutil
import subprocess
import sys

import uitest
from uitest import make_sfx, run_driver, winpath

DESTINATION = "C:\\Program Files\\Hello"
COMMENT = "Hello, world: a sample of the QVSFX self-extractor.\r\nExtract it anywhere you like.\r\n"


def unix_destination():
    prefix = os.environ.get("WINEPREFIX") or os.path.join(os.path.dirname(uitest.WINE_RUN), "..", "build",
                                                          "wineprefix")
    return os.path.join(prefix, "drive_c", "Program Files", "Hello")


def run(out, sfx, name, steps):
    t = run_driver(sfx, steps, os.path.join(out, name + ".log"), os.path.join(out, "%s.png"), cwd=out)
    if t.failure or t.status != 0:
        sys.exit("%s: the UI driver failed: %s (see %s.log, failure.png)" % (name, t.failure, name))
    return t


def main():
    sample, out = sys.argv[1], os.path.abspath(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    sfx = os.path.join(out, "setup.exe")
    status, errors = make_sfx(sample, sfx, ["--recreate-dirs", "--display-messages", "--dest", DESTINATION,
                                            "--comment", COMMENT], cwd=out)
    if status:
        sys.exit("qvsfx-make failed: " + errors)
    print("packed %s into %s (%d bytes)" % (sample, sfx, os.path.getsize(sfx)))
    target = unix_destination()
    shutil.rmtree(target, ignore_errors=True)

    run(out, sfx, "viewers", ["window main", "click 1002", "window viewer", "shot information", "click 2",
                              "gone viewer", "window main", "click 1000", "window about", "shot about", "click 1",
                              "gone about", "window main", "command 2", "window message", "click 6", "exit"])
    t = run(out, sfx, "extract", ["window main", "text 1007", "text 1010", "shot main-dialog", "click 1",
                                  "window message", "text box", "click 6", "gone message", "window message",
                                  "text box", "click 1", "exit"])
    for line in t.lines:
        if line.startswith(("text ", "exit ")):
            print("  driver: " + line)
    print("extracted into %s:" % DESTINATION)
    for folder, dirs, files in sorted(os.walk(target)):
        for name in sorted(dirs + files):
            path = os.path.join(folder, name)
            kind = "/" if os.path.isdir(path) else "  %d bytes" % os.path.getsize(path)
            print("  " + os.path.relpath(path, target) + kind)
    run(out, sfx, "overwrite", ["window main", "click 1", "window overwrite", "shot overwrite", "click 1017",
                                "gone overwrite", "window message", "click 1", "exit"])

    with open(os.path.join(out, "password.txt"), "w") as f:
        f.write("Sesame 42\n")
    locked = os.path.join(out, "locked.exe")
    status, errors = make_sfx(sample, locked, ["--recreate-dirs", "--password-file",
                                               winpath(os.path.join(out, "password.txt"))], cwd=out)
    if status:
        sys.exit("qvsfx-make failed: " + errors)
    locked_target = os.path.join(out, "locked-out")
    shutil.rmtree(locked_target, ignore_errors=True)
    os.makedirs(locked_target)
    run(out, locked, "password", ["window main", "set 1007 " + winpath(locked_target), "click 1", "window password",
                                  "type 1005 \"Sesame 42\"", "shot password", "click 1", "gone password", "exit"])
    print("screenshots: " + ", ".join(sorted(f for f in os.listdir(out) if f.endswith(".png"))))


if __name__ == "__main__":
    main()
