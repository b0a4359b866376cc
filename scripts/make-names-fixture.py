#!/usr/bin/env python3
"""Writes tests/archive/fixtures/names.zip, the archive of member names in many scripts
and encodings, and names.json beside it: each member's stored bytes, flags and host, and
the name and contents it must come out under. The records are written by hand, so that
each name is stored exactly as the case needs (Python's zipfile would choose the flag
itself). Made again by scripts/make-reader-fixtures.sh.

    make-names-fixture.py OUT_DIR
"""
import json
import os
import struct
import sys
import zlib

DOS_TIME, DOS_DATE = (12 << 11) | (34 << 5) | (56 // 2), ((2021 - 1980) << 9) | (6 << 5) | 15
UTF8 = 0x0800
MSDOS, UNIX = 0x0014, 0x031E


def unicode_path(stored, name, good=True):
    """Info-ZIP's Unicode path subfield (0x7075): version 1, the CRC-32 of the stored
    name (spoiled when not good), the UTF-8 name."""
    crc = zlib.crc32(stored) ^ (0 if good else 0x5A5A5A5A)
    data = b"\x01" + struct.pack("<I", crc) + name.encode()
    return struct.pack("<HH", 0x7075, len(data)) + data


# (why, stored bytes, flags, version made by, central extra, the name it comes out under)
CASES = [
    ("Japanese, bit 11", "日本.txt".encode(), UTF8, MSDOS, b"", "日本.txt"),
    ("Chinese, bit 11", "中国.txt".encode(), UTF8, MSDOS, b"", "中国.txt"),
    ("Greek, bit 11", "Ωμέγα.txt".encode(), UTF8, MSDOS, b"", "Ωμέγα.txt"),
    ("Cyrillic in a folder, bit 11", "папка/файл.txt".encode(), UTF8, MSDOS, b"", "папка/файл.txt"),
    ("an emoji, bit 11", "😀 smile.txt".encode(), UTF8, MSDOS, b"", "😀 smile.txt"),
    ("a combining accent, bit 11", "e\u0301cole.txt".encode(), UTF8, MSDOS, b"", "e\u0301cole.txt"),
    ("code page 437 box drawing, no bit 11", b"\xc9\xcd\xbb box \xb3.txt", 0, MSDOS, b"", "╔═╗ box │.txt"),
    ("Unix host, UTF-8 without bit 11", "naïve-unix.txt".encode(), 0, UNIX, b"", "naïve-unix.txt"),
    ("Unicode path subfield, good CRC", b"gr\x81n.txt", 0, MSDOS,
     unicode_path(b"gr\x81n.txt", "grün-ελληνικά.txt"), "grün-ελληνικά.txt"),
    ("Unicode path subfield, bad CRC: the 437 name", b"caf\x82.txt", 0, MSDOS,
     unicode_path(b"caf\x82.txt", "wrong.txt", good=False), "café.txt"),
    ("bit 11 on bytes that are not UTF-8: the 437 name", b"bad\xe9t\xe9.txt", UTF8, MSDOS, b"", "badΘtΘ.txt"),
]


def build():
    local, central = b"", b""
    expected = []
    for index, (why, stored, flags, made_by, extra, name) in enumerate(CASES):
        data = ("Member %d: %s\n" % (index + 1, why)).encode() * (index + 1)
        crc = zlib.crc32(data)
        offset = len(local)
        local += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, 0, DOS_TIME, DOS_DATE, crc, len(data),
                             len(data), len(stored), 0) + stored + data
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, made_by, 20, flags, 0, DOS_TIME, DOS_DATE, crc,
                               len(data), len(data), len(stored), len(extra), 0, 0, 0, 0x20, offset)
        central += stored + extra
        expected.append({"why": why, "name": name, "contents": data.decode()})
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(CASES), len(CASES), len(central), len(local), 0)
    return local + central + end, expected


def main():
    out = sys.argv[1]
    archive, expected = build()
    with open(os.path.join(out, "names.zip"), "wb") as f:
        f.write(archive)
    with open(os.path.join(out, "names.json"), "w", encoding="utf-8") as f:
        json.dump(expected, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
