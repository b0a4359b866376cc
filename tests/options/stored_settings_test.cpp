// The stored archiver settings: read from the current user's registry on Windows (the
// test writes them there itself), never found elsewhere.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstring>

#include "options/option_settings.h"

namespace {

// Checks that load_stored_settings lays stored values over a record that already holds its
// defaults, returning 0 when the key was read and 2 when there is none. The Windows tests prepare
// the key under the current user themselves and leave it deleted, so they must not run at the same
// time as each other or as a program that uses that key.
TEST(StoredSettings, WithoutAKeyTheDefaultsStay) {
#ifdef _WIN32
    // The result is ignored because the key may not exist, which is the state wanted here.
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\QVworks\\QVarc");
#endif
    OptionSettings s;
    int32_t status = s.load_stored_settings();
    EXPECT_EQ(status, 2);  // the key was not found
    EXPECT_EQ(s.Path, 1);
    EXPECT_EQ(s.Mask, 0xFFFFFFFFu);
    EXPECT_EQ(s.SortExtract, 0);
    EXPECT_EQ(s.include_values, nullptr);
}

#ifdef _WIN32
TEST(StoredSettings, ValuesOverlayTheDefaultsByteForByte) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\QVworks\\QVarc", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    auto dword = [&](const char* name, DWORD v) {
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    };
    dword("SortExtract", 10);
    dword("Overwrite", 2);
    dword("Mask", 0);
    const BYTE one_byte = 1;
    RegSetValueExA(key, "Recurse", 0, REG_BINARY, &one_byte, 1);  // replaces only the low byte
    const char too_long[] = "12345678";
    RegSetValueExA(key, "Volume", 0, REG_BINARY, reinterpret_cast<const BYTE*>(too_long), 8);
    RegSetValueExA(key, "OptionChar", 0, REG_SZ, reinterpret_cast<const BYTE*>("+"), 2);
    // The literal's own terminator supplies the second zero byte that ends the list, making 13
    // bytes with sizeof.
    const char excludes[] = "*.txt\0*.doc\0";
    RegSetValueExA(key, "ExcludeFile", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(excludes), sizeof excludes);
    RegSetValueExA(key, "IncludeFile", 0, REG_BINARY, reinterpret_cast<const BYTE*>("a*"), 2);  // no terminator
    RegCloseKey(key);

    OptionSettings s;
    // Every byte is preset so the one-byte value shows its reach: only the low 00 becomes 01.
    s.Recurse = 0x01010100;
    EXPECT_EQ(s.load_stored_settings(), 0);
    EXPECT_EQ(s.SortExtract, 10);
    EXPECT_EQ(s.Overwrite, 2);
    EXPECT_EQ(s.Mask, 0u);
    EXPECT_EQ(s.Recurse, 0x01010101);
    EXPECT_EQ(s.Volume, 0);  // longer than 4 bytes: left alone
    EXPECT_EQ(s.option_char, '+');
    ASSERT_NE(s.exclude_values, nullptr);
    EXPECT_STREQ(s.exclude_values.get(), "*.txt");
    // Five characters and a terminator put the second string at offset 6 and the end of the list
    // at 12.
    EXPECT_STREQ(s.exclude_values.get() + 6, "*.doc");
    EXPECT_STREQ(s.exclude_values.get() + 12, "");
    ASSERT_NE(s.include_values, nullptr);
    EXPECT_STREQ(s.include_values.get(), "a*");
    // The stored two bytes had no terminator, so the loader has to add both: offset 2 ends the
    // string and offset 3 ends the list.
    EXPECT_STREQ(s.include_values.get() + 3, "");
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\QVworks\\QVarc");
}
#endif

}  // namespace
