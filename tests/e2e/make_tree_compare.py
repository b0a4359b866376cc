#!/usr/bin/env python3
"""Compares an extracted tree with the folder it was packed from.

Usage: make_tree_compare.py SOURCE EXTRACTED [--oem ENCODING] [--no-times]

Names are compared as text. A member name stored in code page 437 reaches the disk in
whatever form the extracting tool chooses on Linux: Info-ZIP unzip converts it to
ISO-8859-1, 7z writes the 437 bytes as they are. A name that is not valid UTF-8 is
therefore decoded with --oem (the tool's form) before the comparison. File contents must
be equal, and file times equal within the 2 seconds of a DOS time stamp.
Prints every difference; exit status 0 when there is none.
"""
import os
import sys


def tree(root, oem):
    entries = {}
    for folder, dirs, files in os.walk(os.fsencode(root)):
        for name in dirs + files:
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, os.fsencode(root))
            try:
                text = rel.decode("utf-8")
            except UnicodeDecodeError:
                text = rel.decode(oem)
            text = text.replace(os.sep, "/")
            if os.path.isdir(path):
                entries[text + "/"] = None
            else:
                with open(path, "rb") as f:
                    entries[text] = (f.read(), os.stat(path).st_mtime)
    return entries


def main():
    args = sys.argv[1:]
    oem = "cp437"
    times = True
    if "--oem" in args:
        i = args.index("--oem")
        oem = args[i + 1]
        del args[i:i + 2]
    if "--no-times" in args:
        args.remove("--no-times")
        times = False
    source, extracted = tree(args[0], "utf-8"), tree(args[1], oem)
    problems = []
    for name in sorted(set(source) | set(extracted)):
        if name not in extracted:
            problems.append("missing: " + name)
        elif name not in source:
            problems.append("unexpected: " + name)
        elif source[name] is not None:
            if source[name][0] != extracted[name][0]:
                problems.append("content differs: " + name)
            elif times and abs(source[name][1] - extracted[name][1]) > 2:
                problems.append("time differs: %s (%d, %d)" % (name, source[name][1], extracted[name][1]))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
