// qvsfx-cli on archives written by Info-ZIP zip, Python's zipfile and 7-Zip: the
// extracted tree must equal the source, bytes and times, and the exit statuses must
// tell a clean run from one with warnings and from a damaged archive.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "test_support.h"

namespace {

namespace sfs = std::filesystem;

const std::string kCli = QVSFX_CLI;

// Relative path -> contents of every file below root ("/" ends a directory).
std::map<std::string, std::string> tree(const std::string& root) {
    std::map<std::string, std::string> out;
    for (auto& e : sfs::recursive_directory_iterator(root)) {
        std::string rel = sfs::relative(e.path(), root).generic_string();
        out[e.is_directory() ? rel + "/" : rel] = e.is_directory() ? "" : test::read_file(e.path().string());
    }
    return out;
}

time_t mtime(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

class CliExtract : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::have_tool("zip") || !test::have_tool("python3")) GTEST_SKIP() << "zip or python3 missing";
        d = dir.path();
        // A tree with empty, small, binary and larger files, nested folders and a name
        // outside ASCII; times at even seconds, as DOS times hold them.
        ASSERT_EQ(sh("mkdir -p src/docs/deep src/empty-dir && : > src/empty.txt && echo hello > src/a.txt && "
                     "head -c 300000 /dev/urandom > src/docs/random.bin && seq 1 50000 > src/docs/deep/numbers.txt && "
                     "printf 'caf\\xc3\\xa9' > 'src/docs/caf\xc3\xa9.txt' && "
                     "find src -exec touch -d '2021-03-04 05:06:08' {} +"),
                  0);
    }
    int sh(const std::string& command) { return test::run_shell("cd '" + d + "' && " + command); }
    int cli(const std::string& args) { return sh("'" + kCli + "' " + args + " >cli.out 2>cli.err"); }
    std::string err() { return test::read_file(d + "/cli.err"); }
    // Same names, same bytes, same modification times (printed by name only: the
    // contents are too large to show).
    void expect_same_tree(const std::string& out) {
        auto got = tree(d + "/" + out), want = tree(d + "/src");
        std::vector<std::string> got_names, want_names;
        for (auto& kv : got) got_names.push_back(kv.first);
        for (auto& kv : want) want_names.push_back(kv.first);
        EXPECT_EQ(got_names, want_names);
        for (auto& [rel, data] : want) {
            if (!got.count(rel)) continue;
            EXPECT_TRUE(got[rel] == data) << rel << " differs";
            if (rel.back() == '/') continue;
            EXPECT_EQ(mtime(d + "/" + out + "/" + rel), mtime(d + "/src/" + rel)) << rel;
        }
    }
    test::TempDir dir;
    std::string d;
};

TEST_F(CliExtract, InfoZipStoredArchiveExtractsIdentically) {
    ASSERT_EQ(sh("cd src && zip -q -r -0 ../stored.zip ."), 0);
    EXPECT_EQ(cli("-directories --dest=out stored.zip"), 0) << err();
    expect_same_tree("out");
    EXPECT_EQ(cli("-test stored.zip"), 0) << err();
}

// Archives written by other tools, each with its own habits: Python's zipfile marks
// UTF-8 names with flag bit 11 and writes no directory entries unless asked; 7-Zip
// writes directory entries and NTFS times.
TEST_F(CliExtract, ArchivesFromOtherToolsExtractIdentically) {
    struct Tool {
        const char* name;
        const char* command;
    };
    const Tool tools[] = {
        {"python3", "python3 -c \"import os, zipfile\n"
                    "with zipfile.ZipFile('../t.zip', 'w', zipfile.ZIP_STORED) as z:\n"
                    "    for r, ds, fs in os.walk('.'):\n"
                    "        for d in ds: z.write(os.path.join(r, d)[2:] + '/')\n"
                    "        for f in fs: z.write(os.path.join(r, f)[2:])\""},
        {"7z", "7z a -tzip -mx=0 ../t.zip . >/dev/null"},
    };
    for (const Tool& tool : tools) {
        if (!test::have_tool(tool.name)) continue;
        ASSERT_EQ(sh("rm -rf t.zip out && cd src && " + std::string(tool.command)), 0) << tool.name;
        EXPECT_EQ(cli("-directories --dest=out t.zip"), 0) << tool.name << ": " << err();
        expect_same_tree("out");
    }
}

// Deflated members: Info-ZIP at its fastest and best levels, and 7-Zip's Deflate64
// (method 9, 64 KB window).
TEST_F(CliExtract, DeflatedAndDeflate64ArchivesExtractIdentically) {
    std::vector<std::string> commands = {"zip -q -r -1 ../t.zip .", "zip -q -r -9 ../t.zip ."};
    if (test::have_tool("7z")) commands.push_back("7z a -tzip -mm=Deflate64 -mx=9 ../t.zip . >/dev/null");
    for (const auto& command : commands) {
        ASSERT_EQ(sh("rm -rf t.zip out && cd src && " + command), 0) << command;
        EXPECT_EQ(cli("-directories --dest=out t.zip"), 0) << command << ": " << err();
        expect_same_tree("out");
        EXPECT_EQ(cli("-test t.zip"), 0) << command;
    }
}

TEST_F(CliExtract, SelfExtractorWithAppendedArchive) {
    ASSERT_EQ(sh("cd src && zip -q -r -0 ../s.zip . && cd .. && head -c 50000 /dev/zero > setup.exe && "
                 "cat s.zip >> setup.exe && zip -qA setup.exe"),
              0);
    EXPECT_EQ(cli("-directories --dest=out setup.exe"), 0) << err();
    expect_same_tree("out");
}

TEST_F(CliExtract, ExitStatusesAndStandardError) {
    ASSERT_EQ(sh("cd src && zip -q -r -0 ../s.zip . && cd .. && printf 'not a zip at all, just text here.' > bad.zip"), 0);
    // Existing files are replaced without a question when no one can answer.
    EXPECT_EQ(cli("-directories --dest=out s.zip"), 0);
    EXPECT_EQ(cli("-directories --dest=out s.zip </dev/null"), 0);
    // A member that fails its check: status 2, text on standard error, the damaged file
    // removed; -q prints no member lines, only the warning.
    ASSERT_EQ(sh("python3 -c \"import sys; d=bytearray(open('s.zip','rb').read()); i=d.find(b'hello'); "
                 "d[i]=ord('j'); open('crc.zip','wb').write(d)\""),
              0);
    EXPECT_EQ(cli("-test crc.zip"), 2);
    EXPECT_THAT(err(), ::testing::HasSubstr("file fails CRC check a.txt"));
    // Both streams into one file (member lines are not flushed one by one there): the
    // warning follows its member's line, and every line is there.
    EXPECT_EQ(sh("'" + kCli + "' -test crc.zip >both.out 2>&1"), 2);
    const std::string both = test::read_file(d + "/both.out");
    EXPECT_THAT(both, ::testing::HasSubstr("Testing: a.txt\nfile fails CRC check a.txt\n"));
    EXPECT_EQ(both.size(), test::read_file(d + "/cli.out").size() + err().size());
    EXPECT_EQ(cli("-directories -q --dest crc-out crc.zip"), 2);
    EXPECT_EQ(err(), "file fails CRC check a.txt\n");
    EXPECT_EQ(test::read_file(d + "/cli.out"), "");
    EXPECT_FALSE(std::filesystem::exists(d + "/crc-out/a.txt"));
    EXPECT_TRUE(std::filesystem::exists(d + "/crc-out/docs/deep/numbers.txt"));
    EXPECT_EQ(cli("-directories --quiet --dest out s.zip"), 0);
    EXPECT_EQ(test::read_file(d + "/cli.out"), "");
    EXPECT_EQ(cli("s.zip --dest"), 3);
    EXPECT_THAT(err(), ::testing::HasSubstr("Unknown or illegal option -  --dest"));
    // An empty destination (a script's empty variable) is a missing one, not the current
    // directory.
    for (const char* empty : {"--dest=", "--dest ''"}) {
        EXPECT_EQ(cli("-directories " + std::string(empty) + " s.zip"), 3) << empty;
        EXPECT_THAT(err(), ::testing::StartsWith("Unknown or illegal option -  --dest")) << empty;
        EXPECT_THAT(err(), ::testing::HasSubstr("\nusage: qvsfx-cli")) << empty;
        EXPECT_FALSE(sfs::exists(d + "/a.txt")) << empty;
    }
    EXPECT_EQ(cli("-test bad.zip"), 123);
    EXPECT_THAT(err(), ::testing::HasSubstr("No CE signature found"));
    EXPECT_EQ(cli("-test missing.zip"), 34);
    EXPECT_THAT(err(), ::testing::HasSubstr("Can't find .ZIP file:  missing.zip"));
    EXPECT_EQ(cli("-test"), 26);
    // No arguments at all name no archive either (2 would claim a member failed its check).
    EXPECT_EQ(cli(""), 26);
    EXPECT_THAT(err(), ::testing::StartsWith("No .ZIP file specified \nusage: qvsfx-cli"));
    EXPECT_EQ(cli("-version"), 20);
    EXPECT_EQ(test::read_file(d + "/cli.out"), "Version 2.5.1   12-1-95\n");
    EXPECT_EQ(cli("-bogus s.zip"), 3);
    EXPECT_THAT(err(), ::testing::HasSubstr("Unknown or illegal option -  bogus"));
}

// A disk that fills up during an extraction ends the run with "Disk full" and status 31.
TEST_F(CliExtract, FullDiskEndsWithDiskFull) {
    ASSERT_EQ(sh("mkdir small && head -c 300000 /dev/urandom > big.bin && zip -q -0 big.zip big.bin"), 0);
    if (sh("mount -t tmpfs -o size=64k tmpfs small 2>/dev/null") != 0)
        GTEST_SKIP() << "mounting a small tmpfs is not allowed here";
    int status = cli("--dest=small big.zip");
    std::string message = err();
    sh("umount small");
    EXPECT_EQ(status, 31);
    EXPECT_THAT(message, ::testing::HasSubstr("Disk full, file:  small/big.bin"));
}

// A write that fails (here at the file size limit, where writes fail as on a full disk)
// ends the run with "Disk full" and status 31, and removes the member being written, on
// one thread as on several; the member before it stays.
TEST_F(CliExtract, FailedWriteRemovesThePartlyWrittenMember) {
    ASSERT_EQ(sh("cd src && zip -q -0 ../big.zip a.txt docs/random.bin"), 0);
    for (const char* threads : {"1", "4"}) {
        sh("rm -rf out");
        // a.txt fits below the limit, random.bin (300,000 bytes) does not.
        int status = sh("trap '' XFSZ; ulimit -f 100 && '" + kCli + "' --threads=" + threads +
                        " -directories --dest=out big.zip >cli.out 2>cli.err");
        EXPECT_EQ(status, 31) << threads;
        EXPECT_THAT(err(), ::testing::HasSubstr("Disk full, file:  out/docs/random.bin")) << threads;
        EXPECT_EQ(test::read_file(d + "/out/a.txt"), "hello\n") << threads;
        EXPECT_FALSE(sfs::exists(d + "/out/docs/random.bin")) << threads;
    }
}

// A destination longer than a path is refused as one that cannot be made; cut, it would
// name another folder, which the run would make and extract into.
TEST_F(CliExtract, DestinationLongerThanAPathIsRefused) {
    ASSERT_EQ(sh("cd src && zip -q -r -0 ../s.zip ."), 0);
    const std::string deep = "long/" + std::string(120, 'd') + "/" + std::string(120, 'e') + "/";
    for (size_t length : {260, 261, 300}) {
        std::string dest = deep + std::string(length - deep.size(), 'f');
        sh("rm -rf long");
        EXPECT_EQ(cli("-directories --dest=" + dest + " s.zip"), 38) << length;
        EXPECT_THAT(err(), ::testing::HasSubstr("Can't open for write access, file:  " + dest + "\n")) << length;
        EXPECT_FALSE(sfs::exists(d + "/long")) << length;
    }
}

// An archive name longer than a path is not cut to the name of another file, which would
// be opened in its place.
TEST_F(CliExtract, ArchiveNameLongerThanAPathIsNotCut) {
    const std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e') + "/";
    ASSERT_EQ(sh("mkdir -p " + deep + " && cd src && zip -q -r -0 ../s.zip ."), 0);
    for (size_t length : {260, 264, 300}) {
        std::string name = deep + std::string(length - deep.size() - 4, 'f') + ".zip";
        ASSERT_EQ(sh("cp s.zip " + name.substr(0, 259)), 0);
        EXPECT_EQ(cli("-test " + name), 34) << length;
        EXPECT_THAT(err(), ::testing::HasSubstr("Can't find .ZIP file:  " + name + "\n")) << length;
        EXPECT_EQ(test::read_file(d + "/cli.out"), "") << length;
    }
}

// A name without an extension is the file of that very name when there is one (an
// archive or self-extractor saved without ".zip", as on Linux), else the name with
// ".zip" added, as the engine has always looked for it; a folder of the name is no
// archive.
TEST_F(CliExtract, ArchiveNamedWithoutAnExtension) {
    ASSERT_EQ(sh("cd src && zip -q -r -0 ../s.zip . && cd .. && cp s.zip plain && mkdir -p s"), 0);
    for (const char* name : {"plain", "s"}) {
        EXPECT_EQ(cli(std::string("-test ") + name + " a.txt"), 0) << name << ": " << err();
        EXPECT_THAT(test::read_file(d + "/cli.out"), ::testing::HasSubstr("Testing: a.txt  OK")) << name;
    }
    EXPECT_EQ(cli("-test nothing"), 34);
    EXPECT_THAT(err(), ::testing::HasSubstr("Can't find .ZIP file:  nothing.zip"));
}

TEST_F(CliExtract, MemberSelectionFromTheCommandLine) {
    ASSERT_EQ(sh("cd src && zip -q -r -0 ../s.zip ."), 0);
    EXPECT_EQ(cli("-directories --dest=out s.zip 'docs/*.txt'"), 0) << err();
    EXPECT_TRUE(test::file_exists(d + "/out/docs/deep/numbers.txt"));
    EXPECT_FALSE(test::file_exists(d + "/out/a.txt"));
    EXPECT_FALSE(test::file_exists(d + "/out/docs/random.bin"));
    // A spec that no member matches (a typing mistake, a member the archive lacks) is
    // named, and the run ends with a warning's status rather than as done; one that
    // matches members the run then leaves out (excluded, or kept) is no such mistake.
    ASSERT_EQ(sh("printf 'a.txt\\nnothing.txt\\n' > list.txt"), 0);
    struct Case {
        const char* args;
        int status;
        const char* err;
    } cases[] = {
        {"s.zip a.txt docs/missing.txt '*.exe'", 1, "no member matches: docs/missing.txt\nno member matches: *.exe\n"},
        {"s.zip -INCLUDE=nothing* a.txt", 1, "no member matches: nothing*\n"},
        {"s.zip '-INCLUDE='", 1, "no member matches: \n"},
        {"s.zip @list.txt", 1, "no member matches: nothing.txt\n"},
        {"s.zip a.txt -EXCLUDE=a.txt", 0, ""},
        {"s.zip a.txt -NEVER", 0, ""},
        {"s.zip", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cli("-directories --dest=out " + std::string(c.args) + " </dev/null"), c.status) << c.args;
        EXPECT_EQ(err(), c.err) << c.args;
    }
}

// A read-only member in a folder that the run makes, with its read-only attribute kept
// (MASK=READONLY): the folder must stay writable, or the member's open in it fails.
// Root passes any folder's mode, so as root the program runs as the user nobody.
TEST_F(CliExtract, ReadOnlyMemberInANewFolderForAnOrdinaryUser) {
    std::string as_user;
    if (::geteuid() == 0) {
        if (!test::have_tool("setpriv")) GTEST_SKIP() << "setpriv missing: cannot run as an ordinary user";
        ASSERT_EQ(sh("chown -R nobody ."), 0);
        as_user = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
    }
    ASSERT_EQ(sh("python3 -c \"import zipfile\n"
                 "i = zipfile.ZipInfo('sub/ro.txt', (2021, 3, 4, 5, 6, 8)); i.create_system = 0; i.external_attr = 0x21\n"
                 "zipfile.ZipFile('ro.zip', 'w').writestr(i, 'read only')\""),
              0);
    EXPECT_EQ(sh(as_user + "'" + kCli + "' -directories -MASK=READONLY --dest=out ro.zip >cli.out 2>cli.err"), 0)
        << err();
    EXPECT_EQ(test::read_file(d + "/out/sub/ro.txt"), "read only");
    struct stat st;
    ASSERT_EQ(::stat((d + "/out/sub/ro.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u) << "the member keeps its read-only attribute";
}

}  // namespace
