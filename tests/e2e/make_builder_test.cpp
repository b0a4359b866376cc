// qvsfx-make's parts driven in-process (natively and under Wine): a folder packed into
// a self-extractor and read back through the engine's own archive and configuration
// readers, .zip inputs wrapped with their offsets moved, and the command line's checks
// of the configuration texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "apps/qvsfx_make.h"
#include "apps/qvsfx_make_compress.h"
#include "extract/archive_session.h"
#include "engine/program_state.h"
#include "platform/fs.h"
#include "sfxconfig/sfx_config.h"
#include "engine/report.h"
#include "engine/startup.h"
#include "test_support.h"
#include "zip_builder.h"

namespace {

namespace sfs = std::filesystem;

// Builds n bytes from a linear congruential generator. The uint32_t arithmetic wraps at 2^32, and
// each byte is bits 23 to 30 of the state, since the low bits of such a generator repeat after
// short cycles. The same n and seed give the same bytes on each run, so a test can rely on the
// data being incompressible.
std::string pseudo_random(size_t n, uint32_t seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        s[i] = static_cast<char>(seed >> 23);
    }
    return s;
}

// What a member holds once read back: its name as the engine converted it, its data,
// and the header fields that matter here.
struct ReadMember {
    // For method 8 this is the inflated text; otherwise it is the bytes as they lie in the
    // archive.
    std::string data;
    uint16_t method = 0;
    uint16_t flags = 0;
    // The high byte names the host system whose rules the attributes follow: 0 for MS-DOS, 10 for
    // Windows NTFS.
    uint16_t made_by = 0;
    uint32_t attributes = 0;
    // The DOS date is in the high 16 bits and the DOS time in the low 16.
    uint32_t dos_stamp = 0;
    // True when both the checksum and the length of data agree with the central header.
    bool crc_ok = false;
};

// Inflates one member in a single call. The buffer has exactly the size the header gives, so a
// stream that holds more never reaches Z_STREAM_END and yields the marker text. A stream that
// holds less leaves zeros at the end, which the caller's checksum catches.
std::string inflate_raw(const std::string& packed, size_t size) {
    std::string out(size, '\0');
    z_stream z{};
    // Negative window bits select raw deflate: a ZIP member has no zlib header or trailer, and
    // zlib would reject it otherwise.
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int status = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return status == Z_STREAM_END ? out : "<inflate failed>";
}

// Opens path through the engine's archive reader, which takes whole-file offsets only.
std::unique_ptr<ArchiveSession> open_session(const std::string& path) {
    auto session = std::make_unique<ArchiveSession>();
    // The engine gets a raw pointer while the returned unique_ptr keeps ownership, so the pointer
    // has to be cleared again: read_back does it itself, and for the other callers
    // Builder::TearDown does.
    set_archive_session(session.get());
    session->set_archive_name(path.c_str());
    // This is the engine's overload, chosen by its ArchiveSession argument, and not a recursive
    // call.
    open_session(*session);
    return session;
}

// Reads every member of path.
std::map<std::string, ReadMember> read_back(const std::string& path) {
    // Keyed by name, so the archive's order is lost and two members of one name would count once.
    // Tests of the order go through the session's entries instead.
    std::map<std::string, ReadMember> members;
    std::unique_ptr<ArchiveSession> session = open_session(path);
    for (uint32_t i = 0; i < session->entry_count(); ++i) {
        const CentralEntry& e = session->entries()[i];
        ReadMember m;
        m.method = e.method();
        m.flags = e.flags();
        m.made_by = e.version_made_by();
        m.attributes = e.external_attributes();
        m.dos_stamp = e.dos_stamp();
        // Has to come before the read: it places the session at this member's data, and a fault
        // ends the run here instead of giving wrong bytes below.
        end_on_fault(session->open_member(e));
        std::string packed(e.compressed_size(), '\0');
        EXPECT_EQ(test::read_archive(*session, packed.data(), e.compressed_size()), e.compressed_size());
        // A stored member is its own data. An encrypted one would fail the check below, because
        // nothing here decrypts.
        m.data = m.method == 8 ? inflate_raw(packed, e.uncompressed_size()) : packed;
        // The checksum in a ZIP header covers the uncompressed data, so it is computed after
        // inflating.
        m.crc_ok = crc32(0L, reinterpret_cast<const Bytef*>(m.data.data()), static_cast<uInt>(m.data.size())) == e.crc() &&
                   m.data.size() == e.uncompressed_size();
        // The name is built from pointer and length, since a name in a central header is followed
        // directly by other fields and has no terminator.
        members[std::string(e.name(), e.name_length())] = m;
    }
    // Done before the return destroys the session, which would leave the engine with a dangling
    // pointer.
    set_archive_session(nullptr);
    return members;
}

// Holds a temporary directory, a stub file and settings that lack just an input. A test fills "in"
// through put() or writes a .zip, points settings.input at it, calls build() and examines
// settings.output. GoogleTest makes a new fixture for each test, but within one test the settings
// carry over from build to build.
class Builder : public ::testing::Test {
protected:
    Builder() {
        stub = std::string(5003, 'M');  // not a multiple of 12: filler follows
        test::write_file(dir.file("stub.bin"), stub);
        settings.stub = dir.file("stub.bin");
        settings.quiet = true;
        settings.output = dir.file("setup.exe");
    }
    void TearDown() override { set_archive_session(nullptr); }

    // What qvsfx-make's main does after parsing.
    bool build() { return make::build(settings) == make::kExitDone; }
    // Writes a file below the input folder. The name may contain "/", and missing parent folders
    // are made first.
    void put(const std::string& name, const std::string& bytes) {
        std::string path = dir.file("in/" + name);
        sfs::create_directories(sfs::path(path).parent_path());
        test::write_file(path, bytes);
    }
    // Names what lies in the test directory apart from the input folder and the stub, so that a
    // temporary file left by the builder shows up beside the expected output.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& e : sfs::directory_iterator(dir.path()))
            if (e.path().filename() != "in" && e.path().filename() != "stub.bin") names.push_back(e.path().filename().string());
        return names;
    }

    test::TempDir dir;
    // The bytes written to stub.bin, kept to compare with the front of the output.
    std::string stub;
    make::Settings settings;
};

TEST_F(Builder, FolderRoundTripThroughTheEnginesReaders) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + " of a text that deflates well\n";
    // Incompressible data, so the builder has to fall back to storing this member.
    std::string noise = pseudo_random(70000, 7);
    put("readme.txt", text);
    put("empty.txt", "");
    put("data/random.bin", noise);
    put("data/nested/deep.txt", "deep");
    put("caf\u00e9.txt", "cafe");
    put("\u65e5\u672c.txt", "nihon");
    sfs::create_directories(dir.file("in/data/empty-dir"));
    // Comes after the file is written, as a read-only file could not be written any more. The
    // attribute has to come back as bit 0x01 of the member's attributes.
    ASSERT_EQ(fs::fs_set_attributes(dir.file("in/readme.txt").c_str(), fs::kAttrReadOnly), 0);

    settings.input = dir.file("in");
    settings.config.set_item_text(sfxblock::kItemCaption, "Hello Setup");
    settings.config.set_item_text(sfxblock::kItemDirectory, "C:\\HELLO");
    settings.config.set_flags(SFX_RECREATE_DIRS | SFX_OVERWRITE_NEVER);
    settings.comment = "Read me";
    ASSERT_TRUE(build());
    // The build has removed whatever it wrote on the way to the output.
    EXPECT_THAT(leftovers(), ::testing::ElementsAre("setup.exe"));

    std::string file = test::read_file(settings.output);
    EXPECT_EQ(file.substr(0, stub.size()), stub);
    // The configuration block starts at a multiple of 12. 5003 is 12 * 416 + 11, so one zero byte
    // fills the gap and the block begins at 12 * 417 = 5004.
    EXPECT_EQ(file.substr(stub.size(), 5004 - stub.size()), std::string(5004 - stub.size(), '\0'));
    EXPECT_EQ(file.substr(5004, 4), "QV\x09\x0A");

    SfxConfig config;
    config.load_sfx_config(settings.output.c_str());
    EXPECT_STREQ(config.window_caption(), "Hello Setup");
    EXPECT_STREQ(config.default_directory(), "C:\\HELLO");
    EXPECT_EQ(config.flags(), SFX_RECREATE_DIRS | SFX_OVERWRITE_NEVER);

    std::map<std::string, ReadMember> m = read_back(settings.output);
    std::vector<std::string> names;
    for (const auto& [name, member] : m) names.push_back(name);
    // Six files and three folders. Folders are members of their own with a trailing "/", whether
    // they hold something or not, and the folder being packed is not among them.
    EXPECT_THAT(names, ::testing::UnorderedElementsAre("readme.txt", "empty.txt", "data/", "data/random.bin",
                                                       "data/nested/", "data/nested/deep.txt", "data/empty-dir/",
                                                       "caf\u00e9.txt", "\u65e5\u672c.txt"));
    for (const auto& [name, member] : m) EXPECT_TRUE(member.crc_ok) << name;
    EXPECT_EQ(m["readme.txt"].data, text);
    EXPECT_EQ(m["readme.txt"].method, 8);
    // Bit 0x01 is the DOS read-only attribute, set on the source file above.
    EXPECT_EQ(m["readme.txt"].attributes & 0x01, 0x01u);
    // Deflating random bytes does not help: stored.
    EXPECT_EQ(m["data/random.bin"].method, 0);
    EXPECT_EQ(m["data/random.bin"].data, noise);
    // Bit 0x10 is the DOS directory attribute.
    EXPECT_EQ(m["data/empty-dir/"].attributes & 0x10, 0x10u);
    // ASCII names are stored as they are; any other name in UTF-8 with bit 11.
    EXPECT_EQ(m["readme.txt"].flags & 0x0800, 0);
    EXPECT_EQ(m["readme.txt"].made_by >> 8, 0);
    for (const char* name : {"caf\u00e9.txt", "\u65e5\u672c.txt"}) {
        EXPECT_EQ(m[name].flags & 0x0800, 0x0800) << name;
        EXPECT_EQ(m[name].made_by >> 8, 10) << name;
    }
    EXPECT_EQ(m["\u65e5\u672c.txt"].data, "nihon");
    fs::FileInfo info;
    // The expected stamp is read from the disk through the platform layer, so the test needs no
    // fixed date and does no time zone arithmetic of its own.
    fs::Handle h = fs::fs_find_first(dir.file("in/data/nested/deep.txt").c_str(), &info);
    ASSERT_NE(h, fs::kInvalidHandle);
    fs::fs_find_close(h);
    EXPECT_EQ(m["data/nested/deep.txt"].dos_stamp, info.modified);
}

TEST_F(Builder, MembersComeInAStableOrderWithDirectoriesBeforeTheirContents) {
    // Created in an order unlike the expected one, so that the result cannot come from the order
    // of creation.
    for (const char* name : {"b.txt", "a/z.txt", "a/b/c.txt", "C.txt", "a.txt"}) put(name, name);
    settings.input = dir.file("in");
    ASSERT_TRUE(build());
    // Read from the session's entries, because read_back returns a map that would sort the names
    // itself.
    std::unique_ptr<ArchiveSession> opened = open_session(settings.output);
    ArchiveSession& session = *opened;
    std::vector<std::string> order;
    for (uint32_t i = 0; i < session.entry_count(); ++i)
        order.emplace_back(session.entries()[i].name(), session.entries()[i].name_length());
    // Names compare by byte within one path component, so "C.txt" precedes the lower-case ones.
    // The folder "a" comes before "a.txt" because "a" is the shorter component; comparing whole
    // paths would reverse them, as "." (0x2E) sorts before "/" (0x2F).
    EXPECT_THAT(order, ::testing::ElementsAre("C.txt", "a/", "a/b/", "a/b/c.txt", "a/z.txt", "a.txt", "b.txt"));
}

// A folder's time is the newest of the files below it, wherever the walk lists them:
// what --follow-links reaches comes after every real folder, so "a/l/" and its file
// follow "b/" here, and still count for "a/". A folder with no file below it takes the
// first DOS day, or the clamp; so does a file whose time no DOS stamp holds (the walk
// gives 0 for it).
TEST(SettleStamps, FolderTakesTheNewestFileBelowItWhereverTheWalkListsIt) {
    // A DOS date is (year - 1980) << 9 | month << 5 | day, here shifted into the high half with
    // the time left at midnight: 21, 1, 1 is 2001-01-01 and 35, 5, 5 is 2015-05-05.
    constexpr uint32_t k2001 = (21u << 9 | 1 << 5 | 1) << 16, k2015 = (35u << 9 | 5 << 5 | 5) << 16;
    constexpr uint32_t kFirstDay = (1u << 5 | 1) << 16;
    // One walk entry with its stamp before and after settling. The rows stand in the walk's order:
    // "a/" takes 2015 from "a/l/new.txt" although "b/" and its file lie between them, while "b/"
    // stays at 2001.
    struct Row {
        const char* name;
        uint32_t stamp;
        uint32_t settled;
    } rows[] = {{"a/", 0, k2015},           {"a/old.txt", k2001, k2001}, {"a/empty/", 0, kFirstDay},
                {"b/", 0, k2001},           {"b/x.txt", k2001, k2001},   {"a/l/", 0, k2015},
                {"a/l/new.txt", k2015, k2015}, {"top.txt", k2001, k2001}, {"c/", 0, kFirstDay},
                {"c/from-1970.txt", 0, kFirstDay}};
    make::FolderWalk walk;
    for (const Row& r : rows) {
        make::FolderEntry e;
        e.name = r.name;
        e.directory = e.name.back() == '/';
        e.dos_stamp = e.directory ? 0x12345678u : r.stamp;  // a folder's own time never counts
        walk.entries.push_back(e);
    }
    // With -1 no clamp takes effect: the 2015 stamps survive, and folders without a dated file
    // fall back to kFirstDay.
    make::settle_stamps(&walk, -1);
    for (size_t i = 0; i < walk.entries.size(); ++i)
        EXPECT_EQ(walk.entries[i].dos_stamp, rows[i].settled) << rows[i].name;
}

// The subdirectory option: by the input unless chosen (a .zip gets it always; the
// self-extractor ignores it for an archive without directories).
struct DirectoriesCase {
    const char* what;
    // Adds sub/b.txt to the folder, which is what ByInput looks for.
    bool subfolder;
    // Replaces the folder as the input by an archive whose one member has no directory.
    bool zip;
    make::Settings::Directories chosen;
    // Whether the stored block must have SFX_RECREATE_DIRS set.
    bool recreate;
};

// GoogleTest finds this by argument type and prints the case's text in a failure instead of the
// struct's raw bytes.
void PrintTo(const DirectoriesCase& c, std::ostream* os) { *os << c.what; }

class Directories : public Builder, public ::testing::WithParamInterface<DirectoriesCase> {};

TEST_P(Directories, RecreatedWhenTheFolderHasSubfoldersUnlessChosen) {
    const DirectoriesCase& k = GetParam();
    put("a.txt", "a");
    if (k.subfolder) put("sub/b.txt", "b");
    settings.input = dir.file("in");
    if (k.zip) {
        test::ZipBuilder zip;
        zip.add("a.txt", "a");
        test::write_file(dir.file("input.zip"), zip.build());
        settings.input = dir.file("input.zip");
    }
    settings.directories = k.chosen;
    ASSERT_TRUE(build()) << k.what;
    // The block as stored (start-up clears the bit later for an archive without "/").
    SfxConfig config;
    // Reads the block straight from the file without running the engine's start-up, so the bit is
    // seen as the builder wrote it.
    config.load_sfx_config(settings.output.c_str());
    EXPECT_EQ((config.flags() & SFX_RECREATE_DIRS) != 0, k.recreate) << k.what;
}

using D = make::Settings::Directories;
INSTANTIATE_TEST_SUITE_P(
    Cases, Directories,
    ::testing::Values(DirectoriesCase{"folder with a subfolder", true, false, D::ByInput, true},
                      DirectoriesCase{"flat folder", false, false, D::ByInput, false},
                      DirectoriesCase{"subfolder, --flat", true, false, D::Flat, false},
                      DirectoriesCase{"flat folder, --recreate-dirs", false, false, D::Recreate, true},
                      DirectoriesCase{"a .zip", false, true, D::ByInput, true},
                      DirectoriesCase{"a .zip, --flat", false, true, D::Flat, false}));

TEST_F(Builder, LevelZeroStoresEveryFile) {
    // Ten thousand equal bytes deflate very well, so method 0 below can come from the level alone
    // and not from the fallback for data that does not shrink.
    put("text.txt", std::string(10000, 'a'));
    settings.input = dir.file("in");
    settings.level = 0;
    ASSERT_TRUE(build());
    std::map<std::string, ReadMember> m = read_back(settings.output);
    EXPECT_EQ(m["text.txt"].method, 0);
    EXPECT_EQ(m["text.txt"].data, std::string(10000, 'a'));
}

// Members compressed on several threads come out byte for byte as on one, at zlib's
// levels and at libdeflate's; a member that stops deflating early (random bytes longer
// than one piece) and empty ones among them. The highest level is smaller than 9.
TEST_F(Builder, ThreadsGiveTheOutputOfOneThread) {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "entry " + std::to_string(i * 7 % 1000) + " of a table that deflates\n";
    // Forty files of 0 to 58,500 bytes in steps of 1,500, the first of them empty. The text has
    // over 100,000 bytes, so no substr is cut short.
    for (int i = 0; i < 40; ++i) put("t/" + std::to_string(i) + ".txt", text.substr(0, static_cast<size_t>(i) * 1500));
    put("noise.bin", pseudo_random(200000, 5));
    put("big.txt", text + text);
    put("empty.txt", "");
    settings.input = dir.file("in");
    std::vector<int> levels = {1, 6, 9};
    if (make::kMaxLevel > 9) levels.push_back(make::kMaxLevel);
    std::map<int, size_t> sizes;
    for (int level : levels) {
        settings.level = level;
        std::string one;
        // One thread has to come first, since its file is the reference for the others. Sixteen is
        // the highest count the command line accepts.
        for (unsigned threads : {1u, 3u, 16u}) {
            SCOPED_TRACE("level " + std::to_string(level) + ", threads " + std::to_string(threads));
            settings.threads = threads;
            // The name differs for each build, but no output name is part of the input, so it
            // cannot make the files differ.
            settings.output = dir.file("setup-" + std::to_string(level) + "-" + std::to_string(threads) + ".exe");
            ASSERT_TRUE(build());
            std::string file = test::read_file(settings.output);
            if (threads == 1) {
                one = file;
                sizes[level] = file.size();
                std::map<std::string, ReadMember> m = read_back(settings.output);
                // Forty numbered files, the folder "t/", noise.bin, big.txt and empty.txt make 44.
                EXPECT_EQ(m.size(), 44u);
                for (const auto& [name, member] : m) EXPECT_TRUE(member.crc_ok) << name;
                EXPECT_EQ(m["noise.bin"].method, 0);
                EXPECT_EQ(m["big.txt"].method, 8);
                EXPECT_EQ(m["big.txt"].data, text + text);
            } else {
                // Compared as a bool so that a failure does not print two whole binaries.
                EXPECT_TRUE(file == one);
            }
        }
    }
    if (make::kMaxLevel > 9) {
        EXPECT_LT(sizes[make::kMaxLevel], sizes[9]);
    }
}

TEST_F(Builder, EncryptedMembersCarryTheFlagAndTheirHeader) {
    put("secret.txt", std::string(5000, 's'));
    put("noise.bin", pseudo_random(3000, 3));
    settings.input = dir.file("in");
    settings.password = "letmein";
    ASSERT_TRUE(build());
    // The entries are examined directly: read_back would take the encrypted bytes for the data and
    // report a wrong checksum.
    std::unique_ptr<ArchiveSession> opened = open_session(settings.output);
    ArchiveSession& session = *opened;
    ASSERT_EQ(session.entry_count(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        const CentralEntry& e = session.entries()[i];
        EXPECT_TRUE(e.encrypted());
        // Traditional encryption needs version 2.0, so the stored member asks for 20 too, not the
        // 10 of a plain stored one.
        EXPECT_EQ(e.version_needed(), 20);
    }
    // The stored member is 12 header bytes longer than its data.
    EXPECT_EQ(session.entries()[0].method(), 0);
    // Entry 0 is noise.bin, which sorts before secret.txt: 3,000 stored bytes plus the 12 of the
    // header.
    EXPECT_EQ(session.entries()[0].compressed_size(), 3012u);
    EXPECT_EQ(session.entries()[1].method(), 8);
}

struct WrapCase {
    const char* what;
    // Bytes placed in front of the input archive, as if it were itself a self-extractor.
    std::string prefix;
    // True when the input's offsets count from the start of the file, prefix included; false when
    // they count from the archive's own start, so that a reader has to add the prefix's length.
    bool whole_file_offsets;
    // General purpose flags for the two files in the archive; 0x0008 announces a data descriptor
    // after the data.
    uint16_t flags;
    std::string comment;
    // Zip64 input: every central header's sizes and offset in a Zip64 field, and a Zip64
    // end record with the traditional record's fields all ones.
    bool zip64 = false;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.what; }

class Wrapping : public Builder, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(Wrapping, ZipInputKeepsItsBytesAndGetsWholeFileOffsets) {
    const WrapCase& k = GetParam();
    test::ZipBuilder zip;
    zip.add("one.txt", "first member").flags = k.flags;
    zip.add("dir/", "");
    zip.add("dir/two.txt", std::string(3000, 't')).flags = k.flags;
    zip.archive_comment = k.comment;
    for (test::ZipMember& member : zip.members) member.zip64_central = k.zip64;
    // Both go together: the all-ones fields tell a reader to look for the real values in the Zip64
    // record.
    zip.zip64_end = zip.traditional_all_ones = k.zip64;
    std::string archive = zip.build(k.prefix, k.whole_file_offsets);
    test::write_file(dir.file("input.zip"), archive);
    settings.input = dir.file("input.zip");
    ASSERT_TRUE(build()) << k.what;
    std::map<std::string, ReadMember> m = read_back(settings.output);
    EXPECT_EQ(m.size(), 3u);
    EXPECT_EQ(m["one.txt"].data, "first member");
    EXPECT_EQ(m["dir/two.txt"].data, std::string(3000, 't'));
    for (const auto& [name, member] : m) EXPECT_TRUE(member.crc_ok) << k.what << ": " << name;
    // The members' bytes are the input's, unchanged, behind the new front part.
    std::string out = test::read_file(settings.output);
    // Built again without a prefix, so that the members start at offset 0 and everything before
    // the first central header signature is local headers and data. That stretch has to appear in
    // the output in one piece.
    std::string original = zip.build();
    size_t members_end = original.find(std::string("PK\x01\x02", 4));
    EXPECT_NE(out.find(original.substr(0, members_end)), std::string::npos) << k.what;
    // The archive comment is the last thing in a ZIP file, so the output has to end with it and
    // nothing may be appended. For an empty comment this compares two empty strings.
    EXPECT_EQ(out.substr(out.size() - k.comment.size()), k.comment);
    // A Zip64 input keeps its Zip64 end record; a plain one that needs none gets none.
    EXPECT_EQ(out.find(std::string("PK\x06\x06", 4)) != std::string::npos, k.zip64) << k.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Wrapping,
    ::testing::Values(WrapCase{"plain", "", true, 0, ""},
                      WrapCase{"data in front, offsets of the archive alone", std::string(7777, 'J'), false, 0, ""},
                      WrapCase{"data in front, whole-file offsets", std::string(4444, 'J'), true, 0, ""},
                      WrapCase{"data-descriptor flag and a comment", "", true, 0x0008, "archive comment"},
                      WrapCase{"Zip64", "", true, 0, "", true},
                      WrapCase{"Zip64, data in front, offsets of the archive alone", std::string(7777, 'J'), false, 0,
                               "zip64 comment", true},
                      WrapCase{"Zip64, data in front, whole-file offsets", std::string(4444, 'J'), true, 0x0008, "",
                               true}));

// A disk other than the first, in either end record, marks a spanned set: refused, and
// no output.
TEST_F(Builder, SpannedArchivesAreRefused) {
    struct Disks {
        // The number of the disk that holds the end record, and of the one where the central
        // directory starts. The second case has just the latter nonzero, so checking the first
        // field alone would not do.
        uint16_t end, directory;
        bool zip64;
    };
    for (Disks d : {Disks{1, 1, false}, Disks{0, 1, false}, Disks{2, 2, true}}) {
        test::ZipBuilder zip;
        zip.add("a.txt", "a");
        zip.end_disk = d.end;
        zip.directory_disk = d.directory;
        zip.zip64_end = d.zip64;
        test::write_file(dir.file("input.zip"), zip.build());
        settings.input = dir.file("input.zip");
        EXPECT_FALSE(build()) << d.end << " " << d.directory << " " << d.zip64;
        EXPECT_FALSE(test::file_exists(settings.output));
    }
}

TEST_F(Builder, WrappedCommentCanBeReplaced) {
    test::ZipBuilder zip;
    zip.add("a.txt", "a");
    zip.archive_comment = "old comment";
    test::write_file(dir.file("input.zip"), zip.build());
    settings.input = dir.file("input.zip");
    // Tells a replacement from the default: without it the input's own comment is kept, as the
    // Wrapping cases show.
    settings.comment_given = true;
    settings.comment = "new";
    ASSERT_TRUE(build());
    std::unique_ptr<ArchiveSession> opened = open_session(settings.output);
    ArchiveSession& session = *opened;
    EXPECT_STREQ(session.archive_comment(), "new");
}

TEST_F(Builder, FailedBuildLeavesTheOutputAsItWas) {
    test::write_file(settings.output, "previous output");
    test::ZipBuilder zip;
    zip.add("a.txt", "aaaa");
    zip.add("b.txt", "bbbb");
    std::string bad = zip.build();
    // The central directory stays intact, so the damage is found only by looking at the local
    // header itself.
    bad[0] = 'X';  // the first local header's signature
    test::write_file(dir.file("bad.zip"), bad);
    settings.input = dir.file("bad.zip");
    EXPECT_FALSE(build());
    EXPECT_EQ(test::read_file(settings.output), "previous output");
    EXPECT_THAT(leftovers(), ::testing::UnorderedElementsAre("setup.exe", "bad.zip"));

    // A stub that already carries a configuration header.
    put("x.txt", "x");
    settings.input = dir.file("in");
    // A good build does replace the earlier output. The result then serves as a stub that already
    // has a configuration block at offset 5004.
    ASSERT_TRUE(build());
    settings.stub = settings.output;
    settings.output = dir.file("second.exe");
    EXPECT_FALSE(build());
    EXPECT_FALSE(test::file_exists(settings.output));
    // A stub too large for the configuration to be found behind it.
    test::write_file(dir.file("big.bin"), std::string(299989, 'B'));
    settings.stub = dir.file("big.bin");
    EXPECT_FALSE(build());
    test::write_file(dir.file("big.bin"), std::string(299988, 'B'));
    EXPECT_TRUE(build());
    SfxConfig config;
    // Loading the caption back proves that the block is really found behind the largest accepted
    // stub, not merely that the build went through.
    settings.config.set_item_text(sfxblock::kItemCaption, "reached");
    ASSERT_TRUE(build());
    config.load_sfx_config(settings.output.c_str());
    EXPECT_STREQ(config.window_caption(), "reached");
}

// The command line: texts checked against their items before anything is written.
struct LineCase {
    std::vector<std::string> args;
    // Otherwise the exit status: 0 after --help, 2 for a command line that is refused.
    int status;  // -1: accepted
};

class CommandLine : public ::testing::TestWithParam<LineCase> {};

std::string repeat(char c, size_t n) { return std::string(n, c); }

TEST_P(CommandLine, AcceptsOrRefusesBeforeWriting) {
    // A complete command line to which the case's arguments are appended, so a bare word such as
    // "second-input" is one input too many.
    std::vector<std::string> args = {"qvsfx-make", "-o", "out.exe", "in"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must not be changed or resized after this.
    // There is no closing null pointer, as the count is passed along.
    for (std::string& a : args) argv.push_back(a.data());
    make::Settings s;
    EXPECT_EQ(make::parse_command_line(static_cast<int>(argv.size()), argv.data(), s), GetParam().status)
        << ::testing::PrintToString(GetParam().args);
}

// The length limits hold for the joined text, not for one option: "G|" plus 1,037 characters gives
// 1,039, the longest group text accepted, and "^.txt|" plus 253 gives 259, the longest for an
// extension. Each pair of neighbouring lengths pins such a limit from both sides.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        LineCase{{}, -1}, LineCase{{"--caption", repeat('c', 260)}, -1}, LineCase{{"--caption", repeat('c', 261)}, 2},
        LineCase{{"--dest", repeat('d', 261)}, 2}, LineCase{{"--run", repeat('r', 261)}, 2},
        LineCase{{"--group", "G", "--group-command", repeat('g', 1037)}, -1},
        LineCase{{"--group", "G", "--group-command", repeat('g', 1038)}, 2},
        LineCase{{"--group", "G|H", "--group-command", "x"}, 2}, LineCase{{"--group", "G"}, 2},
        LineCase{{"--group-command", "x"}, 2}, LineCase{{"--group", "G", "--group", "H", "--group-command", "x"}, 2},
        LineCase{{"--extension", "$.zip=qv %1", "--extension", "^.txt=notepad %1"}, -1},
        LineCase{{"--extension", "^.txt=" + repeat('n', 253)}, -1},
        LineCase{{"--extension", "^.txt=" + repeat('n', 254)}, 2}, LineCase{{"--extension", "*.txt=x"}, 2},
        LineCase{{"--extension", ".txt=x"}, 2}, LineCase{{"--extension", "^.txt="}, 2},
        LineCase{{"--extension", "^.txt=a|b"}, 2}, LineCase{{"--overwrite=always"}, -1},
        LineCase{{"--overwrite", "never"}, -1}, LineCase{{"--overwrite=sometimes"}, 2},
        LineCase{{"--run-after"}, 2}, LineCase{{"--run", "go.exe", "--run-after"}, -1},
        LineCase{{"--create-groups"}, 2}, LineCase{{"--register-extensions"}, 2}, LineCase{{"--level", "13"}, 2},
        LineCase{{"--level", "12"}, make::kMaxLevel >= 12 ? -1 : 2}, LineCase{{"--level", "x"}, 2},
        LineCase{{"--threads", "16"}, -1}, LineCase{{"-j", "0"}, 2}, LineCase{{"--threads", "17"}, 2},
        LineCase{{"--password=secret"}, 2}, LineCase{{"--password", "--password-file", "pw"}, 2},
        LineCase{{"--frobnicate"}, 2}, LineCase{{"second-input"}, 2}, LineCase{{"--help"}, 0},
        LineCase{{"--flat", "--follow-links"}, -1}, LineCase{{"--flat", "--recreate-dirs"}, 2}));

TEST(CommandLineResult, FillsTheConfigurationRecord) {
    std::vector<std::string> args = {"qvsfx-make",      "--dest",        "APPS\\HELLO",        "--caption",
                                     "Hello",           "--run",         "notepad %0readme.txt", "--group",
                                     "Hello Tools",     "--group-command", "[CreateGroup(Hello)]", "--group-command",
                                     "[ShowGroup(Hello,1)]", "--extension", "^.txt=notepad %1",   "--recreate-dirs",
                                     "--overwrite=never", "--display-messages", "--create-groups",
                                     "--register-extensions", "-o",  "setup.exe",           "folder"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    make::Settings s;
    ASSERT_EQ(make::parse_command_line(static_cast<int>(argv.size()), argv.data(), s), -1);
    EXPECT_EQ(s.input, "folder");
    EXPECT_EQ(s.output, "setup.exe");
    EXPECT_STREQ(s.config.default_directory(), "APPS\\HELLO");
    EXPECT_STREQ(s.config.window_caption(), "Hello");
    EXPECT_STREQ(s.config.run_after_command(), "notepad %0readme.txt");
    // The group name and then every --group-command, in the order given, joined by "|". That is
    // why a bar inside a value is refused.
    EXPECT_STREQ(s.config.program_groups(), "Hello Tools|[CreateGroup(Hello)]|[ShowGroup(Hello,1)]");
    EXPECT_STREQ(s.config.extension_list(), "^.txt|notepad %1");
    // SFX_RECREATE_DIRS is absent although --recreate-dirs was given: the choice is kept in
    // s.directories and turned into the flag by build(), which also knows the input.
    EXPECT_EQ(s.config.flags(), SFX_OVERWRITE_NEVER | SFX_DISPLAY_MESSAGES | SFX_CREATE_GROUPS | SFX_REGISTER_EXTENSIONS);
    EXPECT_EQ(s.directories, make::Settings::Directories::Recreate);
}

// Zip64 records only where a value needs them; the reader takes back what they say.
TEST(MakeZip64, RecordsOnlyWhereAValueNeedsThem) {
    using make::Member;
    // 65,534 is the largest count the 16-bit field can state, because 65,535 (0xFFFF) is the mark
    // for "see the Zip64 record".
    EXPECT_EQ(make::end_record(65534, 1000, 5000, "").size(), 22u);
    std::string big = make::end_record(65535, 1000, 5000, "c");
    // The Zip64 end record (56 bytes), its locator (20), the traditional end record (22) and the
    // one-byte comment. The offsets below follow from this: the locator starts at 56 and the
    // traditional record at 76.
    ASSERT_EQ(big.size(), 56u + 20u + 22u + 1u);
    EXPECT_EQ(load_le32(reinterpret_cast<const uint8_t*>(big.data())), 0x06064B50u);
    EXPECT_EQ(load_le64(reinterpret_cast<const uint8_t*>(big.data()) + 32), 65535u);
    // The locator states where the Zip64 end record lies, which is right behind the central
    // directory: 1000 + 5000.
    EXPECT_EQ(load_le64(reinterpret_cast<const uint8_t*>(big.data()) + 56 + 8), 6000u);  // the record's place
    EXPECT_EQ(load_le16(reinterpret_cast<const uint8_t*>(big.data()) + 76 + 10), 0xFFFFu);
    // The count is small here; the value of 2^32, one more than 32 bits hold, is what calls for
    // the Zip64 records.
    EXPECT_EQ(make::end_record(3, 1000, 0x100000000ull, "").size(), 56u + 20u + 22u);

    Member small;
    small.name = "a.txt";
    small.uncompressed = small.compressed = 10;
    std::string plain = make::central_header(small);
    EXPECT_EQ(plain.size(), 46u + 5u);
    EXPECT_EQ(CentralEntry(reinterpret_cast<uint8_t*>(plain.data())).version_needed(), 10u);

    Member m = small;
    // 4.5 GiB, past 32 bits, as is the local offset below, while the compressed size still fits.
    // So a header can be checked for moving just the values that need it.
    m.uncompressed = 4831838208ull;
    m.compressed = 4700000;
    m.local_offset = 0x1234567890ull;
    m.zip64_local = true;
    std::string central = make::central_header(m);
    CentralEntry e(reinterpret_cast<uint8_t*>(central.data()));
    // Four bytes of id and length, then eight each for the uncompressed size and the local offset.
    // The compressed size stays in its 32-bit field, which the stored_u32 check confirms.
    EXPECT_EQ(e.extra_length(), 4u + 16u);
    EXPECT_EQ(e.version_needed(), 45u);
    EXPECT_EQ(e.uncompressed_size(), 4831838208ull);
    EXPECT_EQ(e.compressed_size(), 4700000u);
    EXPECT_EQ(e.stored_u32(zip::kCentralCompressedSize), 4700000u);
    EXPECT_EQ(e.local_offset(), 0x1234567890ull);
    std::string local = make::local_header(m);
    // Unlike the central header, a local one with a Zip64 field carries both sizes there: 4 + 8 +
    // 8 = 20 bytes after the fixed 30 and the five-byte name.
    ASSERT_EQ(local.size(), 30u + 5u + 20u);
    // Offset 18 is the compressed size, all ones although 4,700,000 would fit, because its real
    // value stands in the Zip64 field.
    EXPECT_EQ(load_le32(reinterpret_cast<const uint8_t*>(local.data()) + 18), 0xFFFFFFFFu);
    // The extra field starts at 30 + 5 = 35; past its four bytes of id and length the uncompressed
    // size comes first.
    EXPECT_EQ(load_le64(reinterpret_cast<const uint8_t*>(local.data()) + 35 + 4), 4831838208ull);
}

}  // namespace
