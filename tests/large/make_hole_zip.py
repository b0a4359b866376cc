#!/usr/bin/env python3
"""Writes a plain ZIP archive (no Zip64) whose first member is SIZE stored zero bytes,
left as a hole in a sparse file, followed by a small member "after.txt": with SIZE just
under 4 GiB the second member's offset fits 32 bits until something is put in front.
usage: make_hole_zip.py OUT SIZE"""
import struct
import sys
import zlib

out, size = sys.argv[1], int(sys.argv[2])
assert size < 0xFFFFFFFF - 100, "the archive must stay without Zip64"
MIB = 1 << 20
zeros = bytes(MIB)
crc = 0
for _ in range(size // MIB):
    crc = zlib.crc32(zeros, crc)
crc = zlib.crc32(bytes(size % MIB), crc)
after = b"after the hole\n"
stamp = (45 << 25 | 1 << 21 | 1 << 16) | (12 << 11)  # 2025-01-01 12:00
members = [(b"hole.bin", size, crc, None), (b"after.txt", len(after), zlib.crc32(after), after)]
offsets = []
with open(out, "wb") as f:
    for name, length, member_crc, data in members:
        offsets.append(f.tell())
        f.write(struct.pack("<IHHHIIIIHH", 0x04034B50, 10, 0, 0, stamp, member_crc, length, length, len(name), 0))
        f.write(name)
        if data is None:
            f.seek(length, 1)
        else:
            f.write(data)
    directory_at = f.tell()
    for (name, length, member_crc, _), at in zip(members, offsets):
        f.write(struct.pack("<IHHHHIIIIHHHHHII", 0x02014B50, 20, 10, 0, 0, stamp, member_crc, length, length,
                            len(name), 0, 0, 0, 0, 0x20, at))
        f.write(name)
    directory_size = f.tell() - directory_at
    f.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 2, 2, directory_size, directory_at, 0))
