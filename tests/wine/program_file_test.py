#!/usr/bin/env python3
"""Checks of the built qvsfx.exe as a file: its size stays under the limit, it imports
only from system DLLs, and its resources are what the program and Windows expect.

    program_file_test.py QVSFX_EXE
"""
import struct
import sys
import unittest

from pe_reader import RT_GROUP_ICON, RT_MANIFEST, RT_STRING, PeFile

# The self-extractor's size limit, 100 KB: every byte of it is in each self-extractor a
# user downloads; Info-ZIP's Linux self-extractor stub is 85 KB.
SIZE_LIMIT = 100 * 1024
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comdlg32.dll", "advapi32.dll", "msvcrt.dll"}
LANGUAGE = 1033

EXE = sys.argv.pop(1) if len(sys.argv) > 1 else ""


class ProgramFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(EXE, "rb") as f:
            cls.data = f.read()
        cls.pe = PeFile(cls.data)
        cls.resources = cls.pe.resources()

    def resource(self, kind, number):
        return self.resources[(kind, number, LANGUAGE)]

    def test_size_under_the_limit(self):
        print("qvsfx.exe: %d bytes (limit %d)" % (len(self.data), SIZE_LIMIT))
        self.assertLessEqual(len(self.data), SIZE_LIMIT)

    def test_loads_anywhere_with_data_not_executable(self):
        # DYNAMICBASE and NX_COMPAT, and the base relocations that moving the image needs
        # (the size work must not trade them away); file alignment no finer than 512.
        characteristics = struct.unpack_from("<H", self.data, self.pe.optional + 70)[0]
        self.assertEqual(characteristics & 0x0140, 0x0140)
        reloc_rva, reloc_size = self.pe.directory(5)
        self.assertGreater(reloc_size, 0)
        self.assertIn(".reloc", [s["name"] for s in self.pe.sections])
        self.assertGreaterEqual(self.pe.file_alignment, 512)

    def test_imports_only_system_dlls(self):
        dlls = {name.lower() for name in self.pe.imported_dlls()}
        self.assertLessEqual(dlls, SYSTEM_DLLS)

    def test_every_resource_is_us_english(self):
        self.assertEqual({key[2] for key in self.resources}, {LANGUAGE})

    def test_manifest_runs_as_invoker_with_the_classic_controls(self):
        manifest = self.resource(RT_MANIFEST, 1).decode("utf-8")
        self.assertIn('level="asInvoker"', manifest)
        self.assertIn("supportedOS", manifest)
        # No dependency on version 6 of the common controls: the templates keep the
        # classic look.
        self.assertNotIn("Microsoft.Windows.Common-Controls", manifest)
        # Drawn at the display's resolution: sharp at 150%.
        self.assertIn("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true</dpiAware>",
                      manifest)
        self.assertIn(">system</dpiAwareness>", manifest)

    def test_empty_archive_template(self):
        self.assertEqual(self.resource("QV_STRING", 6), b"PK\x05\x06" + bytes(18))

    def test_icon_sizes(self):
        group = self.resource(RT_GROUP_ICON, 3)
        count = struct.unpack_from("<H", group, 4)[0]
        sizes = sorted(group[6 + 14 * i] for i in range(count))
        self.assertEqual(sizes, [16, 32, 48])

    def test_texts_in_code_page_1252(self):
        # String 530 to 545 live in block 34; string 501 in block 32. Each string is a
        # length and UTF-16 characters; the registered sign came through the code page.
        def strings(block):
            data, at, out = self.resource(RT_STRING, block), 0, []
            for _ in range(16):
                length = struct.unpack_from("<H", data, at)[0]
                out.append(data[at + 2:at + 2 + 2 * length].decode("utf-16-le"))
                at += 2 + 2 * length
            return out

        self.assertEqual(strings(32)[501 % 16], "File '%s' already exists.\n\nWould you like to replace the "
                                                "existing file\n\nsize %s bytes modified on %s %s")
        self.assertEqual(strings(26)[415 % 16], "Attempt was made to load a real-mode application (developed "
                                                "for an earlier version of Windows). ")
        about = self.resource(5, 100)
        self.assertIn("About QVSFX\u00ae".encode("utf-16-le"), about)


if __name__ == "__main__":
    unittest.main(verbosity=2)
