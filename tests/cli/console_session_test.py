#!/usr/bin/env python3
"""qvsfx-cli as a session on the console: a run interrupted by Ctrl-C or a termination
request, a reader of its output that goes away, questions on a terminal.

    console_session_test.py QVSFX_CLI [WINE_RUN]

With a runner, the Windows program under Wine: there SIGINT reaches it as the console's
Ctrl-C event, which ends a process with the status 0xC000013A (58 as Wine reports it).
"""
import os
import pty
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

CLI = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else ""
WINE_RUN = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 and os.path.exists(sys.argv[1]) else ""
STAMP = (2020, 5, 6, 7, 8, 10)
# Large enough that its writing takes a while on any disk.
BIG = 256 << 20


def write_zip(path, members):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
        for name, data in members:
            z.writestr(zipfile.ZipInfo(name, STAMP), data, compress_type=zipfile.ZIP_DEFLATED)


def tree(root):
    out = {}
    for folder, _, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                out[os.path.relpath(path, root)] = f.read()
    return out


class Interrupted(unittest.TestCase):
    """An interruption while a member is being written: the process ends as the signal
    ends it, after the member's partial file is removed and every file that a worker had
    moved aside is back; the members shown before it stay."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="qvsfx-session-")
        # Enough lines before big.bin to fill the output's buffer.
        small = [("s%03d.txt" % i, b"new %d\n" % i * 50) for i in range(220)]
        cls.members = small[:200] + [("big.bin", b"new big\n" * (BIG // 8))] + small[200:]
        write_zip(os.path.join(cls.work, "new.zip"), cls.members)
        cls.old = {name: b"old " + name.encode() for name, _ in cls.members}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def interrupt(self, number, threads, existing):
        out = os.path.join(self.work, "out")
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
        if existing:
            for name, data in self.old.items():
                with open(os.path.join(out, name), "wb") as f:
                    f.write(data)
        command = ([WINE_RUN] if WINE_RUN else []) + [CLI, "--threads=%d" % threads, "-overwrite", "--dest=out"]
        p = subprocess.Popen(command + ["new.zip"],
                             cwd=self.work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, start_new_session=True)
        big = os.path.join(out, "big.bin")
        deadline = time.time() + 60
        # Stopped while big.bin is partly written, the signal then waits for SIGCONT.
        while time.time() < deadline and p.poll() is None:
            try:
                size = os.path.getsize(big)
            except OSError:
                size = 0
            if 0 < size < BIG // 2 and (not existing or size != len(self.old["big.bin"])):
                break
            time.sleep(0.0005)
        # Wine's server ends a process that stops answering it: there the signal goes at once.
        if not WINE_RUN:
            os.kill(p.pid, signal.SIGSTOP)
        written = os.path.getsize(big)
        os.kill(p.pid, number)
        if not WINE_RUN:
            os.kill(p.pid, signal.SIGCONT)
        stdout, stderr = p.communicate(timeout=60)
        self.assertLess(written, BIG, "big.bin was written whole before the signal")
        return p.returncode, stdout, stderr, tree(out)

    def state(self, name, data, files):
        if name not in files:
            return None
        got = files[name]
        return "new" if got == data else "old" if got == self.old[name] else "%d bytes" % len(got)

    def test_interrupted_run_leaves_no_partial_file(self):
        for number in (signal.SIGINT,) if WINE_RUN else (signal.SIGINT, signal.SIGTERM):
            for threads in (1, 4):
                for existing in (False, True):
                    with self.subTest(signal=number, threads=threads, existing=existing):
                        status, stdout, stderr, files = self.interrupt(number, threads, existing)
                        self.assertEqual(status, 58 if WINE_RUN else -number, stderr)
                        self.assertFalse([n for n in files if n.lower().startswith("~qv")], sorted(files))
                        self.assertLessEqual(set(files), set(self.old))
                        # Each file is the member whole, or the file that was there before.
                        state = {name: self.state(name, data, files) for name, data in self.members}
                        self.assertEqual({n: s for n, s in state.items() if s not in ("new", "old", None)}, {})
                        self.assertIn(state["big.bin"], (None, "old"))
                        # Every member shown as done is there.
                        lines = stdout.decode().splitlines()
                        for name, data in self.members:
                            shown = "  Inflating: out/%s  OK" % name
                            if shown in lines:
                                self.assertEqual(state[name], "new", name)
                        self.assertTrue(lines and lines[-1].startswith("  Inflating: "), lines[-1:])

    def test_reader_that_goes_away(self):
        # qvsfx-cli ... | head -1: the lines have no reader any more, the run goes on to
        # its end with its own status.
        for threads in (1, 4):
            with self.subTest(threads=threads):
                out = os.path.join(self.work, "piped")
                shutil.rmtree(out, ignore_errors=True)
                read, write = os.pipe()
                os.close(read)
                command = ([WINE_RUN] if WINE_RUN else []) + [CLI, "--threads=%d" % threads, "--dest=piped"]
                r = subprocess.run(command + ["new.zip"], cwd=self.work,
                                   stdin=subprocess.DEVNULL, stdout=write, stderr=subprocess.PIPE, timeout=120)
                os.close(write)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertTrue(tree(out) == dict(self.members), "the tree differs")


def on_terminal(args, cwd, typed, timeout=20, interrupt_at=None, answers=()):
    """Runs the program on a terminal with typed as its input (a Ctrl-D at the start of a
    line ends the input), sending SIGINT once interrupt_at was shown; its status (None
    when it had to be killed) and output. answers: lines typed each when the program has
    shown one more prompt (a password prompt discards what was typed ahead)."""
    pid, fd = pty.fork()
    if pid == 0:
        try:
            os.chdir(cwd)
            os.execv(CLI, [CLI] + args)
        finally:
            os._exit(127)
    os.write(fd, typed)
    answers = list(answers)
    given = {}
    out = b""
    deadline = time.time() + timeout
    while time.time() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if not ready:
            continue
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        out += data
        # The next answer once its prompt has been shown once more than it was answered.
        while answers and out.count(answers[0][0]) > given.get(answers[0][0], 0):
            prompt, line = answers.pop(0)
            given[prompt] = given.get(prompt, 0) + 1
            os.write(fd, line)
        if interrupt_at and interrupt_at in out:
            os.kill(pid, signal.SIGINT)
            interrupt_at = None
    else:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        os.close(fd)
        return None, out
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    return os.waitstatus_to_exitcode(status), out


@unittest.skipIf(WINE_RUN, "a terminal of this system")
class Questions(unittest.TestCase):
    """The overwrite question on a terminal: quitting it, or an input that ends, leaves
    the run with the status of an abandoned run (255), never asking for ever."""

    def test_answers_to_the_overwrite_question(self):
        work = tempfile.mkdtemp(prefix="qvsfx-questions-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        members = [("a.txt", b"new a"), ("b.txt", b"new b"), ("c.txt", b"new c")]
        write_zip(os.path.join(work, "q.zip"), members)
        cases = [
            # typed, status, the files afterwards
            (b"y\ny\ny\n", 0, {"a.txt": b"new a", "b.txt": b"new b", "c.txt": b"new c"}),
            (b"n\nr\nb2.txt\nN\n", 0, {"a.txt": b"old a", "b.txt": b"old b", "b2.txt": b"new b", "c.txt": b"old c"}),
            (b"y\nq\n", 255, {"a.txt": b"new a", "b.txt": b"old b", "c.txt": b"old c"}),
            (b"y\n\x04", 255, {"a.txt": b"new a", "b.txt": b"old b", "c.txt": b"old c"}),
            (b"y\nr\n\x04", 255, {"a.txt": b"new a", "b.txt": b"old b", "c.txt": b"old c"}),
        ]
        for typed, want_status, want_files in cases:
            with self.subTest(typed=typed):
                out = os.path.join(work, "out")
                shutil.rmtree(out, ignore_errors=True)
                os.makedirs(out)
                for name, data in members:
                    with open(os.path.join(out, name), "wb") as f:
                        f.write(data.replace(b"new", b"old"))
                status, shown = on_terminal(["--dest=out", "q.zip"], work, typed)
                self.assertEqual(status, want_status, shown[-300:])
                self.assertEqual(tree(out), want_files)
        # Ctrl-C at a question ends the run as an interruption does.
        for typed, prompt in ((b"y\n", b"b.txt? [y]es"), (b"y\nr\n", b"New filename? ")):
            with self.subTest(interrupted=prompt):
                for name, data in members:
                    with open(os.path.join(out, name), "wb") as f:
                        f.write(data.replace(b"new", b"old"))
                status, shown = on_terminal(["--dest=out", "q.zip"], work, typed, interrupt_at=prompt)
                self.assertEqual(status, -signal.SIGINT, shown[-300:])
                self.assertEqual(tree(out), {"a.txt": b"new a", "b.txt": b"old b", "c.txt": b"old c"})


    @unittest.skipUnless(shutil.which("zip"), "Info-ZIP zip makes the encrypted members")
    def test_a_typed_password_too_long_to_keep_is_refused_not_cut(self):
        work = tempfile.mkdtemp(prefix="qvsfx-questions-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        with open(os.path.join(work, "a.txt"), "wb") as f:
            f.write(b"secret text\n")
        cases = [
            # the archive's password, typed, status, extracted; the refusal shown
            (b"k" * 31, [b"k" * 31 + b"\n"], 0, True, False),
            # Cut to 31 bytes it would be "Incorrect password"; refused, then skipped.
            (b"k" * 40, [b"k" * 40 + b"\n", b"\n"], 1, False, True),
        ]
        for password, typed, want_status, extracted, refused in cases:
            with self.subTest(length=len(password)):
                for name in ("p.zip", "out"):
                    shutil.rmtree(os.path.join(work, name), ignore_errors=True)
                    if os.path.exists(os.path.join(work, name)):
                        os.remove(os.path.join(work, name))
                subprocess.run(["zip", "-q", "-P", password.decode(), "p.zip", "a.txt"], cwd=work, check=True)
                status, shown = on_terminal(["-password", "--dest=out", "p.zip"], work, b"",
                                            answers=[(b"Password (", line) for line in typed])
                self.assertEqual(status, want_status, shown[-300:])
                self.assertEqual(os.path.exists(os.path.join(work, "out", "a.txt")), extracted, shown[-300:])
                self.assertEqual(b"has at most 31 bytes" in shown, refused, shown[-300:])
                self.assertNotIn(b"Incorrect password", shown)

if __name__ == "__main__":
    unittest.main()
