#!/usr/bin/env python3
"""Writes a ZIP archive with one deflated member of SIZE zero bytes, in Zip64 form
(local and central Zip64 extra fields, Zip64 end record and locator), in a few seconds
and a few MB: the deflate stream is one compressed MiB of zeros, fully flushed, repeated.
usage: make_zeros_zip.py OUT SIZE [NAME] -- prints the member's CRC-32 in hex."""
import struct
import sys
import zlib

out, size = sys.argv[1], int(sys.argv[2])
name = (sys.argv[3] if len(sys.argv) > 3 else "zeros.bin").encode()
MIB = 1 << 20
assert size % MIB == 0, "SIZE must be a whole number of MiB"
chunk = bytes(MIB)
c = zlib.compressobj(6, zlib.DEFLATED, -15)
# After a full flush the compressor starts afresh, so every MiB deflates the same way.
block = c.compress(chunk) + c.flush(zlib.Z_FULL_FLUSH)
again = c.compress(chunk) + c.flush(zlib.Z_FULL_FLUSH)
assert block == again
final = c.flush(zlib.Z_FINISH)
count = size // MIB
crc = 0
for _ in range(count):
    crc = zlib.crc32(chunk, crc)
packed = len(block) * count + len(final)
stamp = (45 << 25 | 1 << 21 | 1 << 16) | (12 << 11)  # 2025-01-01 12:00
ones = 0xFFFFFFFF
with open(out, "wb") as f:
    local_extra = struct.pack("<HHQQ", 1, 16, size, packed)
    f.write(struct.pack("<IHHHIIIIHH", 0x04034B50, 45, 0, 8, stamp, crc, ones, ones, len(name), len(local_extra)))
    f.write(name + local_extra)
    for _ in range(count):
        f.write(block)
    f.write(final)
    directory_at = f.tell()
    central_extra = struct.pack("<HHQQ", 1, 16, size, packed)
    f.write(struct.pack("<IHHHHIIIIHHHHHII", 0x02014B50, 45, 45, 0, 8, stamp, crc, ones, ones, len(name),
                        len(central_extra), 0, 0, 0, 0x20, 0))
    f.write(name + central_extra)
    directory_size = f.tell() - directory_at
    z64_at = f.tell()
    f.write(struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, 1, 1, directory_size, directory_at))
    f.write(struct.pack("<IIQI", 0x07064B50, 0, z64_at, 1))
    f.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, directory_size, directory_at, 0))
print("%08x" % crc)
