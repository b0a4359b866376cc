// The built qvsfx-make on Linux, checked from outside: what it writes must extract with
// Info-ZIP unzip, 7z and qvsfx-cli into the tree it was made from, whether it packed a
// folder or wrapped a .zip made by another tool; its errors must leave the output alone;
// it never replaces an input, follows links to folders only when asked and never into a
// loop, removes its temporary file when interrupted, and puts the Windows self-extractor
// in front unless told otherwise. QVSFX_MAKE and QVSFX_CLI name the programs,
// QVSFX_WINDOWS_STUB the qvsfx.exe that the build copied beside qvsfx-make; the tests need
// zip, unzip, 7z and python3.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "sfxconfig/sfx_config.h"
#include "test_support.h"

namespace {

namespace sfs = std::filesystem;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// A shell word in single quotes.
std::string sq(const std::string& s) { return "'" + s + "'"; }

// Extracting with qvsfx-cli: its option list, run in the destination directory.
std::string cli_extract_command(const std::string& archive, const std::string& password = "") {
    std::string options = "-DIRECTORIES -OVERWRITE";
    if (!password.empty()) options += " -PASSWORD=" + password;
    return sq(env("QVSFX_CLI")) + " " + options + " " + sq(archive);
}

class MakeRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "runs the Linux tools";
#else
        for (const char* tool : {"zip", "unzip", "7z", "python3"})
            if (!test::have_tool(tool)) GTEST_SKIP() << tool << " not available";
        make_ = env("QVSFX_MAKE");
        ASSERT_FALSE(make_.empty()) << "QVSFX_MAKE names no program";
        compare_ = test::test_data_dir() + "/make_tree_compare.py";
        // The tests bring their stub: the console extractor linked for size, which runs
        // here. Sanitizer builds make it larger than the 300,000 bytes within which a
        // self-extractor finds its configuration; those tests then take a small one.
        std::error_code ec;
        uintmax_t size = sfs::file_size(native_stub(), ec);
        if (ec || size > 299988) {
            test::write_file(dir.file("small-stub.bin"), std::string(20000, 'M'));
            stub_option_ = "--stub small-stub.bin ";
        } else {
            stub_option_ = "--stub " + sq(native_stub()) + " ";
        }
#endif
    }
    std::string native_stub() const { return (sfs::path(make_).parent_path() / "qvsfx-stub").string(); }

    // Runs a shell command in the test directory; its standard output and error are
    // kept in out_ and err_.
    int sh(const std::string& command) {
        int status = test::run_shell("cd " + sq(dir.path()) + " && (" + command + ") >stdout.txt 2>stderr.txt");
        out_ = test::read_file(dir.file("stdout.txt"));
        err_ = test::read_file(dir.file("stderr.txt"));
        sfs::remove(dir.file("stdout.txt"));
        sfs::remove(dir.file("stderr.txt"));
        return status;
    }
    int make(const std::string& args) { return sh(sq(make_) + " " + stub_option_ + args); }

    // A tree with what tends to go wrong: nested and empty directories, an empty file,
    // data that does not deflate, a name that 437 holds and one it does not, and times
    // from the past.
    void make_source(const std::string& name) {
        ASSERT_EQ(sh("mkdir -p " + name + "/docs/deeper " + name + "/empty-dir && "
                     "seq 1 3000 > " + name + "/numbers.txt && "
                     ": > " + name + "/empty.txt && "
                     "head -c 150000 /dev/urandom > " + name + "/docs/noise.bin && "
                     "echo deep > " + name + "/docs/deeper/deep.txt && "
                     "printf 'caf\\303\\251\\n' > " + name + "/docs/caf$(printf '\\303\\251').txt && "
                     "printf 'euro\\n' > " + name + "/$(printf '\\342\\202\\254')uro.txt && "
                     "find " + name + " -exec touch -d '2011-03-04 05:06:08' {} +"),
                  0);
    }
    void expect_same_tree(const std::string& source, const std::string& extracted, const std::string& oem) {
        EXPECT_EQ(sh("python3 " + sq(compare_) + " " + source + " " + extracted + " --oem " + oem), 0)
            << extracted << ":\n" << out_ << err_;
    }
    // unzip -t passes, and without a note of bytes before the archive (offsets that do
    // not count from the start of the file).
    void expect_unzip_test(const std::string& archive, const std::string& password = "") {
        std::string p = password.empty() ? "" : "-P " + password + " ";
        EXPECT_EQ(sh("unzip -t " + p + archive), 0) << out_ << err_;
        EXPECT_THAT(out_ + err_, ::testing::Not(::testing::HasSubstr("extra bytes"))) << archive;
    }
    void expect_cli_lists(const std::string& archive, int members) {
        EXPECT_EQ(sh(sq(env("QVSFX_CLI")) + " --list " + archive), 0) << err_;
        EXPECT_THAT(out_, ::testing::HasSubstr(std::to_string(members) + " member(s)"));
    }
    // Extracts with qvsfx-cli into a fresh folder and compares.
    void expect_cli_extracts(const std::string& archive, const std::string& source, const std::string& password = "") {
        std::string into = "cli-" + archive;
        sfs::create_directory(dir.file(into));
        ASSERT_EQ(sh("cd " + into + " && " + cli_extract_command(dir.file(archive), password)), 0) << out_ << err_;
        // The engine's names are ANSI inside and UTF-8 on a Linux disk: no OEM form.
        expect_same_tree(source, into, "utf-8");
    }

    test::TempDir dir;
    std::string make_, compare_, out_, err_, stub_option_;
};

TEST_F(MakeRoundTrip, FolderExtractsAlikeWithUnzipAnd7z) {
    make_source("src");
    ASSERT_EQ(make("-o setup.exe --caption 'Hello Setup' --dest 'C:\\HELLO' --recreate-dirs "
                   "--overwrite=always src"),
              0)
        << err_;
    // Nothing on standard error when it is not a terminal: no progress line.
    EXPECT_EQ(err_, "");
    EXPECT_NE(sfs::status(dir.file("setup.exe")).permissions() & sfs::perms::owner_exec, sfs::perms::none);

    expect_unzip_test("setup.exe");
    ASSERT_EQ(sh("LC_ALL=C.UTF-8 unzip -q setup.exe -d by-unzip"), 0) << err_;
    expect_same_tree("src", "by-unzip", "latin-1");
    ASSERT_EQ(sh("LC_ALL=C.UTF-8 7z x -oby-7z setup.exe"), 0) << out_;
    expect_same_tree("src", "by-7z", "cp437");
    expect_cli_lists("setup.exe", 9);

    SfxConfig config;
    config.load_sfx_config(dir.file("setup.exe").c_str());
    EXPECT_STREQ(config.window_caption(), "Hello Setup");
    EXPECT_STREQ(config.default_directory(), "C:\\HELLO");
    EXPECT_EQ(config.flags(), SFX_RECREATE_DIRS | SFX_OVERWRITE_ALWAYS);
}

TEST_F(MakeRoundTrip, NativeStubOnRequestRunsHere) {
    if (stub_option_.find("small-stub") != std::string::npos) GTEST_SKIP() << "qvsfx-stub is too large in this build";
    make_source("src");
    ASSERT_EQ(make("-o setup.exe src"), 0) << err_;
    std::string stub = test::read_file(native_stub());
    std::string built = test::read_file(dir.file("setup.exe"));
    EXPECT_EQ(built.substr(0, stub.size()), stub);
    // The self-extractor is a program that runs: here it lists its own archive.
    EXPECT_EQ(sh("./setup.exe --list setup.exe"), 0) << err_;
    EXPECT_THAT(out_, ::testing::HasSubstr("9 member(s)"));
}

// A 32-bit x86 Windows program as the PE format marks one: "MZ", the PE header's offset
// at 0x3C, "PE\0\0", machine 0x14C, the optional header's magic 0x10B.
bool is_pe32_x86(const std::string& f) {
    if (f.size() < 0x40 || f.compare(0, 2, "MZ") != 0) return false;
    auto le = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(f[at + i]);
        return v;
    };
    size_t pe = le(0x3C, 4);
    return pe + 26 <= f.size() && f.compare(pe, 4, std::string("PE\0\0", 4)) == 0 && le(pe + 4, 2) == 0x14C &&
           le(pe + 24, 2) == 0x10B;
}

TEST_F(MakeRoundTrip, DefaultStubIsTheWindowsSelfExtractor) {
    std::string windows_stub = env("QVSFX_WINDOWS_STUB");
    if (windows_stub.empty()) GTEST_SKIP() << "this build has no Windows self-extractor configured";
    std::string beside = (sfs::path(make_).parent_path() / "qvsfx.exe").string();
    ASSERT_TRUE(test::file_exists(beside)) << beside << " is missing: build the win32 preset, then this one";
    make_source("src");
    // From the test's own folder, not the build's, and without --stub.
    ASSERT_EQ(sh(sq(make_) + " -o setup.exe src"), 0) << err_;
    std::string built = test::read_file(dir.file("setup.exe"));
    EXPECT_TRUE(is_pe32_x86(built));
    std::string stub = test::read_file(beside);
    EXPECT_EQ(built.substr(0, stub.size()), stub);
    EXPECT_EQ(stub, test::read_file(windows_stub));
    expect_unzip_test("setup.exe");
}

TEST_F(MakeRoundTrip, SelfExtractorCutShortIsDamagedNeverEmptyOrTooMany) {
    // The Windows self-extractor carries an empty end record (its template for new
    // archives) and the end signature in its machine code; a download cut short must
    // still say that the file is damaged (exit 123 or 124).
    if (env("QVSFX_WINDOWS_STUB").empty()) GTEST_SKIP() << "this build has no Windows self-extractor configured";
    make_source("src");
    ASSERT_EQ(sh(sq(make_) + " -q -o setup.exe src"), 0) << err_;
    std::string whole = test::read_file(dir.file("setup.exe"));
    size_t stub = test::read_file(env("QVSFX_WINDOWS_STUB")).size();
    for (size_t cut : {size_t{4096}, stub / 2, stub, stub + 100, (stub + whole.size()) / 2, whole.size() - 200,
                       whole.size() - 23, whole.size() - 1}) {
        test::write_file(dir.file("cut.exe"), whole.substr(0, cut));
        int status = sh(sq(env("QVSFX_CLI")) + " -test cut.exe");
        EXPECT_TRUE(status == 123 || status == 124) << "cut at " << cut << ": status " << status << ": " << err_;
    }
}

// qvsfx-make copied into a folder of its own, with or without a stub where it looks.
struct StubPlace {
    const char* what;
    const char* stub_at;  // relative to the folder; "" for none
    bool windows_program;
    int status;
    const char* message;
};

void PrintTo(const StubPlace& p, std::ostream* os) { *os << p.what; }

class DefaultStubPlaces : public MakeRoundTrip, public ::testing::WithParamInterface<StubPlace> {};

TEST_P(DefaultStubPlaces, AreBesideThenInstalledAndNeverANativeProgram) {
    const StubPlace& k = GetParam();
    // The smallest file the check takes for a 32-bit x86 Windows program.
    std::string pe(0x80, '\0');
    pe.replace(0, 2, "MZ");
    pe[0x3C] = 0x40;
    pe.replace(0x40, 6, std::string("PE\0\0\x4c\x01", 6));
    pe[0x40 + 24] = 0x0B;
    pe[0x40 + 25] = 0x01;
    sfs::create_directories(dir.file("app/bin"));
    sfs::copy_file(make_, dir.file("app/bin/qvsfx-make"));
    // A native program beside it is never taken.
    sfs::copy_file(native_stub(), dir.file("app/bin/qvsfx-stub"));
    if (*k.stub_at) {
        sfs::create_directories(sfs::path(dir.file(std::string("app/") + k.stub_at)).parent_path());
        test::write_file(dir.file(std::string("app/") + k.stub_at), k.windows_program ? pe : "#!/bin/sh\n");
    }
    make_source("src");
    EXPECT_EQ(sh("app/bin/qvsfx-make -q -o setup.exe src"), k.status) << err_;
    EXPECT_THAT(err_, ::testing::HasSubstr(k.message));
    if (k.status == 0) {
        EXPECT_EQ(test::read_file(dir.file("setup.exe")).substr(0, pe.size()), pe);
    } else {
        EXPECT_FALSE(test::file_exists(dir.file("setup.exe")));
    }
    EXPECT_EQ(sh("test -z \"$(ls | grep -i '^qvm.*\\.tmp$')\""), 0) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(
    Places, DefaultStubPlaces,
    ::testing::Values(StubPlace{"beside", "bin/qvsfx.exe", true, 0, ""},
                      StubPlace{"installed", "share/qvsfx/qvsfx.exe", true, 0, ""},
                      StubPlace{"none", "", false, 1, "no Windows self-extractor to put in front"},
                      StubPlace{"not a Windows program", "bin/qvsfx.exe", false, 1,
                                "is not a 32-bit Windows program"}));

TEST_F(MakeRoundTrip, EncryptedFolderNeedsItsPassword) {
    make_source("src");
    test::write_file(dir.file("pw.txt"), "Sesame 42\n");
    ASSERT_EQ(make("-q -o locked.exe --password-file pw.txt src"), 0) << err_;
    expect_unzip_test("locked.exe", "'Sesame 42'");
    EXPECT_NE(sh("unzip -t -P wrong locked.exe"), 0);
    ASSERT_EQ(sh("LC_ALL=C.UTF-8 unzip -q -P 'Sesame 42' locked.exe -d by-unzip"), 0) << err_;
    expect_same_tree("src", "by-unzip", "latin-1");
    ASSERT_EQ(sh("LC_ALL=C.UTF-8 7z x '-pSesame 42' -oby-7z locked.exe"), 0) << out_;
    expect_same_tree("src", "by-7z", "cp437");
}

struct CliCase {
    const char* what;
    const char* options;
    const char* password;  // as a shell word; "" for none
    bool deflated;
};

void PrintTo(const CliCase& c, std::ostream* os) { *os << c.what; }

class CliExtraction : public MakeRoundTrip, public ::testing::WithParamInterface<CliCase> {};

TEST_P(CliExtraction, ExtractsTheTreeItWasMadeFrom) {
    const CliCase& k = GetParam();
#ifdef QVSFX_INFLATE_STANDIN
    if (k.deflated) GTEST_SKIP() << "the engine's inflater is still a stand-in";
#endif
    make_source("src");
    test::write_file(dir.file("pw.txt"), "Sesame 42\n");
    ASSERT_EQ(make(std::string("-q -o setup.exe ") + k.options + " src"), 0) << err_;
    expect_cli_extracts("setup.exe", "src", k.password);
}

INSTANTIATE_TEST_SUITE_P(Cases, CliExtraction,
                         ::testing::Values(CliCase{"deflated", "", "", true},
                                           CliCase{"stored", "--level 0", "", false},
                                           CliCase{"deflated and encrypted", "--password-file pw.txt", "'Sesame 42'", true},
                                           CliCase{"stored and encrypted", "--level 0 --password-file pw.txt",
                                                   "'Sesame 42'", false}));

struct ZipMaker {
    const char* what;
    const char* command;  // makes input.zip from the folder src
};

void PrintTo(const ZipMaker& m, std::ostream* os) { *os << m.what; }

class WrappedZip : public MakeRoundTrip, public ::testing::WithParamInterface<ZipMaker> {};

TEST_P(WrappedZip, ReadsTheSameAsTheZipItCameFrom) {
    make_source("src");
    ASSERT_EQ(sh(GetParam().command), 0) << GetParam().what << ": " << err_;
    // unzip warns (status 1) about data in front of an archive whose offsets ignore it.
    ASSERT_LE(sh("LC_ALL=C.UTF-8 unzip -q input.zip -d from-input"), 1) << err_;
    ASSERT_EQ(make("-o wrapped.exe input.zip"), 0) << GetParam().what << ": " << err_;
    expect_unzip_test("wrapped.exe");
    ASSERT_EQ(sh("LC_ALL=C.UTF-8 unzip -q wrapped.exe -d from-wrapped"), 0) << err_;
    EXPECT_EQ(sh("python3 " + sq(compare_) + " from-input from-wrapped"), 0) << GetParam().what << ":\n" << out_;
    ASSERT_EQ(sh("LC_ALL=C.UTF-8 7z x -oby-7z wrapped.exe"), 0) << out_;
    EXPECT_EQ(sh("python3 -c \"import sys, zipfile\n"
                 "sys.exit(zipfile.ZipFile('input.zip').comment != zipfile.ZipFile('wrapped.exe').comment)\""),
              0)
        << "the comment is kept";
    EXPECT_EQ(sh(sq(env("QVSFX_CLI")) + " --list wrapped.exe"), 0) << err_;
    sfs::create_directory(dir.file("by-cli"));
    ASSERT_EQ(sh("cd by-cli && " + cli_extract_command(dir.file("wrapped.exe"))), 0) << out_ << err_;
    EXPECT_EQ(sh("python3 " + sq(compare_) + " from-input by-cli --no-times"), 0) << GetParam().what << ":\n" << out_;
    EXPECT_EQ(sh("python3 -c \"import sys, zipfile\n"
                 "sys.exit(zipfile.ZipFile('wrapped.exe').testzip() is not None)\""),
              0)
        << GetParam().what << ": " << err_;
}

INSTANTIATE_TEST_SUITE_P(
    Makers, WrappedZip,
    ::testing::Values(
        ZipMaker{"Info-ZIP zip", "cd src && zip -qr ../input.zip ."},
        ZipMaker{"Info-ZIP zip with a comment", "cd src && zip -qr ../input.zip . && cd .. && "
                                                "echo 'An archive comment' | zip -qz input.zip"},
        ZipMaker{"7z", "cd src && 7z a -tzip ../input.zip . >/dev/null"},
        ZipMaker{"Python zipfile streaming (data descriptors)",
                 "cd src && python3 -c \"import os, sys, zipfile\n"
                 "z = zipfile.ZipFile(sys.stdout.buffer, 'w', zipfile.ZIP_DEFLATED)\n"
                 "for root, dirs, files in sorted(os.walk('.')):\n"
                 "    for f in sorted(files):\n"
                 "        p = os.path.join(root, f)\n"
                 "        with open(p, 'rb') as i, z.open(os.path.normpath(p), 'w') as o: o.write(i.read())\n"
                 "z.close()\" | cat > ../input.zip"},
        ZipMaker{"data in front, offsets not adjusted",
                 "cd src && zip -qr ../plain.zip . && cd .. && head -c 33333 /dev/urandom > input.zip && "
                 "cat plain.zip >> input.zip"},
        ZipMaker{"data in front, offsets adjusted (zip -A)",
                 "cd src && zip -qr ../plain.zip . && cd .. && head -c 33333 /dev/urandom > input.zip && "
                 "cat plain.zip >> input.zip && zip -qA input.zip"},
        // Zip64 inputs: the records and extra fields where their writers put them.
        ZipMaker{"Info-ZIP zip -fz (Zip64 end record, sizes in Zip64 fields)", "cd src && zip -qr -fz ../input.zip ."},
        ZipMaker{"Info-ZIP zip, a member added from a pipe (Zip64 end record)",
                 "cd src && zip -qr ../input.zip . && seq 1 500 | zip -q ../input.zip -"},
        ZipMaker{"Python zipfile force_zip64 (Zip64 local headers)",
                 "cd src && python3 -c \"import os, zipfile\n"
                 "z = zipfile.ZipFile('../input.zip', 'w', zipfile.ZIP_DEFLATED)\n"
                 "for root, dirs, files in sorted(os.walk('.')):\n"
                 "    for f in sorted(files):\n"
                 "        p = os.path.join(root, f)\n"
                 "        with open(p, 'rb') as i, z.open(os.path.normpath(p), 'w', force_zip64=True) as o: o.write(i.read())\n"
                 "z.close()\""},
        ZipMaker{"Zip64 with data in front, offsets not adjusted",
                 "cd src && zip -qr -fz ../plain.zip . && cd .. && head -c 33333 /dev/urandom > input.zip && "
                 "cat plain.zip >> input.zip"}));

// More than 65,535 members (Python's zipfile writes a Zip64 end record for the count):
// wrapped, every member read back by unzip, 7z, Python and qvsfx-cli.
TEST_F(MakeRoundTrip, WrapsAZip64ArchiveOfMoreThan65535Members) {
    ASSERT_EQ(sh("python3 -c \"import zipfile\n"
                 "with zipfile.ZipFile('input.zip', 'w') as z:\n"
                 "    for i in range(70000): z.writestr('d%02d/f%05d.txt' % (i % 50, i), str(i))\""),
              0)
        << err_;
    ASSERT_EQ(make("-o wrapped.exe input.zip"), 0) << err_;
    expect_unzip_test("wrapped.exe");
    EXPECT_EQ(sh("7z t wrapped.exe | grep -q 'Everything is Ok'"), 0) << out_;
    EXPECT_EQ(sh("python3 -c \"import sys, zipfile\n"
                 "z = zipfile.ZipFile('wrapped.exe')\n"
                 "sys.exit(len(z.infolist()) != 70000 or z.read('d49/f69999.txt') != b'69999' or z.testzip())\""),
              0)
        << err_;
    expect_cli_lists("wrapped.exe", 70000);
    sfs::create_directory(dir.file("by-cli"));
    ASSERT_EQ(sh("cd by-cli && " + cli_extract_command(dir.file("wrapped.exe"))), 0) << err_;
    EXPECT_EQ(sh("test \"$(cat by-cli/d00/f00000.txt)$(cat by-cli/d49/f69999.txt)\" = 069999 && "
                 "test \"$(find by-cli -type f | wc -l)\" = 70000"),
              0);
}

TEST_F(MakeRoundTrip, WrappedZipTakesANewComment) {
    make_source("src");
    ASSERT_EQ(sh("cd src && zip -qr ../input.zip . && cd .. && echo old | zip -qz input.zip"), 0);
    test::write_file(dir.file("note.txt"), "Read the manual first.");
    ASSERT_EQ(make("-o a.exe --comment @note.txt input.zip"), 0) << err_;
    ASSERT_EQ(sh("unzip -z a.exe"), 0);
    EXPECT_THAT(out_, ::testing::HasSubstr("Read the manual first."));
    ASSERT_EQ(make("-o b.exe --comment 'Given here' src"), 0) << err_;
    ASSERT_EQ(sh("unzip -z b.exe"), 0);
    EXPECT_THAT(out_, ::testing::HasSubstr("Given here"));
}

// An .ico file: its header, one 16-byte entry per image, the images.
std::string ico_file(uint16_t type, const std::vector<std::pair<std::string, uint32_t>>& images_and_offsets) {
    std::string out;
    auto u16 = [&](uint32_t v) { out += static_cast<char>(v & 0xFF), out += static_cast<char>(v >> 8); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    u16(0), u16(type), u16(static_cast<uint32_t>(images_and_offsets.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images_and_offsets.size());
    for (const auto& [image, given_offset] : images_and_offsets) {
        out += std::string("\x10\x10\x00\x00", 4);  // 16 by 16 pixels
        u16(1), u16(32), u32(static_cast<uint32_t>(image.size())), u32(given_offset ? given_offset : offset);
        offset += static_cast<uint32_t>(image.size());
    }
    for (const auto& kv : images_and_offsets) out += kv.first;
    return out;
}

// A 16-pixel bitmap image's header (the pixels do not matter to the checks).
std::string bitmap_header(uint32_t width, uint32_t height) {
    std::string h(40, '\0');
    auto put = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) h[at + i] = static_cast<char>(v >> (8 * i)); };
    put(0, 40), put(4, width), put(8, height);
    h[12] = 1, h[14] = 32;
    return h + std::string(16 * 16 * 4 + 64, '\x55');
}

const std::string kGoodImage = bitmap_header(16, 32);
const std::string kPng16 = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x20\x08\x06", 26) + "rest";

struct ErrorCase {
    const char* what;
    std::string args;  // run in a directory with src/, input.zip, damaged.zip, big.bin
    int status;
    std::string message;
    std::string icon = "";         // written to bad.ico when given
    const char* environment = "";  // variables for the run
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.what; }

// An .ico that is refused: no output, and what is wrong with it.
ErrorCase bad_icon(const char* what, const std::string& file, const char* message) {
    return ErrorCase{what, "-o out.exe --icon bad.ico src", 1, std::string("the icon bad.ico ") + message, file};
}

class MakeErrors : public MakeRoundTrip, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(MakeErrors, ExitWithAMessageAndLeaveTheOutputAlone) {
    const ErrorCase& k = GetParam();
    make_source("src");
    ASSERT_EQ(sh("cd src && zip -qr ../input.zip . && cd .. && cp input.zip damaged.zip && "
                 "printf 'XX' | dd of=damaged.zip bs=1 seek=0 conv=notrunc 2>/dev/null && "
                 "head -c 400000 /dev/zero > big.bin && echo previous > out.exe && "
                 "printf '\\357\\273\\277Sesame\\r\\n' > bom-pw.txt && "
                 "head -c 12000 /dev/zero | tr '\\0' M > tail-stub.bin && cp tail-stub.bin tail-stub8.bin && "
                 "printf 'QV\\t\\n' >> tail-stub.bin && printf 'QV\\t\\n\\024\\0\\024\\0' >> tail-stub8.bin && "
                 "mkdir gone-src loop-src && echo x > gone-src/a.txt && ln -s nowhere gone-src/gone.txt && "
                 "echo x > loop-src/a.txt && ln -s loop loop-src/loop"),
              0);
    if (!k.icon.empty()) test::write_file(dir.file("bad.ico"), k.icon);
    EXPECT_EQ(sh(std::string(k.environment) + " " + sq(make_) + " " + stub_option_ + k.args), k.status)
        << k.what << ": " << err_;
    EXPECT_THAT(err_, ::testing::HasSubstr(k.message)) << k.what;
    EXPECT_EQ(test::read_file(dir.file("out.exe")), "previous\n") << k.what;
    EXPECT_EQ(sh("test -z \"$(ls | grep -i '^qvm.*\\.tmp$')\""), 0) << k.what << ": a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MakeErrors,
    ::testing::Values(
        ErrorCase{"no such input", "-o out.exe missing", 1, "cannot find missing"},
        ErrorCase{"unknown option", "-o out.exe --shiny src", 2, "unknown option '--shiny'"},
        ErrorCase{"no output", "src", 2, "no output given"},
        // An empty file name is not the option's absence: no silent plain archive, no
        // default stub in place of the one asked for.
        ErrorCase{"empty password file name", "-o out.exe --password-file '' src", 2,
                  "--password-file takes a file name, not an empty value"},
        ErrorCase{"empty stub name", "-o out.exe --stub= src", 2, "--stub takes a file name"},
        ErrorCase{"empty icon name", "-o out.exe --icon '' src", 2, "--icon takes a file name"},
        ErrorCase{"empty manifest name", "-o out.exe --manifest= src", 2, "--manifest takes a file name"},
        ErrorCase{"empty output name", "-o '' src", 2, "--output takes a file name"},
        ErrorCase{"caption too long", "-o out.exe --caption " + std::string(261, 'c') + " src", 2,
                  "the self-extractor keeps 260"},
        ErrorCase{"bar in a group field", "-o out.exe --group 'A|B' --group-command x src", 2, "separates fields"},
        ErrorCase{"password on the command line", "-o out.exe --password=secret src", 2, "visible to every user"},
        ErrorCase{"password for a zip", "-o out.exe --password-file input.zip input.zip", 2,
                  "a .zip input is taken as it is"},
        ErrorCase{"stub too large", "-o out.exe --stub big.bin src", 1, "first 300000 bytes"},
        // The signature in the stub's last bytes, after its last multiple of 12: the zero
        // filler would complete a header that the self-extractor finds first.
        ErrorCase{"stub ending in the block signature", "-o out.exe --stub tail-stub.bin src", 1,
                  "holds a configuration header at offset 12000"},
        ErrorCase{"stub ending in the block signature and version", "-o out.exe --stub tail-stub8.bin src", 1,
                  "holds a configuration header at offset 12000"},
        ErrorCase{"stub missing", "-o out.exe --stub nothing.exe src", 1, "cannot read the stub nothing.exe"},
#ifndef _WIN32
        // A link to nothing is a file of the folder that cannot be read, not one left out.
        ErrorCase{"link to nothing in the folder", "-o out.exe gone-src", 1, "cannot read gone-src/gone.txt"},
        ErrorCase{"link to itself in the folder", "-o out.exe loop-src", 1, "cannot read loop-src/loop"},
#endif
        // A file that cannot be read is a failure, as for the password file and the icon.
        ErrorCase{"comment file missing", "-o out.exe --comment @nothing.txt src", 1,
                  "cannot read the comment file nothing.txt"},
        ErrorCase{"password file missing", "-o out.exe --password-file nothing.txt src", 1,
                  "cannot read the password file nothing.txt"},
        // Sesame is what the publisher sees and the user types; the mark would be in the keys.
        ErrorCase{"password file with a byte-order mark", "-o out.exe --password-file bom-pw.txt src", 1,
                  "begins with a UTF-8 byte-order mark"},
        ErrorCase{"comment file not named", "-o out.exe --comment @ src", 2, "--comment @FILE takes a file name"},
        ErrorCase{"damaged zip", "-o out.exe damaged.zip", 1, "damaged"},
        ErrorCase{"not a zip", "-o out.exe big.bin", 1, "not a ZIP archive"},
        ErrorCase{"output in a missing folder", "-o nowhere/out.exe src", 1, "cannot create a file in nowhere"},
        ErrorCase{"resources for a stub that is not a Windows program", "-o out.exe --elevate --stub big.bin src", 1,
                  "is not a Windows program"},
        ErrorCase{"unknown version key", "-o out.exe --version-info Colour=red src", 2,
                  "with KEY one of Comments, CompanyName"},
        ErrorCase{"version key twice", "-o out.exe --version-info ProductName=a --version-info ProductName=b src", 2,
                  "gives ProductName twice"},
        ErrorCase{"version numbers", "-o out.exe --product-version 1.2.x src", 2, "up to four numbers"},
        ErrorCase{"version number too large", "-o out.exe --file-version 1.65536 src", 2, "0 to 65535"},
        ErrorCase{"bad SOURCE_DATE_EPOCH", "-o out.exe src", 2, "SOURCE_DATE_EPOCH takes a number", "",
                  "SOURCE_DATE_EPOCH=soon"},
        bad_icon("a text file", "not an icon at all\n", "is not an icon file (.ico)"),
        bad_icon("an icon shorter than a header", std::string("\0\0\1", 3), "is too short"),
        bad_icon("a cursor", ico_file(2, {{kGoodImage, 0}}), "is not an icon file (.ico)"),
        bad_icon("an icon without images", ico_file(1, {}), "holds no image"),
        bad_icon("icon entries cut short", ico_file(1, {{kGoodImage, 0}}).substr(0, 14), "is cut short"),
        bad_icon("icon image past the end", ico_file(1, {{kGoodImage, 0}}).substr(0, 200),
                 "is damaged: image 1 lies outside the file"),
        bad_icon("icon image over the entries", ico_file(1, {{kGoodImage, 0}, {kGoodImage, 8}}),
                 "is damaged: image 2 lies outside the file"),
        bad_icon("icon image neither bitmap nor PNG", ico_file(1, {{kGoodImage, 0}, {std::string(300, 'x'), 0}}),
                 "is damaged: image 2 is neither a bitmap nor a PNG image"),
        bad_icon("icon bitmap of another size", ico_file(1, {{bitmap_header(32, 64), 0}}),
                 "is damaged: image 1 is not the size its entry gives"),
        bad_icon("icon PNG of another size", ico_file(1, {{kPng16, 0}}),
                 "is damaged: image 1 is not the size its entry gives"),
        ErrorCase{"icon missing", "-o out.exe --icon none.ico src", 1, "cannot read the icon none.ico"},
        ErrorCase{"manifest without an assembly", "-o out.exe --manifest big.bin src", 1,
                  "is not an application manifest"}));

// A Windows program of one section (PE32, 4 KiB sections, 512-byte file blocks, headers
// of 512 bytes), its section at `address` taking `memory_size` bytes in memory.
std::string one_section_program(uint32_t address, uint32_t memory_size) {
    std::string f(0x400, '\0');
    auto put16 = [&](size_t at, uint32_t v) { f[at] = static_cast<char>(v), f[at + 1] = static_cast<char>(v >> 8); };
    auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
    f[0] = 'M', f[1] = 'Z';
    put32(0x3C, 0x40);
    f.replace(0x40, 4, std::string("PE\0\0", 4));
    put16(0x44, 0x14C), put16(0x46, 1), put16(0x54, 0xE0), put16(0x56, 0x102);  // i386, 1 section
    const size_t o = 0x58;  // the optional header
    put16(o, 0x10B), put32(o + 16, address), put32(o + 28, 0x400000);
    put32(o + 32, 0x1000), put32(o + 36, 0x200), put16(o + 48, 4);
    put32(o + 56, address + 0x1000), put32(o + 60, 0x200), put16(o + 68, 2), put32(o + 92, 16);
    const size_t h = o + 0xE0;  // the section header
    f.replace(h, 5, ".text");
    put32(h + 8, memory_size), put32(h + 12, address), put32(h + 16, 0x200), put32(h + 20, 0x200);
    put32(h + 36, 0x60000020);
    f[0x200] = '\xC3';
    return f;
}

// The builder places the resources after the program's last section: a section table
// that would put them over the headers or past the 32-bit address space is refused,
// not made into a program that no loader would start. A stub whose resources are all
// numbered (it has no name strings) keeps every byte of them, the first one's too.
TEST_F(MakeRoundTrip, StubSectionsLeaveRoomForTheResources) {
    make_source("src");
    test::write_file(dir.file("app.ico"), ico_file(1, {{kGoodImage, 0}}));
    struct Case {
        const char* what;
        uint32_t address, memory_size;
        int status;
    } cases[] = {
        {"an ordinary section", 0x1000, 0x200, 0},
        {"the section over the headers", 0, 0x200, 1},
        {"the section up to the last page", 0x1000, 0xFFFFE000, 1},
        {"the section to the end of the address space", 0x1000, 0xFFFFF000, 1},
    };
    for (const Case& k : cases) {
        test::write_file(dir.file("program.exe"), one_section_program(k.address, k.memory_size));
        sfs::remove(dir.file("out.exe"));
        EXPECT_EQ(sh(sq(make_) + " --stub program.exe --icon app.ico --file-version 1.2 --elevate -o out.exe src"),
                  k.status)
            << k.what << ": " << err_;
        if (k.status == 0) {
            ASSERT_EQ(sh("python3 " + sq(env("PE_READER")) + " out.exe app.ico"), 0) << err_;
            for (const char* line : {"layout: consistent\n", "icon images: those of the .ico\n",
                                     "version: file 1.2.0.0, "})
                EXPECT_THAT(out_, ::testing::HasSubstr(line)) << k.what;
            continue;
        }
        EXPECT_THAT(err_, ::testing::HasSubstr("has an inconsistent section table")) << k.what;
        EXPECT_FALSE(sfs::exists(dir.file("out.exe"))) << k.what;
    }
}

// The version resource's blocks have 16-bit lengths: texts that would take more than
// 65,535 bytes are refused with no output, not written as a resource that Windows and
// --info read as damaged. Texts just short of that are written and read back whole.
TEST_F(MakeRoundTrip, VersionTextsBeyondTheResourceLengthAreRefused) {
    make_source("src");
    test::write_file(dir.file("program.exe"), one_section_program(0x1000, 0x200));
    struct Case {
        const char* what;
        size_t characters;  // of the Comments text; UTF-16 in the resource, two bytes each
        int status;
    } cases[] = {{"a long text that fits", 32000, 0}, {"a text past the length fields", 40000, 1}};
    for (const Case& k : cases) {
        test::write_file(dir.file("out.exe"), "previous\n");
        std::string comments(k.characters, 'c');
        EXPECT_EQ(sh(sq(make_) + " --stub program.exe --version-info Comments=" + comments + " -o out.exe src"),
                  k.status)
            << k.what << ": " << err_;
        if (k.status != 0) {
            EXPECT_THAT(err_, ::testing::HasSubstr("which holds 65535")) << k.what;
            EXPECT_TRUE(test::read_file(dir.file("out.exe")) == "previous\n") << k.what << ": the output was replaced";
            continue;
        }
        ASSERT_EQ(sh(sq(make_) + " --info out.exe"), 0) << err_;
        EXPECT_THAT(out_, ::testing::Not(::testing::HasSubstr("Version: damaged"))) << k.what;
        EXPECT_THAT(out_, ::testing::HasSubstr("  Comments: " + comments + "\n")) << k.what;
    }
}

TEST_F(MakeRoundTrip, OutputInsideThePackedFolderIsNotPackedIntoItself) {
    make_source("src");
    ASSERT_EQ(make("-o src/setup.exe src"), 0) << err_;
    ASSERT_EQ(sh("unzip -Z1 src/setup.exe"), 0);
    EXPECT_THAT(out_, ::testing::Not(::testing::HasSubstr("setup.exe")));
    EXPECT_THAT(out_, ::testing::Not(::testing::HasSubstr(".TMP")));
    // Once it exists, it is a file of the folder: not replaced.
    std::string first = test::read_file(dir.file("src/setup.exe"));
    EXPECT_EQ(make("-o src/setup.exe src"), 1);
    EXPECT_THAT(err_, ::testing::HasSubstr("a file of the folder being packed"));
    EXPECT_EQ(test::read_file(dir.file("src/setup.exe")), first);
}

struct InputCase {
    const char* what;
    // in a folder with src/, io/, input.zip, pw.txt, note.txt, own-stub.bin, program.exe (a
    // Windows program), app.ico, app.manifest and links
    const char* args;
    const char* victim;  // the input that must stay as it was
    const char* message;
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.what; }

class OutputNeverReplacesAnInput : public MakeRoundTrip, public ::testing::WithParamInterface<InputCase> {};

TEST_P(OutputNeverReplacesAnInput, RefusedAndTheInputKept) {
    const InputCase& k = GetParam();
    make_source("src");
    ASSERT_EQ(sh("mkdir io && echo keep > io/keep.txt && (cd src && zip -qr ../input.zip .) && "
                 "echo Sesame > pw.txt && echo note > note.txt && ln src/numbers.txt hard-link.exe && "
                 "ln -s input.zip soft-link.exe && head -c 20000 /dev/zero > own-stub.bin"),
              0);
    // The resource inputs are taken only with a Windows stub, so that one is a program.
    test::write_file(dir.file("program.exe"), one_section_program(0x1000, 0x200));
    test::write_file(dir.file("app.ico"), ico_file(1, {{kGoodImage, 0}}));
    test::write_file(dir.file("app.manifest"),
                     "<assembly><trustInfo><security><requestedPrivileges>"
                     "<requestedExecutionLevel level=\"asInvoker\"/></requestedPrivileges></security></trustInfo></assembly>");
    std::string before = test::read_file(dir.file(k.victim));
    EXPECT_EQ(sh(sq(make_) + " " + k.args), 1) << k.what << ": " << err_;
    EXPECT_THAT(err_, ::testing::HasSubstr(k.message)) << k.what;
    EXPECT_EQ(test::read_file(dir.file(k.victim)), before) << k.what;
    EXPECT_EQ(sh("test -z \"$(ls . io src | grep -i '^qvm.*\\.tmp$')\""), 0) << k.what << ": a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputNeverReplacesAnInput,
    ::testing::Values(
        InputCase{"a file of the folder", "--stub own-stub.bin -o io/keep.txt io", "io/keep.txt",
                  "the output io/keep.txt is io/keep.txt, a file of the folder being packed"},
        InputCase{"a file deeper in the folder", "--stub own-stub.bin -o src/docs/deeper/deep.txt src",
                  "src/docs/deeper/deep.txt", "a file of the folder being packed"},
        InputCase{"a hard link to a file of the folder", "--stub own-stub.bin -o hard-link.exe src",
                  "src/numbers.txt", "a file of the folder being packed"},
        InputCase{"the .zip taken", "--stub own-stub.bin -o input.zip input.zip", "input.zip",
                  "the output input.zip is the input input.zip"},
        InputCase{"a link to the .zip taken", "--stub own-stub.bin -o soft-link.exe input.zip", "input.zip",
                  "is the input input.zip"},
        InputCase{"the stub", "--stub own-stub.bin -o own-stub.bin src", "own-stub.bin", "is the stub own-stub.bin"},
        InputCase{"the password file", "--stub own-stub.bin --password-file pw.txt -o pw.txt src", "pw.txt",
                  "is the password file pw.txt"},
        InputCase{"the comment file", "--stub own-stub.bin --comment @note.txt -o note.txt src", "note.txt",
                  "is the comment file note.txt"},
        InputCase{"the icon", "--stub program.exe --icon app.ico -o app.ico src", "app.ico", "is the icon app.ico"},
        InputCase{"the manifest", "--stub program.exe --manifest app.manifest -o app.manifest src", "app.manifest",
                  "is the manifest app.manifest"},
        InputCase{"a folder", "--stub own-stub.bin -o io src", "io/keep.txt", "the output io is a folder"}));

// Links to folders: skipped and named by default; followed with --follow-links, except
// back into a folder that holds them (a loop) or to a folder packed already. Named
// pipes, sockets and devices (also behind a link): skipped and named.
struct LinkCase {
    const char* what;
    const char* links;    // made in src/ (which holds a.txt, sub/b.txt) beside ext/ (c.txt)
    const char* options;
    const char* members;  // unzip -Z1, sorted, joined by " "
    const char* said;     // on standard error; "" for nothing
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.what; }

class FolderLinks : public MakeRoundTrip, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(FolderLinks, AreFollowedOnlyWhenAskedAndNeverInALoop) {
    const LinkCase& k = GetParam();
    ASSERT_EQ(sh(std::string("mkdir -p src/sub ext && echo a > src/a.txt && echo b > src/sub/b.txt && "
                             "echo c > ext/c.txt && cd src && ") + k.links),
              0);
    ASSERT_EQ(make(std::string("-q -o out.exe ") + k.options + " src"), 0) << k.what << ": " << err_;
    std::string said = err_;
    ASSERT_EQ(sh("unzip -Z1 out.exe | LC_ALL=C sort | tr '\\n' ' '"), 0);
    EXPECT_EQ(out_, std::string(k.members) + " ") << k.what;
    if (*k.said) {
        EXPECT_THAT(said, ::testing::HasSubstr(k.said)) << k.what;
    } else {
        EXPECT_EQ(said, "") << k.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderLinks,
    ::testing::Values(
        LinkCase{"a loop, not followed", "ln -s .. sub/up", "", "a.txt sub/ sub/b.txt",
                 "skipped src/sub/up: a link to a folder (--follow-links packs what it leads to)"},
        LinkCase{"a loop, followed", "ln -s .. sub/up && ln -s . self", "--follow-links", "a.txt sub/ sub/b.txt",
                 "skipped src/self: it leads back into a folder that holds it (a loop)"},
        LinkCase{"a fan-out, followed", "ln -s sub l1 && ln -s sub l2 && ln -s l1 l3", "--follow-links",
                 "a.txt sub/ sub/b.txt", "skipped src/l3: it leads to src/sub, packed already"},
        LinkCase{"a fan-out to a folder outside, followed", "ln -s ../ext l1 && ln -s ../ext l2", "--follow-links",
                 "a.txt l1/ l1/c.txt sub/ sub/b.txt", "skipped src/l2: it leads to src/l1, packed already"},
        LinkCase{"a folder outside, followed", "ln -s ../ext outside", "--follow-links",
                 "a.txt outside/ outside/c.txt sub/ sub/b.txt", ""},
        LinkCase{"a folder outside, not followed", "ln -s ../ext outside", "", "a.txt sub/ sub/b.txt",
                 "skipped src/outside: a link to a folder"},
        LinkCase{"a link to a file is packed as the file", "ln -s ../ext/c.txt c-link.txt", "",
                 "a.txt c-link.txt sub/ sub/b.txt", ""},
        // Reading these would wait for a writer for ever, or never end.
        LinkCase{"a named pipe is skipped", "mkfifo sub/pipe", "", "a.txt sub/ sub/b.txt",
                 "skipped src/sub/pipe: not a file (a named pipe, socket or device)"},
        LinkCase{"a socket is skipped", "python3 -c \"import socket; socket.socket(socket.AF_UNIX).bind('sock')\"", "",
                 "a.txt sub/ sub/b.txt", "skipped src/sock: not a file (a named pipe, socket or device)"},
        LinkCase{"a link to a device is skipped", "ln -s /dev/zero zero", "", "a.txt sub/ sub/b.txt",
                 "skipped src/zero: not a file (a named pipe, socket or device)"}));

// Names that the self-extractor could not make as they are: refused before anything is
// written, each one said, for the Windows self-extractor (the default stub) and, for what
// no system takes, for a stub of any system. The case where nothing is wrong shows that
// the same names pack where they can be made.
struct NameCase {
    const char* what;
    const char* files;  // made in src/, one per word (a word ending in "/" a folder)
    bool windows;       // the default stub; else the stub of this system
    const char* options;
    const char* said;   // on standard error, "" when the folder packs
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

class UnfitNames : public MakeRoundTrip, public ::testing::WithParamInterface<NameCase> {};

TEST_P(UnfitNames, AreRefusedBeforeAnythingIsWritten) {
    const NameCase& k = GetParam();
    if (k.windows && env("QVSFX_WINDOWS_STUB").empty()) GTEST_SKIP() << "no Windows self-extractor configured";
    ASSERT_EQ(sh(std::string("mkdir src && cd src && for f in ") + k.files +
                 "; do case $f in */) mkdir -p \"$f\" ;; *) mkdir -p \"$(dirname \"$f\")\" && echo x > \"$f\" ;; esac; done"),
              0);
    test::write_file(dir.file("out.exe"), "previous\n");
    std::string stub = k.windows ? "" : stub_option_;
    int status = sh(sq(make_) + " -q " + stub + k.options + " -o out.exe src");
    if (!*k.said) {
        EXPECT_EQ(status, 0) << k.what << ": " << err_;
        return;
    }
    EXPECT_EQ(status, 1) << k.what;
    EXPECT_THAT(err_, ::testing::HasSubstr(k.said)) << k.what;
    EXPECT_THAT(err_, ::testing::HasSubstr("rename them. Nothing was written")) << k.what;
    EXPECT_TRUE(test::read_file(dir.file("out.exe")) == "previous\n") << k.what << ": the output was replaced";
    // No temporary file is left.
    sh("ls | grep -v -x -e out.exe -e src -e small-stub.bin -e stdout.txt -e stderr.txt");
    EXPECT_EQ(out_, "") << k.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnfitNames,
    ::testing::Values(
        NameCase{"a backslash", "'a\\b' a/c", false, "", "a\\b: \"\\\" is a folder separator in an archive"},
        NameCase{"a colon", "'x:y'", false, "", "x:y: \":\" names a drive or a stream"},
        NameCase{"not UTF-8", "$(printf 'bad\\377')", false, "", "bad\\xff: the name is not UTF-8"},
        NameCase{"a character Windows names cannot hold", "'q?.txt' ok.txt", true, "",
                 "q?.txt: Windows names cannot hold control characters or * ? \" < > |"},
        NameCase{"a control character", "$(printf 'Icon\\r')", true, "", "Icon\\x0d: Windows names cannot hold"},
        NameCase{"a trailing dot in a folder", "'d./f.txt'", true, "",
                 "d./: Windows drops the dots and blanks at the end of a name"},
        NameCase{"a device name", "sub/COM1.log", true, "", "sub/COM1.log: Windows opens a device for this name"},
        NameCase{"names that differ in case", "README readme", true, "",
                 "readme: Windows takes it for README, whose name differs only in case"},
        NameCase{"non-ASCII names that differ in case", "$(printf '\\303\\211t\\303\\251') $(printf '\\303\\251T\\303\\211')", true, "",
                 "Windows takes it for \xc3\x89t\xc3\xa9, whose name differs only in case"},
        NameCase{"a file and a folder that differ in case", "Docs docs/a.txt", true, "",
                 "docs/: Windows takes it for Docs"},
        NameCase{"files of one name, flat", "a/x.txt b/x.txt", false, "--flat",
                 "b/x.txt: extracted into the same file as a/x.txt (--flat)"},
        NameCase{"what this system's self-extractor can make", "'q?.txt' README readme sub/COM1.log 'd./f.txt'", false, "", ""},
        NameCase{"folders that differ in case, and a file of one name in two folders", "A/x.txt a/y.txt b/x.txt", true, "", ""}));

#ifndef _WIN32
// Ctrl-C or a termination request while the output is written: the temporary file goes,
// the output stays as it was. The stub is a named pipe that nobody writes, so the
// builder waits in the middle of its output until the signal comes.
class Interrupted : public MakeRoundTrip, public ::testing::WithParamInterface<int> {};

TEST_P(Interrupted, RemovesTheTemporaryFile) {
    int number = GetParam();
    make_source("src");
    ASSERT_EQ(::mkfifo(dir.file("stub.fifo").c_str(), 0600), 0);
    test::write_file(dir.file("out.exe"), "previous\n");
    std::string output = dir.file("out.exe"), stub = dir.file("stub.fifo"), input = dir.file("src");
    std::vector<std::string> args = {make_, "-q", "--stub", stub, "-o", output, input};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Started directly, not from a shell, which would have the job ignore SIGINT.
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, make_.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    auto temporary_files = [&] {
        int n = 0;
        for (const auto& e : sfs::directory_iterator(dir.path()))
            if (e.path().extension() == ".TMP") ++n;
        return n;
    };
    for (int i = 0; i < 200 && temporary_files() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_EQ(temporary_files(), 1) << "the builder made no temporary file";
    ::kill(pid, number);
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 200 && (ended = ::waitpid(pid, &status, WNOHANG)) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if (ended == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "the builder did not end after signal " << number;
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << "it ends as the signal ends it";
    EXPECT_EQ(temporary_files(), 0);
    EXPECT_EQ(test::read_file(output), "previous\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted, ::testing::Values(SIGINT, SIGTERM, SIGHUP));
#endif

TEST_F(MakeRoundTrip, HelpNamesTheStubAndTheOptions) {
    ASSERT_EQ(make("--help"), 0);
    for (const char* text : {"--stub FILE", "qvsfx.exe", "--password-file", "--extension MARKER.EXT=COMMAND",
                             "--follow-links", "--flat",
                             "--overwrite=prompt|always|never", "--comment TEXT|@FILE"})
        EXPECT_THAT(out_, ::testing::HasSubstr(text));
}

TEST_F(MakeRoundTrip, PublisherResourcesFromLinux) {
    // The Linux qvsfx-make edits the Windows stub's resources; the tests' own PE reader
    // (tests/wine/pe_reader.py) reads them back.
    std::string windows_stub = (sfs::path(make_).parent_path() / "qvsfx.exe").string();
    if (env("QVSFX_WINDOWS_STUB").empty() || !test::file_exists(windows_stub))
        GTEST_SKIP() << "this build has no Windows self-extractor beside qvsfx-make";
    make_source("src");
    std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10\x08\x06", 26) + "data";
    test::write_file(dir.file("app.ico"), ico_file(1, {{kGoodImage, 0}, {png, 0}}));
    ASSERT_EQ(make("-o setup.exe --stub " + sq(windows_stub) + " --icon app.ico --version-info 'LegalCopyright=\u00a9 Acme' "
                   "--product-version 1.2.3.4 --file-version 5.6 --elevate src"),
              0)
        << err_;
    ASSERT_EQ(sh("PYTHONIOENCODING=utf-8 python3 " + sq(env("PE_READER")) + " setup.exe app.ico"), 0) << err_;
    for (const char* line : {"layout: consistent\n", "checksum: right\n", "icon: 16x16 32-bit, 16x16 32-bit\n",
                             "icon images: those of the .ico\n", "version: file 5.6.0.0, product 1.2.3.4\n",
                             "version text: LegalCopyright=\u00a9 Acme\n", "version text: FileVersion=5.6\n",
                             "execution level: requireAdministrator\n"})
        EXPECT_THAT(out_, ::testing::HasSubstr(line));
    expect_unzip_test("setup.exe");
    expect_cli_lists("setup.exe", 9);
}

TEST_F(MakeRoundTrip, SameFolderGivesTheSameBytes) {
    make_source("src");
    // A copy with the files' times kept and other folder times: the folders take the
    // newest time of what they hold, so both builds are the same.
    ASSERT_EQ(sh("cp -a src copy && touch -d '2020-05-06 07:08:10' copy copy/docs copy/empty-dir && "
                 "touch -d '2011-03-04 05:06:08' src/empty-dir"),
              0);
    ASSERT_EQ(make("-o a.exe src"), 0) << err_;
    ASSERT_EQ(make("-o b.exe copy"), 0) << err_;
    EXPECT_EQ(test::read_file(dir.file("a.exe")), test::read_file(dir.file("b.exe")));
    ASSERT_EQ(sh("TZ=UTC zipinfo -T a.exe"), 0) << err_;
    EXPECT_THAT(out_, ::testing::HasSubstr("20110304.050608 docs/"));
    EXPECT_THAT(out_, ::testing::HasSubstr("19800101.000000 empty-dir/"));
}

// The 259-byte limit is the member name's, which the self-extractor makes below its
// destination: a folder packed from deep down, given by its full path, is taken; a
// name of 260 bytes is refused with no output.
TEST_F(MakeRoundTrip, DeepFolderPacksAndOnlyOverLongNamesAreRefused) {
    std::string deep = dir.file(std::string(120, 'p') + "/" + std::string(120, 'q'));
    ASSERT_EQ(sh("mkdir -p " + sq(deep + "/pkg/sub") + " && echo hi > " + sq(deep + "/pkg/sub/readme.txt")), 0);
    ASSERT_GE(deep.size() + 19, 260u) << "the folder is not deep enough";
    ASSERT_EQ(make("-o deep.exe " + sq(deep + "/pkg")), 0) << err_;
    ASSERT_EQ(sh("unzip -Z1 deep.exe"), 0) << err_;
    EXPECT_EQ(out_, "sub/\nsub/readme.txt\n");
    std::string longest = std::string(200, 'd') + "/" + std::string(58, 'f');  // 259 bytes
    ASSERT_EQ(sh("mkdir -p names/" + std::string(200, 'd') + " && echo a > names/" + longest), 0);
    EXPECT_EQ(make("-o names.exe names"), 0) << err_;
    // One byte more, for a file, or for a folder with its "/".
    for (const std::string& longer : {"echo b > names/" + longest + "g", "mkdir names/" + longest.substr(0, 200) + "/" +
                                                                       std::string(58, 'e')}) {
        ASSERT_EQ(sh("rm -rf names && mkdir -p names/" + std::string(200, 'd') + " && " + longer), 0);
        EXPECT_EQ(make("-o names.exe names"), 1) << longer;
        EXPECT_THAT(err_, ::testing::HasSubstr("is longer than Windows takes")) << longer;
    }
}

// A file time before 1980 (here the first second of 1970, as trees built for
// reproducibility often have) has no DOS stamp: the member takes 1980-01-01, never the
// stamp 0 that unzip shows as 1980-00-00 and every extractor turns into a day of 1979.
TEST_F(MakeRoundTrip, TimesBefore1980BecomeTheFirstDosDay) {
    ASSERT_EQ(sh("mkdir early && echo x > early/old.txt && touch -d @1 early/old.txt early"), 0);
    ASSERT_EQ(sh("TZ=UTC " + sq(make_) + " " + stub_option_ + "-o early.exe early"), 0) << err_;
    ASSERT_EQ(sh("TZ=UTC zipinfo -T early.exe"), 0) << err_;
    EXPECT_THAT(out_, ::testing::HasSubstr("19800101.000000 old.txt")) << out_;
    sfs::create_directory(dir.file("out"));
    ASSERT_EQ(sh("cd out && TZ=UTC " + cli_extract_command(dir.file("early.exe")) +
                 " && TZ=UTC date -r old.txt +%Y-%m-%d"),
              0)
        << err_;
    EXPECT_THAT(out_, ::testing::HasSubstr("1980-01-01")) << out_;
}

TEST_F(MakeRoundTrip, SourceDateEpochClampsNewerTimes) {
    make_source("src");
    ASSERT_EQ(sh("touch -d '1999-12-31 23:59:58' src/numbers.txt"), 0);
    // 2005-01-01 00:00:00 UTC: the older file keeps its time, the rest take the epoch;
    // the option wins over the variable.
    for (const std::string& how : {std::string("SOURCE_DATE_EPOCH=1104537600 ") + sq(make_) + " " + stub_option_,
                                   "SOURCE_DATE_EPOCH=0 " + sq(make_) + " " + stub_option_ + "--source-date-epoch 1104537600 "}) {
        ASSERT_EQ(sh("TZ=UTC " + how + "-o clamped.exe src"), 0) << err_;
        ASSERT_EQ(sh("TZ=UTC zipinfo -T clamped.exe"), 0) << err_;
        EXPECT_THAT(out_, ::testing::HasSubstr("19991231.235958 numbers.txt"));
        EXPECT_THAT(out_, ::testing::HasSubstr("20050101.000000 docs/deeper/deep.txt"));
        EXPECT_THAT(out_, ::testing::HasSubstr("20050101.000000 empty-dir/"));
        EXPECT_THAT(out_, ::testing::Not(::testing::HasSubstr(" 2011")));
    }
}

TEST_F(MakeRoundTrip, InfoTellsWhatASelfExtractorHolds) {
    make_source("src");
    ASSERT_EQ(make("-o setup.exe --caption 'Hello Setup' --dest 'C:\\HELLO' --run 'notepad %0README.TXT' "
                   "--run-after --recreate-dirs --overwrite=never src"),
              0)
        << err_;
    ASSERT_EQ(sh(sq(make_) + " --info setup.exe"), 0) << err_;
    // Sanitizer builds bring a stub of their own, which is no program.
    bool native = stub_option_.find("small-stub") == std::string::npos;
    EXPECT_THAT(out_, ::testing::HasSubstr(native ? "Stub: native, " : "Stub: unknown, ")) << out_;
    for (const char* line : {"Signed: no", "Caption: Hello Setup", "Destination: C:\\HELLO",
                             "Run after extraction: notepad %0README.TXT",
                             "Options: --recreate-dirs --overwrite=never --run-after", "Members: 9, ",
                             "       150,000  docs/noise.bin\n", "             0  empty-dir/\n"})
        EXPECT_THAT(out_, ::testing::HasSubstr(line)) << out_;
    // A file named without an extension is read as named (a self-extractor copied to
    // "setup" on Linux), not as "setup.zip".
    ASSERT_EQ(sh("cp setup.exe setup && " + sq(make_) + " --info setup"), 0) << err_;
    EXPECT_THAT(out_, ::testing::HasSubstr("Members: 9, ")) << out_;
    // The bootstrapper's flag, which needs the command it runs.
    ASSERT_EQ(make("-o boot.exe --temp-run --run 'setup2.exe /install' src"), 0) << err_;
    ASSERT_EQ(sh(sq(make_) + " --info boot.exe"), 0) << err_;
    EXPECT_THAT(out_, ::testing::HasSubstr("Options: --recreate-dirs --temp-run\n")) << out_;
    EXPECT_EQ(make("-o boot2.exe --temp-run src"), 2);
    EXPECT_THAT(err_, ::testing::HasSubstr("--temp-run needs --run"));
    // Names from the file reach the terminal with their control characters escaped.
    ASSERT_EQ(sh("python3 -c \"import zipfile; zipfile.ZipFile('odd.zip', 'w').writestr('a\\x1b]0;t\\x07b.txt', "
                 "'x')\""),
              0)
        << err_;
    ASSERT_EQ(make("-o odd.exe odd.zip"), 0) << err_;
    ASSERT_EQ(sh(sq(make_) + " --info odd.exe"), 0) << err_;
    EXPECT_THAT(out_, ::testing::HasSubstr("  a\\x1b]0;t\\x07b.txt\n")) << out_;
    EXPECT_EQ(out_.find('\x1b'), std::string::npos) << out_;
    // A file that is no self-extractor: the engine's message for a damaged archive, and
    // its number plus 60.
    test::write_file(dir.file("plain.txt"), "hello\n");
    EXPECT_EQ(sh(sq(make_) + " --info plain.txt"), 122) << out_ << err_;
    EXPECT_THAT(out_, ::testing::HasSubstr("Configuration: none"));
    EXPECT_THAT(err_, ::testing::HasSubstr("File too small for valid .ZIP data"));
}

}  // namespace
