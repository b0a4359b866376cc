// Extraction runs end to end on hand-made archives: the event sequences, selection,
// directories, the overwrite answers, the name checks and every per-member warning.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/report.h"
#include "extract/device_names.h"
#include "extract/extract_run.h"
#include "extract_harness.h"
#include "platform/volumes.h"

namespace {

using ::testing::ElementsAre;
using test::ZipBuilder;

class ExtractRunTest : public ::testing::Test {
protected:
    std::string archive(const ZipBuilder& zip) {
        test::write_file(dir.file("a.zip"), zip.build());
        return dir.file("a.zip");
    }
    std::string out(const std::string& name) { return test::read_file(dir.file("out/" + name)); }
    bool out_exists(const std::string& name) { return test::file_exists(dir.file("out/" + name)); }
    test::TempDir dir{true};
};

TEST_F(ExtractRunTest, EventSequencesForTestAndExtract) {
    ZipBuilder zip;
    zip.add("a.txt", "alpha");
    zip.add("marked.txt", "beta").internal_attributes = 2;
    zip.add("docs/", "");
    std::string a = archive(zip);
    auto t = test::run_engine(a, {"-test"});
    // The marked member is followed by the authenticity event; the check at the end
    // then reports the marks it cannot vouch for.
    EXPECT_THAT(t.trace(), ElementsAre("testing", "file:a.txt", "tested", "testing", "file:marked.txt", "tested",
                                       "authentic", "warning:Authenticity Verification Failed! "));
    EXPECT_EQ(t.good_count, 2);
    EXPECT_FALSE(test::file_exists(dir.file("a.txt")));

    auto e = test::run_engine(a, {"-directories"}, nullptr, "out");
    EXPECT_THAT(e.trace(), ElementsAre("method: Extracting", "file:out/a.txt", "extracted", "method: Extracting",
                                       "file:out/marked.txt", "extracted", "authentic", "method: Extracting",
                                       "file:out/docs/", "warning:Authenticity Verification Failed! "));
    EXPECT_EQ(e.good_count, 3);  // the directory member counts under EXTRACT
    EXPECT_EQ(out("a.txt"), "alpha");
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("out/docs")));
}

TEST_F(ExtractRunTest, EmptyArchiveRunsNothing) {
    auto r = test::run_engine(archive(ZipBuilder()), {"-test"});
    EXPECT_EQ(r.good_count, 0);
    EXPECT_TRUE(r.events.empty());
}

TEST_F(ExtractRunTest, TimesAndAttributesAreRestored) {
    ZipBuilder zip;
    auto& m = zip.add("old.txt", "x");
    m.dos_stamp = (uint32_t{(2001 - 1980) << 9 | 2 << 5 | 3} << 16) | (4 << 11 | 5 << 5 | 6 / 2);
    auto r = test::run_engine(archive(zip), {}, nullptr, "out");
    ASSERT_EQ(r.good_count, 1);
    fs::FileInfo info;
    fs::Handle h = fs::fs_find_first(dir.file("out/old.txt").c_str(), &info);
    ASSERT_NE(h, fs::kInvalidHandle);
    fs::fs_find_close(h);
    EXPECT_EQ(info.modified, m.dos_stamp);
}

TEST_F(ExtractRunTest, DirectoriesOptionDecidesPaths) {
    ZipBuilder zip;
    zip.add("docs/", "");
    zip.add("docs/sub/a.txt", "deep");
    std::string a = archive(zip);
    // Without DIRECTORIES the directory member is not selected and the file lands flat.
    auto flat = test::run_engine(a, {}, nullptr, "out");
    EXPECT_THAT(flat.trace(), ElementsAre("method: Extracting", "file:out/a.txt", "extracted"));
    EXPECT_EQ(out("a.txt"), "deep");
    auto tree = test::run_engine(a, {"-directories"}, nullptr, "out");
    EXPECT_EQ(out("docs/sub/a.txt"), "deep");
    EXPECT_EQ(tree.good_count, 2);
    // An existing directory member is nothing to do: silent and not counted.
    auto again = test::run_engine(a, {"-directories", "-overwrite"}, nullptr, "out");
    EXPECT_EQ(again.good_count, 1);
}

// A member whose MS-DOS attributes mark a directory is a directory member without a
// trailing "/" too: with DIRECTORIES it is made, also at the top of the current
// directory (a self-extractor's destination); without, it is not selected.
TEST_F(ExtractRunTest, AttributeDirectoriesAreDirectoryMembers) {
    ZipBuilder zip;
    zip.add("top", "").external_attributes = 0x10;
    zip.add("a/sub", "").external_attributes = 0x10;
    zip.add("f.txt", "file");
    std::string a = archive(zip);
    struct Case {
        std::string destination;
        bool directories;
    };
    for (const Case& c : {Case{"", true}, Case{"out", true}, Case{"", false}, Case{"out", false}}) {
        for (const char* made : {"out", "top", "a", "sub", "f.txt"}) std::filesystem::remove_all(dir.file(made));
        std::vector<std::string> options;
        if (c.directories) options.push_back("-directories");
        auto r = test::run_engine(a, options, nullptr, c.destination);
        std::string at = c.destination.empty() ? "" : c.destination + "/";
        std::string where = "destination '" + c.destination + "', directories " + std::to_string(c.directories);
        EXPECT_THAT(r.warnings(), ElementsAre()) << where;
        if (c.directories) {
            EXPECT_THAT(r.trace(), ElementsAre("method: Extracting", "file:" + at + "top", "method: Extracting",
                                               "file:" + at + "a/sub", "method: Extracting", "file:" + at + "f.txt",
                                               "extracted"))
                << where;
            EXPECT_EQ(r.good_count, 3) << where;
            EXPECT_TRUE(std::filesystem::is_directory(dir.file(at + "top"))) << where;
            EXPECT_TRUE(std::filesystem::is_directory(dir.file(at + "a/sub"))) << where;
        } else {
            EXPECT_THAT(r.trace(), ElementsAre("method: Extracting", "file:" + at + "f.txt", "extracted")) << where;
            EXPECT_EQ(r.good_count, 1) << where;
            EXPECT_FALSE(test::file_exists(dir.file(at + "top"))) << where;
            EXPECT_FALSE(test::file_exists(dir.file(at + "sub"))) << where;
        }
        EXPECT_EQ(test::read_file(dir.file(at + "f.txt")), "file") << where;
    }
}

// Recurse means something as 1 (the directories are made) and 0 (the member lands
// flat); a stored 2 keeps the member's path but makes nothing, and raises only the
// failed open's warning 1, not warning 2 as 0 would for a missing directory.
TEST_F(ExtractRunTest, StoredRecurseOfTwoMakesNoDirectoryAndNoExtraWarning) {
    ZipBuilder zip;
    zip.add("docs/sub/a.txt", "deep");
    std::string a = archive(zip);
    auto run = [&](int recurse) {
        return test::run_engine(a, {}, nullptr, "out", [recurse](OptionSettings& o) {
            o.Path = 1;
            o.Recurse = recurse;
        });
    };
    auto two = run(2);
    EXPECT_THAT(two.warnings(), ElementsAre("can't create:  out/docs/sub/a.txt"));
    EXPECT_FALSE(out_exists("docs"));
    auto one = run(1);
    EXPECT_THAT(one.warnings(), ElementsAre());
    EXPECT_EQ(out("docs/sub/a.txt"), "deep");
}

TEST_F(ExtractRunTest, NamesThatLeaveTheDestinationAreRefused) {
    for (const char* name : {"../x.txt", "/x.txt", "C:x.txt", "a\\..\\..\\x.txt", "a/../../x.txt", "..", "a/.. /x.txt",
                             "sub/...", "a:b"}) {
        ZipBuilder zip;
        zip.add(name, "evil");
        auto r = test::run_engine(archive(zip), {"-directories", "-overwrite"}, nullptr, "out/in");
        std::string shown = name;
        for (char& c : shown)
            if (c == '\\') c = '/';
        EXPECT_THAT(r.warnings(), ElementsAre("illegal path or drive specified:  " + shown)) << name;
        EXPECT_EQ(r.good_count, 0);
    }
    // Nothing at all was written anywhere below the scratch folder but the archive.
    for (auto& p : std::filesystem::recursive_directory_iterator(dir.path()))
        EXPECT_TRUE(p.is_directory() || p.path().filename() == "a.zip") << p.path();
}

TEST(DeviceNames, WindowsDeviceNamesInAnyComponent) {
    for (const char* name : {"NUL", "nul.txt", "sub/COM1.log", "aux.c", "Con", "PRN.", "lpt9", "COM3 ", "NUL .txt",
                             "con/x.txt", "a/b/LpT1.tar.gz", "prn...", "COM\u00b9", "conout$", "a/nul  .x/b"})
        EXPECT_TRUE(names_windows_device(name)) << name;
    for (const char* name : {"NULL", "nul_", "xnul", "COM", "COM0", "COM10", "LPT", "CONFIG.SYS", " NUL", "a.nul",
                             "sub/auxiliary.c", "COMA", "", "docs/", "con-tents/x"})
        EXPECT_FALSE(names_windows_device(name)) << name;
}

// Windows opens the device for such a name and the run would call the member
// extracted; there they are refused like the other unsafe names. A POSIX system
// has no such devices: the names are ordinary files and are extracted.
TEST_F(ExtractRunTest, DeviceNamesAreRefusedOnWindows) {
    for (const char* name : {"nul.txt", "sub/COM1.log", "aux.c", "CON .txt", "lpt2."}) {
        ZipBuilder zip;
        zip.add(name, "to a device");
        zip.add("ok.txt", "ok");
        auto r = test::run_engine(archive(zip), {"-directories", "-overwrite"}, nullptr, "out");
#ifdef _WIN32
        EXPECT_THAT(r.warnings(), ElementsAre(std::string("illegal path or drive specified:  ") + name)) << name;
        EXPECT_EQ(r.good_count, 1) << name;
#else
        EXPECT_THAT(r.warnings(), ElementsAre()) << name;
        EXPECT_EQ(r.good_count, 2) << name;
        EXPECT_EQ(out(name), "to a device") << name;
#endif
        EXPECT_EQ(out("ok.txt"), "ok");
    }
}

// A read-only file is never replaced, also with OVERWRITE: creating it fails, and the
// warning names the path. On Linux this holds for root too, whose open alone succeeds.
TEST_F(ExtractRunTest, ReadOnlyExistingFileIsNotReplaced) {
    ZipBuilder zip;
    zip.add("ro.txt", "new");
    std::filesystem::create_directories(dir.file("out"));
    const std::string kept = dir.file("out/ro.txt");
    test::write_file(kept, "old");
    ASSERT_EQ(fs::fs_set_attributes(kept.c_str(), fs::kAttrReadOnly), 0);
    auto r = test::run_engine(archive(zip), {"-overwrite"}, nullptr, "out");
    // Without DIRECTORIES the failed open first names the folder it could not make.
    EXPECT_THAT(r.warnings(), ElementsAre("illegal path or drive specified:  out", "can't create:  out/ro.txt"));
    EXPECT_EQ(r.good_count, 0);
    EXPECT_EQ(out("ro.txt"), "old");
    fs::fs_set_attributes(kept.c_str(), fs::kAttrNormal);
}

// MASK=READONLY keeps the read-only attribute, which the directory made for a member
// also receives. On Windows that does not stop files from being created in it; on a
// POSIX system the directory must stay writable, or the member's own open in it would
// fail for every user but root.
TEST_F(ExtractRunTest, ReadOnlyAttributeLeavesANewDirectoryWritable) {
    ZipBuilder zip;
    zip.add("sub/deeper/ro.txt", "inside").external_attributes = fs::kAttrReadOnly | fs::kAttrArchive;
    auto r = test::run_engine(archive(zip), {"-directories", "-MASK=READONLY"}, nullptr, "out");
    EXPECT_THAT(r.warnings(), ElementsAre());
    EXPECT_EQ(r.good_count, 1);
    EXPECT_EQ(out("sub/deeper/ro.txt"), "inside");
#ifndef _WIN32
    namespace sfs = std::filesystem;
    for (const char* made : {"out/sub", "out/sub/deeper"})
        EXPECT_NE(sfs::status(dir.file(made)).permissions() & sfs::perms::owner_write, sfs::perms::none) << made;
    EXPECT_EQ(sfs::status(dir.file("out/sub/deeper/ro.txt")).permissions() & sfs::perms::all & ~sfs::perms::owner_exec,
              sfs::perms::owner_read | sfs::perms::group_read | sfs::perms::others_read);
#endif
    fs::fs_set_attributes(dir.file("out/sub/deeper/ro.txt").c_str(), fs::kAttrNormal);
}

// A volume-label member names the label it applies with its first "." blanked, in the
// file-name event and in every warning after it; a label that cannot be set names it so
// too. (The Windows build sets real labels: the Wine cases cover it there.)
TEST_F(ExtractRunTest, VolumeLabelIsShownAsApplied) {
#ifdef _WIN32
    GTEST_SKIP() << "sets the drive's real label";
#endif
    struct Labels : fs::VolumeProvider {
        uint32_t drive_type(const char*) override { return fs::kDriveFixed; }
        int volume_label(const char*, char*, uint32_t) override { return 1; }
        int set_volume_label(const char*, const char* label) override {
            set.push_back(label);
            return refuse ? 1 : 0;
        }
        std::vector<std::string> set;
        bool refuse = false;
    } labels;
    fs::VolumeProvider* previous = fs::fs_set_volume_provider(&labels);
    ZipBuilder zip;
    auto& label = zip.add("LABEL.01", "x");
    label.external_attributes = fs::kAttrVolumeLabel;
    label.crc = 0x12345678;  // its data fails the check: a warning after the event
    label.crc_set = true;
    std::string a = archive(zip);
    auto r = test::run_engine(a, {"-volume"});
    EXPECT_THAT(labels.set, ElementsAre("LABEL 01"));
    EXPECT_THAT(r.trace(), ElementsAre("method: Extracting", "file:LABEL 01", "warning:file fails CRC check LABEL 01"));
    labels.refuse = true;
    r = test::run_engine(a, {"-volume"});
    EXPECT_THAT(r.warnings(), ElementsAre("can't create:  LABEL 01"));
    fs::fs_set_volume_provider(previous);
}

TEST_F(ExtractRunTest, OverwriteAnswers) {
    ZipBuilder zip;
    zip.add("1.txt", "new1");
    zip.add("2.txt", "new2");
    zip.add("3.txt", "new3");
    std::string a = archive(zip);
    auto fill = [&] {
        std::filesystem::create_directories(dir.file("out"));
        for (const char* n : {"1.txt", "2.txt", "3.txt"}) test::write_file(dir.file(std::string("out/") + n), "old");
    };
    struct Case {
        std::vector<int> answers;
        std::vector<std::string> contents;
        size_t questions;
        int good;
    };
    for (const Case& c : std::vector<Case>{
             {{'a'}, {"new1", "new2", "new3"}, 1, 3},        // Always: no more questions
             {{'v'}, {"old", "old", "old"}, 1, 0},           // Never: no more questions
             {{'n', 'Y', 'x'}, {"old", "new2", "new3"}, 3, 2},  // No, Yes, other (overwrite)
             {{27}, {"old", "old", "old"}, 1, 0},            // escape ends the run
         }) {
        fill();
        test::ScriptedFrontEnd fe;
        fe.overwrite_answers = c.answers;
        auto r = test::run_engine(a, {}, &fe, "out");
        EXPECT_EQ(fe.asked.size(), c.questions);
        EXPECT_EQ(r.good_count, c.good);
        EXPECT_EQ(out("1.txt"), c.contents[0]);
        EXPECT_EQ(out("2.txt"), c.contents[1]);
        EXPECT_EQ(out("3.txt"), c.contents[2]);
    }
    // Rename: the new name exists too, so the question comes again for it.
    fill();
    test::ScriptedFrontEnd fe;
    fe.overwrite_answers = {'r', 'r', 'y', 'v'};
    fe.new_names = {"2.txt", "renamed.txt"};
    auto r = test::run_engine(a, {}, &fe, "out");
    EXPECT_EQ(out("renamed.txt"), "new1");
    EXPECT_EQ(out("1.txt"), "old");
    EXPECT_THAT(fe.asked, ElementsAre("overwrite out/1.txt", "new name New filename? ", "overwrite out/2.txt",
                                      "new name New filename? ", "overwrite out/2.txt", "overwrite out/3.txt"));
    EXPECT_EQ(out("2.txt"), "new2");
    EXPECT_EQ(out("3.txt"), "old");
    // With the base front end an existing file is overwritten without a question.
    fill();
    test::run_engine(a, {}, nullptr, "out");
    EXPECT_EQ(out("3.txt"), "new3");
}

TEST_F(ExtractRunTest, FreshenAndUpdateCompareFileTimes) {
    ZipBuilder zip;
    uint32_t stamp = (uint32_t{(2020 - 1980) << 9 | 6 << 5 | 15} << 16) | (12 << 11 | 30 << 5);
    zip.add("same.txt", "new").dos_stamp = stamp;
    zip.add("older.txt", "new").dos_stamp = stamp;
    zip.add("missing.txt", "new").dos_stamp = stamp;
    std::string a = archive(zip);
    auto prepare = [&] {
        std::filesystem::create_directories(dir.file("out"));
        for (auto [name, s] : {std::pair{"same.txt", stamp}, std::pair{"older.txt", stamp - (1 << 5)}}) {
            std::string p = dir.file(std::string("out/") + name);
            test::write_file(p, "old");
            fs::Handle h = fs::fs_open(p.c_str(), fs::kGenericWrite, 0, fs::kOpenExisting, fs::kAttrNormal);
            fs::fs_set_time(h, s);
            fs::fs_close(h);
        }
        std::filesystem::remove(dir.file("out/missing.txt"));
    };
    prepare();
    test::run_engine(a, {"-extract=update", "-overwrite"}, nullptr, "out");
    EXPECT_EQ(out("same.txt"), "old");
    EXPECT_EQ(out("older.txt"), "new");
    EXPECT_EQ(out("missing.txt"), "new");
    prepare();
    test::run_engine(a, {"-extract=freshen", "-overwrite"}, nullptr, "out");
    EXPECT_EQ(out("same.txt"), "old");
    EXPECT_EQ(out("older.txt"), "new");
    EXPECT_FALSE(out_exists("missing.txt"));
}

TEST_F(ExtractRunTest, DateBoundsAreInclusive) {
    ZipBuilder zip;
    auto day = [](int d) { return (uint32_t{(1995 - 1980) << 9 | 12 << 5} | d) << 16; };
    zip.add("d10", "").dos_stamp = day(10);
    zip.add("d12", "").dos_stamp = day(12);
    zip.add("d14", "").dos_stamp = day(14);
    std::string a = archive(zip);
    auto names = [&](std::vector<std::string> o) {
        o.insert(o.begin(), "-test");
        std::vector<std::string> files;
        for (const auto& e : test::run_engine(a, o).events)
            if (e.event == EventFileName) files.push_back(e.text);
        return files;
    };
    EXPECT_THAT(names({"-after=121295"}), ElementsAre("d12", "d14"));
    EXPECT_THAT(names({"-before=121295"}), ElementsAre("d10", "d12"));
    EXPECT_THAT(names({"-after=121295", "-before=121295"}), ElementsAre("d12"));
}

TEST_F(ExtractRunTest, SortOrderAndWalkDirection) {
    ZipBuilder zip;
    zip.add("b", "");
    zip.add("c", "");
    zip.add("a", "");
    // Directory order differs from the order of the local headers.
    zip.directory_order = {2, 0, 1};
    std::string a = archive(zip);
    for (auto [sort, expected] : {std::pair{0, std::vector<std::string>{"b", "c", "a"}},
                                  std::pair{8, std::vector<std::string>{"a", "c", "b"}},
                                  std::pair{10, std::vector<std::string>{"c", "b", "a"}}}) {
        std::vector<std::string> files;
        auto r = test::run_engine(a, {"-test"}, nullptr, {}, [s = sort](OptionSettings& o) { o.SortExtract = s; });
        for (const auto& e : r.events)
            if (e.event == EventFileName) files.push_back(e.text);
        EXPECT_EQ(files, expected) << sort;
    }
}

TEST_F(ExtractRunTest, PerMemberWarnings) {
    ZipBuilder zip;
    zip.add("new.txt", "x").version_needed = 25;
    zip.add("newer.txt", "x").version_needed = 63;
    zip.add("ok24.txt", "x").version_needed = 24;
    zip.add("neo.txt", "x").method = 12;
    zip.add("future.txt", "x").method = 98;
    auto& bad = zip.add("badcrc.txt", "payload");
    bad.crc = 0x12345678;
    bad.crc_set = true;
    auto& shrt = zip.add("short.txt", "abc");  // stored data shorter than recorded
    shrt.uncompressed_size = 10;
    shrt.crc = test::crc32_of("abcdefghij");
    shrt.crc_set = true;
    auto r = test::run_engine(archive(zip), {}, nullptr, "out");
    EXPECT_THAT(r.trace(),
                ElementsAre("warning:requires QVARC version  2.5 to extract: new.txt",
                            "warning:requires QVARC version  6.3 to extract: newer.txt", "method: Extracting",
                            "file:out/ok24.txt", "extracted", "method: Un-NEO-ing", "file:out/neo.txt",
                            "warning:Unknown compression method  neo.txt",
                            "method:Unknown compression method for file", "file:out/future.txt",
                            "warning:Unknown compression method  future.txt", "method: Extracting",
                            "file:out/badcrc.txt", "warning:file fails CRC check badcrc.txt", "method: Extracting",
                            "file:out/short.txt", "warning:Unexpected size in .ZIP file ",
                            "warning:file fails CRC check short.txt"));
    EXPECT_EQ(r.good_count, 1);
    EXPECT_EQ(r.run_status, 2);
    // A member that failed its check is removed, and so is the empty file made for one
    // whose method is unknown: nothing is left looking like a finished member.
    for (const char* name : {"badcrc.txt", "short.txt", "neo.txt", "future.txt"})
        EXPECT_FALSE(std::filesystem::exists(dir.file(std::string("out/") + name))) << name;
    EXPECT_EQ(out("ok24.txt"), "x");
}

TEST_F(ExtractRunTest, PrintAppendsEveryMemberToTheDevice) {
    ZipBuilder zip;
    zip.add("a.txt", "one\n");
    zip.add("d/", "");
    zip.add("b.txt", "two\n");
    test::write_file(dir.file("printer.txt"), "start\n");
    auto r = test::run_engine(archive(zip), {"-print=" + dir.file("printer.txt")});
    EXPECT_EQ(test::read_file(dir.file("printer.txt")), "start\none\ntwo\n");
    EXPECT_EQ(r.good_count, 2);
}

TEST_F(ExtractRunTest, FullDiskEndsTheProcessWithDiskFull) {
    if (!test::file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    ZipBuilder zip;
    zip.add("a.txt", std::string(5000, 'x'));
    std::string a = archive(zip);
    EXPECT_EXIT(
        {
            test::install_stderr_display();
            test::run_engine(a, {"-print=/dev/full"});
        },
        ::testing::ExitedWithCode(31), ::testing::HasSubstr("[Disk full, file:  a.txt]"));
}

TEST_F(ExtractRunTest, ConsoleDecodesWithoutWriting) {
    ZipBuilder zip;
    zip.add("a.txt", "data");
    auto r = test::run_engine(archive(zip), {"-console"});
    EXPECT_THAT(r.trace(), ElementsAre("method: Extracting", "file:a.txt", "extracted"));
    EXPECT_FALSE(test::file_exists(dir.file("a.txt")));
}

}  // namespace
