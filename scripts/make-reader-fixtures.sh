#!/usr/bin/env bash
# Writes the reader's fixture archives (tests/archive/fixtures) with the usual tools:
# Info-ZIP zip, 7-Zip, Python's zipfile, the JDK's jar and bsdtar. The archives are
# committed; this script documents how each was made and makes them again:
#   scripts/make-reader-fixtures.sh
# The tree they hold is small and fixed (dates included), so each archive is a few KB.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$here/tests/archive/fixtures
work=$(mktemp -d "${TMPDIR:-/tmp}/qvsfx-fixtures.XXXXXX")
trap 'rm -rf "$work"' EXIT

tree=$work/tree
mkdir -p "$tree/docs"
for i in $(seq 1 40); do echo "Line $i of the readme: the quick brown fox jumps over the lazy dog."; done > "$tree/readme.txt"
printf 'Guide\n=====\n\nInstall, then run.\n' > "$tree/docs/guide.txt"
: > "$tree/empty.txt"
python3 -c "import sys; sys.stdout.buffer.write(bytes((i * 37) % 256 for i in range(3000)))" > "$tree/data.bin"
find "$tree" -exec touch -d '2021-06-15 12:34:56' {} +

mkdir -p "$out"
rm -f "$out"/*.zip "$out"/*.jar "$out"/*.json
cd "$tree"
zip -q -X -r "$out/infozip.zip" readme.txt docs empty.txt data.bin
zip -q -X -r -0 "$out/infozip-stored.zip" readme.txt docs empty.txt data.bin
zip -q -X -r -P secret "$out/infozip-encrypted.zip" readme.txt docs/guide.txt
zip -q -r "$out/infozip-extra-fields.zip" readme.txt docs
echo "An archive comment" | zip -q -z "$out/infozip-extra-fields.zip"
7z a -tzip -bd -bso0 "$out/7z.zip" readme.txt docs empty.txt data.bin
7z a -tzip -mm=Deflate64 -bd -bso0 "$out/7z-deflate64.zip" readme.txt docs data.bin
python3 - "$out" <<'PY'
import os, sys, zipfile
out = sys.argv[1]
files = ["readme.txt", "docs/guide.txt", "empty.txt", "data.bin"]
with zipfile.ZipFile(os.path.join(out, "python.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    for f in files:
        z.write(f)
# Written to a stream that cannot seek: every member has a data descriptor.
class Stream:
    def __init__(self, f): self.f = f
    def write(self, b): return self.f.write(b)
    def flush(self): self.f.flush()
with open(os.path.join(out, "python-stream.zip"), "wb") as raw:
    with zipfile.ZipFile(Stream(raw), "w", zipfile.ZIP_DEFLATED) as z:
        for f in files:
            with open(f, "rb") as i, z.open(f, "w") as o:
                o.write(i.read())
# A name outside ASCII, stored as UTF-8 with flag bit 11.
with zipfile.ZipFile(os.path.join(out, "python-utf8.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr(zipfile.ZipInfo("caf\u00e9.txt", (2021, 6, 15, 12, 34, 56)), "accented name\n")
PY
jar --create --file "$out/jar.jar" --date 2021-06-15T12:34:56Z readme.txt docs data.bin
bsdtar --format zip -cf "$out/bsdtar.zip" readme.txt docs empty.txt data.bin
python3 "$here/scripts/make-names-fixture.py" "$out"
ls -l "$out"
