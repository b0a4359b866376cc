// The file layer as the engine relies on it, natively and against the real Win32
// functions under Wine: stream positions, lookups, times, names and code pages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "extract/archive_session.h"
#include "archive/file_stream.h"
#include "archive/resource_block.h"
#include "common/name_text.h"
#include "platform/fs.h"
#include "platform/volumes.h"
#include "test_support.h"

namespace {

TEST(FileStreamTest, PositionsReadsAndSeeks) {
    test::TempDir dir;
    test::write_file(dir.file("f.bin"), "0123456789");
    test::install_message_recorder();
    FileStream s(dir.file("f.bin").c_str(), fs::kGenericRead, fs::kShareRead, fs::kOpenExisting, fs::kAttrNormal);
    ASSERT_TRUE(s.is_open());
    EXPECT_EQ(s.info().size, 10u);
    EXPECT_EQ(s.seek(0, fs::kSeekEnd), 10u);
    EXPECT_EQ(s.seek(4, fs::kSeekBegin), 4u);
    EXPECT_EQ(s.seek(0, fs::kSeekCurrent), 4u);
    char buf[16];
    uint32_t got = 0;
    EXPECT_EQ(s.read(buf, 16, &got), 0);  // at the end of the file: fewer bytes, no failure
    EXPECT_EQ(got, 6u);
    EXPECT_EQ(s.position(), 10u);
    EXPECT_EQ(s.read(buf, 16, &got), 0);
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(test::recorded_messages().empty());
    // A refused move leaves the position where it was.
    EXPECT_EQ(s.seek(-100, fs::kSeekCurrent), 10u);
    s.close();
    EXPECT_FALSE(s.is_open());
}

TEST(FileStreamTest, FailedOpenAndWrites) {
    test::TempDir dir;
    FileStream missing(dir.file("nothing-here").c_str(), fs::kGenericRead, fs::kShareRead, fs::kOpenExisting,
                       fs::kAttrNormal);
    EXPECT_FALSE(missing.is_open());
    {
        FileStream w(dir.file("w.txt").c_str(), fs::kGenericWrite, 0, fs::kCreateAlways, fs::kAttrNormal);
        uint32_t done = 0;
        EXPECT_EQ(w.write("abc", 3, &done), 0);
        EXPECT_EQ(done, 3u);
        EXPECT_EQ(w.position(), 3u);
    }
    EXPECT_EQ(test::read_file(dir.file("w.txt")), "abc");
}

// Creating for writing, as the output writer does: a new file, one that exists, one
// that is read-only, a directory in the way; and the read-only attribute set and cleared.
TEST(FileSystemTest, CreateAlwaysReplacesOrRefuses) {
    test::TempDir dir;
    const std::string fresh = dir.file("fresh.txt"), old = dir.file("old.txt"), locked = dir.file("locked.txt"),
                      folder = dir.file("folder");
    test::write_file(old, "a longer old content");
    test::write_file(locked, "keep");
    ASSERT_EQ(fs::fs_set_attributes(locked.c_str(), fs::kAttrReadOnly), 0);
    ASSERT_EQ(fs::fs_make_dir(folder.c_str()), 0);
    struct Case {
        const std::string& path;
        bool opens;
        const char* content_after;
    } cases[] = {{fresh, true, "new"}, {old, true, "new"}, {locked, false, "keep"}, {folder, false, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        {
            FileStream w(c.path.c_str(), fs::kGenericWrite, 0, fs::kCreateAlways, fs::kAttrNormal, 0, false);
            EXPECT_EQ(w.is_open() != 0, c.opens);
            uint32_t done = 0;
            if (w.is_open()) {
                EXPECT_EQ(w.write("new", 3, &done), 0);
            }
        }
        if (c.content_after) {
            EXPECT_EQ(test::read_file(c.path), c.content_after);
        }
    }
    // Created read-only: the next open for writing is refused until the attribute goes.
    const std::string made_locked = dir.file("made-locked.txt");
    fs::Handle h = fs::fs_open(made_locked.c_str(), fs::kGenericWrite, 0, fs::kCreateAlways, fs::kAttrReadOnly);
    ASSERT_NE(h, fs::kInvalidHandle);
    fs::fs_close(h);
    EXPECT_EQ(fs::fs_open(made_locked.c_str(), fs::kGenericWrite, 0, fs::kCreateAlways, fs::kAttrNormal),
              fs::kInvalidHandle);
    EXPECT_EQ(fs::fs_set_attributes(made_locked.c_str(), fs::kAttrNormal), 0);
    EXPECT_EQ(fs::fs_set_attributes(made_locked.c_str(), fs::kAttrNormal), 0);  // already so
    h = fs::fs_open(made_locked.c_str(), fs::kGenericWrite, 0, fs::kCreateAlways, fs::kAttrNormal);
    EXPECT_NE(h, fs::kInvalidHandle);
    if (h != fs::kInvalidHandle) fs::fs_close(h);
    fs::fs_set_attributes(locked.c_str(), fs::kAttrNormal);
}

TEST(FileSystemTest, LookupsTimesAndDirectories) {
    test::TempDir dir;
    std::string sub = dir.file("Sub");
    EXPECT_EQ(fs::fs_make_dir(sub.c_str()), 0);
    EXPECT_EQ(fs::fs_make_dir(sub.c_str()), 1);  // exists already
    test::write_file(sub + "/Data.TXT", "x");
    fs::FileInfo info;
    // Lookups are without regard to case, as on Windows.
    fs::Handle h = fs::fs_find_first((sub + "/data.txt").c_str(), &info);
    ASSERT_NE(h, fs::kInvalidHandle);
    EXPECT_STREQ(info.name, "Data.TXT");
    fs::fs_find_close(h);
    h = fs::fs_find_first((sub + "/*.*").c_str(), &info);
    ASSERT_NE(h, fs::kInvalidHandle);
    fs::fs_find_close(h);
    h = fs::fs_find_first(sub.c_str(), &info);
    ASSERT_NE(h, fs::kInvalidHandle);
    EXPECT_TRUE(info.attributes & fs::kAttrDirectory);
    fs::fs_find_close(h);
    // One file, by the name that opens it: under any spelling only where names ignore
    // case, and then with its own.
    ASSERT_TRUE(fs::fs_find_file((sub + "/Data.TXT").c_str(), &info));
    EXPECT_STREQ(info.name, "Data.TXT");
    const bool other_spelling = fs::fs_find_file((sub + "/data.txt").c_str(), &info);
#ifdef _WIN32
    EXPECT_TRUE(other_spelling);
    EXPECT_STREQ(info.name, "Data.TXT");
#else
    EXPECT_FALSE(other_spelling);
#endif
    EXPECT_FALSE(fs::fs_find_file((sub + "/missing.txt").c_str(), &info));
#ifndef _WIN32
    // A link to nothing and a loop of links are names the folder holds, as the search
    // lists them: found as the links themselves, not as missing files.
    ASSERT_EQ(::symlink("nowhere", (sub + "/gone.txt").c_str()), 0);
    ASSERT_EQ(::symlink("loop.txt", (sub + "/loop.txt").c_str()), 0);
    for (const char* leaf : {"gone.txt", "loop.txt"}) {
        ASSERT_TRUE(fs::fs_find_file((sub + "/" + leaf).c_str(), &info)) << leaf;
        EXPECT_STREQ(info.name, leaf);
        EXPECT_FALSE(info.attributes & fs::kAttrDirectory) << leaf;
    }
#endif
    ASSERT_TRUE(fs::fs_find_file(sub.c_str(), &info));
    EXPECT_TRUE(info.attributes & fs::kAttrDirectory);

    uint32_t stamp = (uint32_t{(2004 - 1980) << 9 | 7 << 5 | 9} << 16) | (13 << 11 | 14 << 5 | 20 / 2);
    fs::Handle f = fs::fs_open((sub + "/Data.TXT").c_str(), fs::kGenericWrite, 0, fs::kOpenExisting, fs::kAttrNormal);
    ASSERT_NE(f, fs::kInvalidHandle);
    EXPECT_EQ(fs::fs_set_time(f, stamp), 0);
    fs::fs_close(f);
    h = fs::fs_find_first((sub + "/Data.TXT").c_str(), &info);
    ASSERT_NE(h, fs::kInvalidHandle);
    EXPECT_EQ(info.modified, stamp);
    fs::fs_find_close(h);
}

// The move that a worker makes of a file it replaces: to a name no file had, without
// replacing one that another run (or thread) holds.
TEST(FileSystemTest, MoveToTemporaryNameNeverReplaces) {
    test::TempDir dir;
    auto temp_name = [&](uint32_t n) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "~qv%X.TMP", n);
        return dir.file(hex);
    };
    const std::string folder = dir.path() + "/";
    char moved[fs::kPathMax];
    test::write_file(dir.file("a.txt"), "a");
    const uint32_t first = fs::fs_move_to_temp_name(dir.file("a.txt").c_str(), folder.c_str(), "~qv", moved);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(std::string(moved), temp_name(first));
    EXPECT_EQ(test::read_file(moved), "a");
    EXPECT_FALSE(test::file_exists(dir.file("a.txt")));
    // The next two numbers are taken: the move passes them by.
    const uint32_t next = first % 0xFFFF + 1, after = next % 0xFFFF + 1;
    test::write_file(temp_name(next), "keep 1");
    test::write_file(temp_name(after), "keep 2");
    test::write_file(dir.file("b.txt"), "b");
    const uint32_t second = fs::fs_move_to_temp_name(dir.file("b.txt").c_str(), folder.c_str(), "~qv", moved);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, next);
    EXPECT_NE(second, after);
    EXPECT_EQ(test::read_file(moved), "b");
    EXPECT_EQ(test::read_file(temp_name(next)), "keep 1");
    EXPECT_EQ(test::read_file(temp_name(after)), "keep 2");
    // Nothing to move: no name is made.
    EXPECT_EQ(fs::fs_move_to_temp_name(dir.file("missing.txt").c_str(), folder.c_str(), "~qv", moved), 0u);
}

TEST(FileSystemTest, FullPathAndCurrentDirectory) {
    test::TempDir dir(true);
    char full[fs::kPathMax];
    char* leaf = fs::fs_full_path(full, "a/../b.txt");
    ASSERT_NE(leaf, nullptr);
    EXPECT_STREQ(leaf, "b.txt");
    char cwd[fs::kPathMax];
    ASSERT_EQ(fs::fs_get_cwd(cwd), 0);
    EXPECT_EQ(std::string(full).substr(0, std::string(cwd).size()), cwd);
    EXPECT_EQ(fs::fs_set_cwd("no-such-directory"), 1);
}

// A current folder whose name takes more than a path buffer in UTF-8 (four levels of 30
// Chinese characters: 90 bytes each, a few dozen UTF-16 units) is refused, not cut.
TEST(FileSystemTest, CurrentDirectoryTooLongForAPathBuffer) {
    test::TempDir dir(true);
    char start[fs::kPathMax];
    ASSERT_EQ(fs::fs_get_cwd(start), 0);
    std::string level;
    for (int i = 0; i < 30; ++i) level += "\u65e5";
    for (int depth = 0; depth < 4; ++depth) {
        ASSERT_EQ(fs::fs_make_dir(level.c_str()), 0);
        ASSERT_EQ(fs::fs_set_cwd(level.c_str()), 0);
    }
    char cwd[fs::kPathMax];
    EXPECT_EQ(fs::fs_get_cwd(cwd), 1) << cwd;
    ASSERT_EQ(fs::fs_set_cwd(start), 0);
}

TEST(NameText, Cp437BecomesUtf8AndUtf8IsChecked) {
    const uint8_t oem[] = {0x84, 0x82, 0x80, 0x9C, 0xC4, 0xB3, 0xDA, 0xE0, 0xFF, 'a'};
    char out[3 * sizeof oem];
    size_t n = cp437_to_utf8(out, oem, sizeof oem);
    EXPECT_EQ(std::string(out, n), "\u00e4\u00e9\u00c7\u00a3\u2500\u2502\u250c\u03b1\u00a0a");
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {{"\xC3\xA9\xE6\x97\xA5", true}, {"\xF0\x9F\x98\x80", true}, {"\xC3", false},
                 {"\xC0\xAF", false},         {"\xED\xA0\x80", false},       {"\xFF!", false}};
    for (const Case& c : cases)
        EXPECT_EQ(utf8_valid(reinterpret_cast<const uint8_t*>(c.text), std::strlen(c.text)), c.valid) << c.text;
    EXPECT_EQ(utf8_cut("a\xE6\x97\xA5", 4, 3), 1u);
}

#ifndef _WIN32
TEST(NameText, Utf8NamesReachTheDiskAsTheyAre) {
    test::TempDir dir;
    test::write_file(dir.file("\u65e5\u672c.txt"), "x");
    fs::FileInfo info;
    fs::Handle h = fs::fs_find_first(dir.file("\u65e5\u672c.txt").c_str(), &info);
    ASSERT_NE(h, fs::kInvalidHandle);
    EXPECT_STREQ(info.name, "\u65e5\u672c.txt");
    fs::fs_find_close(h);
}

// Names here may hold "*" and "?", which a lookup takes as a pattern: a file of the
// pattern's own name is found first, then every other match, each once.
TEST(FileSystemTest, LookupOfANameHoldingWildcardsFindsThatFileFirst) {
    test::TempDir dir;
    for (const char* name : {"whatA.zip", "what?.zip", "whatZ.zip", "*"}) test::write_file(dir.file(name), name);
    struct Case {
        const char* pattern;
        std::vector<std::string> first_then_rest;
    } cases[] = {
        {"what?.zip", {"what?.zip", "whatA.zip", "whatZ.zip"}},
        {"*", {"*", ".", "..", "whatA.zip", "what?.zip", "whatZ.zip"}},  // the folder's own entries too, as on Windows
        {"what*.zip", {"", "whatA.zip", "what?.zip", "whatZ.zip"}},  // no file of that name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        fs::FileInfo info;
        fs::Handle h = fs::fs_find_first(dir.file(c.pattern).c_str(), &info);
        ASSERT_NE(h, fs::kInvalidHandle);
        std::vector<std::string> found{info.name};
        while (fs::fs_find_next(h, &info) == 0) found.emplace_back(info.name);
        fs::fs_find_close(h);
        std::vector<std::string> rest(c.first_then_rest.begin() + 1, c.first_then_rest.end());
        if (c.first_then_rest[0].empty()) {
            EXPECT_THAT(found, ::testing::UnorderedElementsAreArray(rest));
        } else {
            EXPECT_EQ(found[0], c.first_then_rest[0]);
            EXPECT_THAT(std::vector<std::string>(found.begin() + 1, found.end()),
                        ::testing::UnorderedElementsAreArray(rest));
        }
    }
}

struct RemovableDrives : fs::VolumeProvider {
    uint32_t drive_type(const char*) override { return fs::kDriveRemovable; }
    int volume_label(const char*, char* label, uint32_t capacity) override {
        std::snprintf(label, capacity, "%s", "PKBACK# 002");
        return 0;
    }
    int set_volume_label(const char*, const char*) override { return 0; }
};

TEST(Volumes, ProviderSimulatesRemovableDisks) {
    EXPECT_EQ(drive_type_of("C:/x"), fs::kDriveFixed);
    RemovableDrives drives;
    fs::fs_set_volume_provider(&drives);
    EXPECT_EQ(drive_type_of("A:/setup.exe"), fs::kDriveRemovable);
    char label[32];
    EXPECT_EQ(fs::fs_volume_label("A:\\", label, sizeof label), 0);
    fs::fs_set_volume_provider(nullptr);
    EXPECT_EQ(drive_type_of("A:/setup.exe"), fs::kDriveFixed);
}
#endif

TEST(Resources, MissingResourceLeavesEverythingEmpty) {
    ResourceBlock block(6, "NO_SUCH_TYPE");
    EXPECT_EQ(block.found(), 0);
    EXPECT_EQ(block.size(), 0u);
    EXPECT_EQ(block.loaded(), 0);
    EXPECT_EQ(block.data(), nullptr);
}

}  // namespace
