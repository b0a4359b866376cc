"""The harness of the self-extractor's tests under Wine.

A test makes a folder, packs it into a self-extractor with the Windows qvsfx-make (run
under Wine, with qvsfx.exe as the stub), writes a script for the UI driver and runs it
under Wine. The driver reports what it saw, one line per observation; the test reads the
transcript. Each run's transcript is written to logs/NAME.log in the test's build
folder, and a failing run leaves the screenshot logs/NAME-failure.png beside it, taken
from the Xvfb display with ImageMagick's import while the program's windows are still
on the screen.

Configured by the environment that tests/wine/CMakeLists.txt gives each test:
QVSFX_EXE, QVSFX_MAKE_EXE, UI_DRIVER_EXE, WINE_RUN, QVSFX_LOGS, TREE_COMPARE.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

QVSFX = os.environ.get("QVSFX_EXE", "")
MAKE = os.environ.get("QVSFX_MAKE_EXE", "")
DRIVER = os.environ.get("UI_DRIVER_EXE", "")
WINE_RUN = os.environ.get("WINE_RUN", "")
LOGS = os.environ.get("QVSFX_LOGS", os.path.join(tempfile.gettempdir(), "qvsfx-ui-logs"))
TREE_COMPARE = os.environ.get("TREE_COMPARE", "")

# qvsfx-make's deflate level for the test archives; 0 stores every file, which the tests
# that damage a member's data ask for, so that they can find its bytes.
PACK_LEVEL = "6"
STORED = "0"

# Every wait of the driver is bounded by its own time-outs; this bounds a whole run.
RUN_LIMIT = 240
# Exit status with which a test reports that it cannot run here (ctest: skipped).
SKIPPED = 77

# A fixed, even time for the files of the trees (DOS stamps have 2-second steps).
TREE_TIME = time.mktime((2011, 3, 4, 5, 6, 8, 0, 0, -1))


def winpath(path):
    """The Wine name of a Linux path (drive Z: is the root); a Windows path ("A:\\...")
    stays as it is."""
    if re.match(r"^[A-Za-z]:\\", path):
        return path
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wine(args, **kwargs):
    return subprocess.run([WINE_RUN] + args, stdin=subprocess.DEVNULL, capture_output=True, timeout=RUN_LIMIT,
                          **kwargs)


def write_tree(root, files, mtime=TREE_TIME):
    """files: relative name -> bytes. Every file and folder gets mtime."""
    for name, data in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    for folder, dirs, names in os.walk(root, topdown=False):
        for n in dirs + names:
            os.utime(os.path.join(folder, n), (mtime, mtime))


def compare_trees(source, extracted):
    """Differences between two trees (contents byte for byte, times within 2 seconds)."""
    r = subprocess.run([sys.executable, TREE_COMPARE, source, extracted], capture_output=True, text=True)
    return r.stdout.strip()


def unquote(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            i += 1
            c = {"n": "\n", "r": "\r"}.get(text[i], text[i])
        out.append(c)
        i += 1
    return "".join(out)


class Transcript:
    """What the driver reported: its lines, and readers for the usual questions."""

    LINE = re.compile(r'^(\S+) (\S+) "(.*)"$')

    def __init__(self, lines, status):
        self.lines = lines
        self.status = status
        self.failure = next((l[5:] for l in lines if l.startswith("FAIL ")), None)

    def values(self, verb, key):
        """Every quoted value of lines "verb key "...""."""
        found = []
        for line in self.lines:
            m = self.LINE.match(line)
            if m and m.group(1) == verb and m.group(2) == key:
                found.append(unquote(m.group(3)))
        return found

    def text(self, control, index=-1):
        values = self.values("text", str(control))
        return values[index] if values else None

    def texts(self, control):
        return self.values("text", str(control))

    def titles(self):
        """The window titles that "title" steps read, in order."""
        return [unquote(l[7:-1]) for l in self.lines if l.startswith('title "') and l.endswith('"')]

    def windows(self, kind):
        return self.values("window", kind)

    def state(self, control, index=-1):
        states = [dict(kv.split("=") for kv in line.split()[2:]) for line in self.lines
                  if line.startswith("state %s " % control)]
        return {k: v == "1" for k, v in states[index].items()} if states else None

    def exit_status(self):
        for line in reversed(self.lines):
            if line.startswith("exit "):
                return int(line.split()[1])
        return None


def make_sfx(folder, out, options=(), cwd=None, level=PACK_LEVEL):
    """Packs folder with the Windows qvsfx-make into the self-extractor out; options go
    to qvsfx-make. Returns qvsfx-make's exit status and error output."""
    args = [MAKE, "-q", "--level", level, "--stub", winpath(QVSFX), "-o", winpath(out)]
    r = wine(args + list(options) + [winpath(folder)], cwd=cwd)
    return r.returncode, r.stderr.decode("utf-8", "replace")


def take_shot(line, out_pattern):
    """SHOT NAME X Y W H: that region of the screen (all of it for a failure) into
    out_pattern % NAME."""
    parts = line.split()
    shot, x, y, w, h = parts[1], int(parts[2]), int(parts[3]), int(parts[4]), int(parts[5])
    args = ["import", "-window", "root"]
    if shot != "failure" and w > 0 and h > 0:
        args += ["-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage"]
    # The X server may still be drawing what the program painted: taken again until two
    # pictures in a row are the same, a few times at most.
    out, previous = out_pattern % shot, None
    raw = out + ".ppm"
    for _ in range(8):
        subprocess.run(args + [raw], stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        with open(raw, "rb") as f:
            picture = f.read()
        if picture == previous:
            break
        previous = picture
        time.sleep(0.2)
    subprocess.run(["convert", raw, "-strip", out], stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    os.remove(raw)


def run_driver(sfx, steps, log, shot_pattern, cwd=None, actions=None, args=None):
    """Starts sfx under the UI driver and runs steps (lines of its script). The
    transcript goes to the file log; screenshots to shot_pattern % NAME. A "shot NAME"
    step whose NAME is a key of actions runs that function instead of taking the
    picture, while the driver waits: the test acts on the world (inserts a disk) at
    that point of the script."""
    script = log + ".script"
    with open(script, "w", encoding="cp1252") as f:
        f.write("start %s%s\n" % (winpath(sfx), ' "%s"' % args.replace("\\", "\\\\").replace('"', '\\"')
                                    if args else ""))
        f.write("\n".join(steps) + "\n")
    lines = []
    process = subprocess.Popen([WINE_RUN, DRIVER, winpath(script)], stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, cwd=cwd)

    def read():
        for raw in process.stdout:
            line = raw.decode("cp1252").rstrip("\r\n")
            lines.append(line)
            if line.startswith("SHOT "):
                action = (actions or {}).get(line.split()[1])
                if action:
                    action()
                else:
                    take_shot(line, shot_pattern)
                open(script + ".ack", "w").close()

    # The transcript is read beside the wait for the driver's end: a Wine process that
    # the driver's run started (the desktop, a service) may hold the output pipe open
    # long after the driver has ended.
    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    status = None
    try:
        status = process.wait(timeout=RUN_LIMIT)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        lines.append("FAIL the run took longer than %d s" % RUN_LIMIT)
    reader.join(timeout=10)
    with open(log, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return Transcript(lines, status)


class SelfExtractorTest(unittest.TestCase):
    """A test case with a scratch folder, self-extractors made in it and the driver."""

    def setUp(self):
        for tool, what in ((QVSFX, "qvsfx.exe"), (MAKE, "qvsfx-make.exe"), (DRIVER, "ui_driver.exe"),
                           (WINE_RUN, "scripts/wine-run.sh")):
            if not tool or not os.path.exists(tool):
                self.fail("%s not found (run through ctest in the win32 build)" % what)
        self.work = tempfile.mkdtemp(prefix="qvsfx-ui-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        os.makedirs(LOGS, exist_ok=True)
        self.runs = 0

    def path(self, *names):
        return os.path.join(self.work, *names)

    def tree(self, name, files, mtime=TREE_TIME):
        root = self.path(name)
        os.makedirs(root, exist_ok=True)
        write_tree(root, files, mtime)
        return root

    def make_sfx(self, folder, name="setup.exe", options=(), level=PACK_LEVEL):
        out = self.path(name)
        status, errors = make_sfx(folder, out, options, cwd=self.work, level=level)
        self.assertEqual(status, 0, "qvsfx-make failed: %s" % errors)
        return out

    def drive(self, sfx, steps, actions=None, args=None):
        """Runs steps under the driver (actions: see run_driver); a failing run fails the
        test, naming its log and its screenshot."""
        self.runs += 1
        name = self.id().split(".", 1)[-1] + ("-%d" % self.runs if self.runs > 1 else "")
        log = os.path.join(LOGS, name + ".log")
        transcript = run_driver(sfx, steps, log, os.path.join(LOGS, name + "-%s.png"), cwd=self.work,
                                actions=actions, args=args)
        if transcript.failure or transcript.status != 0:
            self.fail("the UI driver failed: %s\nlog: %s\nscreenshot: %s\n%s" %
                      (transcript.failure, log, os.path.join(LOGS, name + "-failure.png"),
                       "\n".join(transcript.lines[-25:])))
        return transcript

    def assertTreesEqual(self, source, extracted):
        self.assertEqual(compare_trees(source, extracted), "", "the extracted tree differs from the source")


def main(module):
    """Runs the cases named on the command line (all without names); --list names them."""
    if "--list" in sys.argv:
        loader = unittest.TestLoader()
        for name in sorted(n for n in dir(module) if isinstance(getattr(module, n), type)
                           and issubclass(getattr(module, n), SelfExtractorTest)
                           and getattr(module, n) is not SelfExtractorTest):
            print(name)
        return 0
    if not os.environ.get("DISPLAY"):
        print("skipped: no X display (the win32 tests run with the Xvfb display of scripts/wine-env.sh)")
        return SKIPPED
    names = [a for a in sys.argv[1:] if not a.startswith("-")]
    loader = unittest.TestLoader()
    suite = unittest.TestSuite()
    for n in names or [None]:
        suite.addTests(loader.loadTestsFromName(n, module) if n else loader.loadTestsFromModule(module))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1
