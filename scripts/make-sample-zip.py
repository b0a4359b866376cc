#!/usr/bin/env python3
"""Packs a folder into a ZIP with Python's zipfile (names outside ASCII are stored as
UTF-8 with general-purpose bit 11). Usage: make-sample-zip.py FOLDER OUTPUT.zip"""
import os
import sys
import zipfile

folder, output = sys.argv[1], os.path.abspath(sys.argv[2])
with zipfile.ZipFile(output, "w", zipfile.ZIP_DEFLATED) as z:
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        rel = os.path.relpath(root, folder)
        if rel != ".":
            z.write(root, rel + "/")
        for name in sorted(files):
            path = os.path.join(root, name)
            z.write(path, os.path.relpath(path, folder))
