#!/usr/bin/env python3
"""The publisher's resources under Wine: a self-extractor made by the Windows qvsfx-make
with --icon, --version-info, --product-version, --file-version, --elevate and --manifest
is read back with the tests' own PE reader (pe_reader.py), run through its dialog before
and after Authenticode signing with osslsigncode, and rebuilt byte for byte.

    resource_cases.py [CASE...]     run the named cases, all without names
    resource_cases.py --list        the case names (one ctest test each)
"""
import os
import shutil
import struct
import subprocess
import sys
import zlib

import pe_reader
import uitest
from pe_reader import RT_GROUP_ICON, RT_ICON, RT_MANIFEST, RT_VERSION
from uitest import SelfExtractorTest, winpath

DESTINATION, EXTRACT, ABOUT = 1007, 1, 1000
LANGUAGE = 1033
SAMPLE = {"readme.txt": b"Read me first.\r\n" * 40, "docs/guide.txt": bytes(range(256)) * 3}
# Through the command line in code page 1252, into the version resource as UTF-16.
COPYRIGHT = "\u00a9 2024 Acme Ltd."


def bitmap(size, bits):
    """An icon image as a bitmap: header, palette, colour rows, mask rows."""
    palette = bytes((i * 37) % 256 for i in range(4 << bits)) if bits <= 8 else b""
    row, mask_row = (size * bits + 31) // 32 * 4, (size + 31) // 32 * 4
    pixels = bytes((x * 7 + y) % 256 for y in range(size) for x in range(row))
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bits, 0, len(pixels), 0, 0, 0, 0)
    return header + palette + pixels + bytes(mask_row * size)


def png(size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    rows = b"".join(b"\0" + bytes((x * 3 + y) % 256 for x in range(4 * size)) for y in range(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def make_ico(path):
    """16 pixels in 32 bits, 32 in 8, 48 in 4 (bitmaps) and 256 in a PNG; the PNG's
    entry leaves planes and bits 0, as many tools write it."""
    images = [(16, 1, 32, bitmap(16, 32)), (32, 1, 8, bitmap(32, 8)), (48, 1, 4, bitmap(48, 4)), (256, 0, 0, png(256))]
    head = struct.pack("<HHH", 0, 1, len(images))
    offset, body = 6 + 16 * len(images), b""
    for size, planes, bits, data in images:
        colours = 16 if bits == 4 else 0
        head += struct.pack("<BBBBHHII", size % 256, size % 256, colours, 0, planes, bits, len(data), offset + len(body))
        body += data
    with open(path, "wb") as f:
        f.write(head + body)
    return path


class PublisherResources(SelfExtractorTest):
    def publisher_options(self, ico):
        return ["--icon", winpath(ico), "--version-info", "ProductName=Hello Tool",
                "--version-info", "CompanyName=Acme", "--version-info", "LegalCopyright=" + COPYRIGHT,
                "--version-info", "FileDescription=Hello Tool Setup", "--product-version", "1.2.3.4",
                "--file-version", "5.6.7.8", "--elevate", "--recreate-dirs"]

    def check_extracts(self, sfx, source, name):
        # The About box draws the program's icon: its picture is left in the logs.
        target = self.path(name)
        os.makedirs(target)
        t = self.drive(sfx, ["window main", "click %d" % ABOUT, "window about", "shot about-" + name, "click 1",
                             "gone about", "window main", "set %d %s" % (DESTINATION, winpath(target)),
                             "click %d" % EXTRACT, "exit"])
        self.assertEqual(t.exit_status(), 0)
        self.assertTreesEqual(source, target)

    def test_icon_version_elevation_and_signing(self):
        ico = make_ico(self.path("app.ico"))
        source = self.tree("sample", SAMPLE)
        sfx = self.make_sfx(source, options=self.publisher_options(ico))
        with open(sfx, "rb") as f:
            pe = pe_reader.PeFile(f.read())
        self.assertEqual(pe.layout_problems(), [])
        self.assertEqual(pe.checksum, pe.computed_checksum())
        resources = pe.resources()

        # The group lists every image of the .ico with its entry; the icons are its images.
        group = pe_reader.icon_group(resources[(RT_GROUP_ICON, 3, LANGUAGE)])
        with open(ico, "rb") as f:
            images = pe_reader.ico_images(f.read())
        self.assertEqual(len(group), len(images))
        for (entry, data), (w, h, colours, planes, bits, size, number) in zip(images, group):
            self.assertEqual((w, h, colours, size), entry[:3] + entry[5:])
            self.assertEqual((planes, bits), (1, 32) if entry[4] == 0 else entry[3:5])
            self.assertEqual(resources[(RT_ICON, number, LANGUAGE)], data)
        stale = [k for k in resources if k[0] == RT_ICON and k[1] not in [g[6] for g in group]]
        self.assertEqual(stale, [], "icon images of the stub's own icon are left")

        file_version, product_version, strings = pe_reader.version_info(resources[(RT_VERSION, 1, LANGUAGE)])
        self.assertEqual((file_version, product_version), ((5, 6, 7, 8), (1, 2, 3, 4)))
        self.assertEqual(strings, {"#table": "040904B0", "#translation": (0x0409, 0x04B0),
                                   "ProductName": "Hello Tool", "CompanyName": "Acme", "LegalCopyright": COPYRIGHT,
                                   "FileDescription": "Hello Tool Setup", "ProductVersion": "1.2.3.4",
                                   "FileVersion": "5.6.7.8"})
        manifest = resources[(RT_MANIFEST, 1, LANGUAGE)].decode("utf-8")
        self.assertIn('level="requireAdministrator"', manifest)
        self.assertIn("supportedOS", manifest)
        self.check_extracts(sfx, source, "out")

        # Signed afterwards: the signature verifies, the file still extracts and says so.
        for tool in ("openssl", "osslsigncode"):
            if shutil.which(tool) is None:
                self.skipTest(tool + " is not installed")
        key, cert, signed = self.path("key.pem"), self.path("cert.pem"), self.path("signed.exe")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "2", "-subj", "/CN=QVSFX test publisher"], check=True, capture_output=True)
        subprocess.run(["osslsigncode", "sign", "-certs", cert, "-key", key, "-n", "Hello Tool", "-in", sfx,
                        "-out", signed], check=True, capture_output=True)
        verify = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, "-in", signed], capture_output=True,
                                text=True)
        self.assertEqual(verify.returncode, 0, verify.stdout + verify.stderr)
        self.assertIn("Signature verification: ok", verify.stdout)
        self.check_extracts(signed, source, "out-signed")
        info = uitest.wine([uitest.MAKE, "--info", winpath(signed)])
        text = info.stdout.decode("cp1252")
        self.assertEqual(info.returncode, 0, info.stderr)
        self.assertIn("Stub: Windows self-extractor", text)
        self.assertIn("Signed: yes", text)
        self.assertIn("Members: 3", text)
        self.assertIn("Execution level: requireAdministrator", text)

    def test_same_folder_gives_the_same_bytes(self):
        # The copy has other folder times (and so do its files' folders); the members'
        # own times are the same.
        ico = make_ico(self.path("app.ico"))
        first = self.tree("first", SAMPLE)
        copy = self.tree("copy", SAMPLE)
        for folder in (copy, os.path.join(copy, "docs")):
            os.utime(folder, (uitest.TREE_TIME + 86400 * 30, uitest.TREE_TIME + 86400 * 30))
        options = self.publisher_options(ico)
        a = self.make_sfx(first, name="a.exe", options=options)
        b = self.make_sfx(copy, name="b.exe", options=options)
        with open(a, "rb") as fa, open(b, "rb") as fb:
            self.assertEqual(fa.read(), fb.read())

    def test_manifest_replaced_whole(self):
        manifest = (b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                    b'<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">\n'
                    b'  <dependency/>\n</assembly>\n')
        given = self.path("app.manifest")
        with open(given, "wb") as f:
            f.write(manifest)
        source = self.tree("sample", SAMPLE)
        sfx = self.make_sfx(source, options=["--manifest", winpath(given)])
        with open(sfx, "rb") as f:
            pe = pe_reader.PeFile(f.read())
        self.assertEqual(pe.resources()[(RT_MANIFEST, 1, LANGUAGE)], manifest)
        self.assertEqual(pe.checksum, pe.computed_checksum())
        # --elevate needs a level to raise: this manifest has none.
        status, errors = uitest.make_sfx(source, self.path("no.exe"), ["--manifest", winpath(given), "--elevate"])
        self.assertEqual(status, 1)
        self.assertIn("no requestedExecutionLevel", errors)
        self.assertFalse(os.path.exists(self.path("no.exe")))


if __name__ == "__main__":
    sys.exit(uitest.main(sys.modules[__name__]))
