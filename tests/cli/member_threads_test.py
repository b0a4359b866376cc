#!/usr/bin/env python3
"""qvsfx-cli with --threads=1, 4 and 16 on a table of archives: many small files, a large
deflate member, Deflate64, stored members, a member with a damaged CRC in the middle, a
damaged archive, members that raise warnings. Every run must show the same lines and
warnings in the same order, end with the same status and leave the same tree (contents
and times). Runs the native program, or the Windows one under Wine when a runner is
given.

    member_threads_test.py QVSFX_CLI [WINE_RUN]
"""
import os
import random
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import unittest
import warnings
import zipfile

CLI = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else ""
WINE_RUN = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else ""
THREADS = (1, 4, 16)
STAMP = (2019, 7, 8, 9, 10, 12)


def text(rng, size):
    words = [b"alpha", b"beta", b"gamma", b"delta", b"\n", b" ", b"0123", b"zz"]
    out = bytearray()
    while len(out) < size:
        out += rng.choice(words)
    return bytes(out[:size])


def write_zip(path, members, method=zipfile.ZIP_DEFLATED):
    """members: (name, data) pairs, or (ZipInfo, data)."""
    with zipfile.ZipFile(path, "w", method) as z:
        for name, data in members:
            info = name if isinstance(name, zipfile.ZipInfo) else zipfile.ZipInfo(name, STAMP)
            if not isinstance(name, zipfile.ZipInfo):
                info.compress_type = method
            z.writestr(info, data)


def small_files(rng, count):
    return [("d%d/f%04d.txt" % (i % 9, i), text(rng, rng.randint(0, 9000))) for i in range(count)]


def member_offsets(path, name):
    """Where the named member's local header and its data start."""
    with zipfile.ZipFile(path) as z:
        info = z.getinfo(name)
    with open(path, "rb") as f:
        f.seek(info.header_offset)
        local = f.read(30)
    name_length, extra_length = struct.unpack("<HH", local[26:30])
    return info.header_offset, info.header_offset + 30 + name_length + extra_length


def patch(path, offset, data):
    with open(path, "r+b") as f:
        f.seek(offset)
        f.write(data)


class MemberThreads(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="qvsfx-threads-")
        rng = random.Random(16)
        cls.archives = {}

        def add(key, members, method=zipfile.ZIP_DEFLATED):
            path = os.path.join(cls.work, key + ".zip")
            write_zip(path, members, method)
            cls.archives[key] = path
            return path

        add("many", small_files(rng, 500))
        big = text(rng, 6 << 20) + os.urandom(1 << 20)
        add("large", small_files(rng, 20)[:10] + [("big.bin", big)] + small_files(rng, 20)[10:])
        add("stored", small_files(rng, 120), zipfile.ZIP_STORED)
        # A stored member in the middle whose data no longer matches its CRC-32.
        crc = add("crc", small_files(rng, 60), zipfile.ZIP_STORED)
        _, at = member_offsets(crc, "d3/f0030.txt")
        patch(crc, at, b"#")
        # A damaged local header in the middle: the run ends there.
        damaged = add("damaged", small_files(rng, 60))
        header, _ = member_offsets(damaged, "d3/f0030.txt")
        patch(damaged, header, b"PK\x09\x09")
        # Warnings among good members: a path that leaves the destination, a member
        # that needs a newer version, an unknown method; their order is the archive's.
        warned = add("warnings", small_files(rng, 40))
        with zipfile.ZipFile(warned, "a") as z:
            z.writestr(zipfile.ZipInfo("../evil.txt", STAMP), b"evil")
            newer = zipfile.ZipInfo("newer.txt", STAMP)
            z.writestr(newer, b"new")
            z.writestr(zipfile.ZipInfo("after.txt", STAMP), b"after")
        with open(warned, "rb") as f:
            blob = bytearray(f.read())
        # The version needed of newer.txt's central header: 6.3.
        at = blob.rfind(b"newer.txt")
        central = blob.rfind(b"PK\x01\x02", 0, at)
        struct.pack_into("<H", blob, central + 6, 63)
        with open(warned, "wb") as f:
            f.write(bytes(blob))
        # Members whose files cannot be made, among others: a folder whose name is an
        # earlier member's file, a file whose name is an earlier member's folder.
        add("blocked", small_files(rng, 30)[:15] + [("x", b"a file"), ("x/y.txt", b"no room"), ("z.txt", b"z"),
                                                   ("w/v.txt", b"v" * 70000), ("w", b"no room")] +
            small_files(rng, 30)[15:])
        # Deflate64 from 7-Zip, many members.
        source = os.path.join(cls.work, "deflate64-source")
        for name, data in small_files(rng, 80) + [("big.txt", text(rng, 3 << 20))]:
            os.makedirs(os.path.dirname(os.path.join(source, name)) or source, exist_ok=True)
            with open(os.path.join(source, name), "wb") as f:
                f.write(data)
        d64 = os.path.join(cls.work, "deflate64.zip")
        made = subprocess.run(["7z", "a", "-tzip", "-mm=Deflate64", "-mx=5", d64, "."], cwd=source,
                              capture_output=True)
        if made.returncode == 0:
            cls.archives["deflate64"] = d64

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def run_cli(self, cwd, *args, file_limit=None):
        command = ([WINE_RUN] if WINE_RUN else []) + [CLI] + list(args)

        def limit_files():
            # A write past the limit then fails (EFBIG) instead of ending the process.
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_limit, file_limit))

        r = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True, timeout=300,
                           preexec_fn=limit_files if file_limit else None)
        return r.returncode, r.stdout.replace(b"\r\n", b"\n"), r.stderr.replace(b"\r\n", b"\n")

    def tree(self, root):
        found = {}
        for r, dirs, files in os.walk(root):
            for d in dirs:
                found[os.path.relpath(os.path.join(r, d), root) + "/"] = None
            for name in files:
                p = os.path.join(r, name)
                with open(p, "rb") as f:
                    found[os.path.relpath(p, root)] = (f.read(), int(os.stat(p).st_mtime))
        return found

    def same_for_every_count(self, key, *options, fill=None):
        """Runs the archive with each thread count in a fresh folder (given to fill
        first, when given); returns the first run's status, lines and tree after
        checking that every other run matches."""
        first = None
        for n in THREADS:
            cwd = os.path.join(self.work, "%s-%d" % (key, n))
            shutil.rmtree(cwd, ignore_errors=True)
            os.makedirs(cwd)
            if fill:
                fill(cwd)
            # Relative: under Wine a path that starts with "/" would read as an option.
            archive = os.path.relpath(self.archives[key], cwd)
            status, out, err = self.run_cli(cwd, "--threads=%d" % n, *options, archive)
            got = (status, out, err, self.tree(cwd))
            if first is None:
                first = got
            else:
                self.assertEqual(got[0], first[0], "%s: status with %d threads" % (key, n))
                self.assertEqual(got[1].decode(errors="replace").splitlines(),
                                 first[1].decode(errors="replace").splitlines(), "%s: lines, %d threads" % (key, n))
                self.assertEqual(got[2], first[2], "%s: messages with %d threads" % (key, n))
                self.assertEqual(sorted(got[3]), sorted(first[3]), "%s: names with %d threads" % (key, n))
                self.assertEqual(got[3], first[3], "%s: contents or times with %d threads" % (key, n))
        return first

    def test_archives(self):
        # (archive, options, expected status, files expected in the tree or None)
        table = [
            ("many", ["-directories", "-overwrite"], 0, 500),
            ("large", ["-directories", "-overwrite"], 0, 21),
            ("stored", ["-directories", "-overwrite"], 0, 120),
            ("crc", ["-directories", "-overwrite"], 2, 59),
            ("damaged", ["-directories", "-overwrite"], 125, 30),
            ("warnings", ["-directories", "-overwrite"], 1, 41),
            ("blocked", ["-directories", "-overwrite"], 1, 33),
            ("many", ["-test"], 0, 0),
            ("crc", ["-test"], 2, 0),
        ]
        if "deflate64" in self.archives:
            table.append(("deflate64", ["-directories", "-overwrite"], 0, 81))
        for key, options, status, files in table:
            with self.subTest(archive=key, options=options):
                got_status, out, err, tree = self.same_for_every_count(key, *options)
                self.assertEqual(got_status, status, err)
                self.assertEqual(len([k for k, v in tree.items() if v is not None]), files, err)
                if key == "warnings":
                    # The warnings' place among the member lines is the archive's order.
                    shown = err.decode().splitlines()
                    self.assertEqual(len(shown), 2, shown)
                    self.assertIn("../evil.txt", shown[0])
                    self.assertIn("newer.txt", shown[1])

    def test_replacing_existing_files(self):
        # Over a folder that already holds every member's file, with other contents:
        # every thread count replaces each of them, shows the same, and leaves nothing
        # beside them (the workers move the old files aside until their members are shown).
        # Every tenth file is there under its name in capitals: where names are compared
        # without case (Windows), it is replaced under that spelling, as CREATE_ALWAYS
        # keeps it; elsewhere it is another file and stays.
        with zipfile.ZipFile(self.archives["many"]) as z:
            members = {i.filename: z.read(i) for i in z.infolist() if not i.is_dir()}

        def in_capitals(name):
            folder, leaf = name.rsplit("/", 1)
            return folder + "/" + leaf.upper()

        capitals = {name: in_capitals(name) for k, name in enumerate(members) if k % 10 == 0}

        def old_files(cwd):
            for name in members:
                path = os.path.join(cwd, capitals.get(name, name))
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(b"old")
                os.utime(path, (1e9, 1e9))  # the files that stay compare equal

        status, _, err, tree = self.same_for_every_count("many", "-directories", "-overwrite", fill=old_files)
        self.assertEqual(status, 0, err)
        if WINE_RUN:
            expected = {capitals.get(name, name): data for name, data in members.items()}
        else:
            expected = dict(members, **{capital: b"old" for capital in capitals.values()})
        self.assertEqual({k: v[0] for k, v in tree.items() if v is not None}, expected)

    @unittest.skipIf(WINE_RUN, "the file size limit is the native process's")
    def test_failed_write_leaves_later_files_as_they_were(self):
        # A write that fails in a large member ends the run there. Every file of the
        # members after it, which the destination already held, must be as one thread
        # leaves it, whatever the thread count: as it was, never replaced, removed or cut
        # short, and nothing else left beside it. Two members of one name follow the
        # failing one (the second replaces the first's file), then members of 5 MB that
        # are in the workers' hands when the run fails, and whose own writes fail too.
        rng = random.Random(31)
        before, after = small_files(rng, 100)[:10], small_files(rng, 100)[10:]
        after[:0] = [("d0/twice.txt", b"first"), ("d0/twice.txt", b"second")]
        after[2:2] = [("d%d/mid%d.bin" % (i, i), text(rng, 5 << 20)) for i in range(3)]
        path = os.path.join(self.work, "replace.zip")
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", UserWarning)  # the name written twice
            write_zip(path, before + [("big.bin", text(rng, 12 << 20))] + after)
        first = None
        for n in THREADS:
            cwd = os.path.join(self.work, "replace-%d" % n)
            shutil.rmtree(cwd, ignore_errors=True)
            # Each file's old contents name it: no file may come back as another's.
            for name, _ in before + after:
                os.makedirs(os.path.dirname(os.path.join(cwd, name)), exist_ok=True)
                with open(os.path.join(cwd, name), "wb") as f:
                    f.write(b"old " + name.encode())
            status, out, err = self.run_cli(cwd, "--threads=%d" % n, "-directories", "-overwrite",
                                            os.path.relpath(path, cwd), file_limit=4 << 20)
            tree = self.tree(cwd)
            with self.subTest(threads=n):
                self.assertEqual(status, 31, err)
                self.assertEqual([tree[name][0] for name, _ in before], [data for _, data in before])
                self.assertEqual({name: tree.get(name, (None,))[0] for name, _ in after},
                                 {name: b"old " + name.encode() for name, _ in after})
                # The disk-full member's partial file goes, as any fatal end's does.
                self.assertNotIn("big.bin", tree)
                got = (status, out, err, sorted(tree))
                if first is None:
                    first = got
                else:
                    self.assertEqual(got, first)

    def test_bad_counts_are_refused(self):
        for bad in ("--threads=0", "--threads=x", "--threads=", "--threads=1000"):
            status, _, err = self.run_cli(self.work, bad, "-test", "many.zip")
            self.assertEqual(status, 3, bad)
            self.assertIn(bad.encode(), err)


if __name__ == "__main__":
    unittest.main()
