// The archive reader on hand-made archives: finding the end record, reading the
// directory in blocks, names, the local-header checks and every damaged-archive status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "extract/archive_session.h"
#include "engine/program_state.h"
#include "engine/report.h"
#include "engine/startup.h"
#include "test_support.h"
#include "zip_builder.h"

namespace {

using test::ZipBuilder;

// Opens path as the program's archive and reads its directory; fatal errors end the
// process, as they do in the product.
std::unique_ptr<ArchiveSession> open_session(const std::string& path) {
    auto session = std::make_unique<ArchiveSession>();
    set_archive_session(session.get());
    session->set_archive_name(path.c_str());
    open_session(*session);
    return session;
}

std::vector<std::string> names_of(ArchiveSession& s) {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < s.entry_count(); ++i)
        names.emplace_back(s.entries()[i].name(), s.entries()[i].name_length());
    return names;
}

// Runs body in a child process and expects it to end with status after showing text.
#define EXPECT_FATAL(body, status, text)                                                   \
    EXPECT_EXIT(                                                                           \
        {                                                                                  \
            test::install_stderr_display();                                                \
            body;                                                                          \
        },                                                                                 \
        ::testing::ExitedWithCode(status), ::testing::HasSubstr(std::string("[") + (text) + "]"))

class ArchiveReader : public ::testing::Test {
protected:
    void TearDown() override { set_archive_session(nullptr); }
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = dir.file(name);
        test::write_file(path, bytes);
        return path;
    }
    test::TempDir dir;
};

TEST_F(ArchiveReader, AppendedArchiveWithWholeFileOffsetsListsEveryMember) {
    ZipBuilder zip;
    zip.add("readme.txt", "hello");
    zip.add("docs/guide.txt", std::string(3000, 'g'));
    zip.add("docs/", "");
    std::string path = write("setup.exe", zip.build(std::string(40000, '\x90')));
    auto s = open_session(path);
    EXPECT_THAT(names_of(*s), ::testing::ElementsAre("readme.txt", "docs/guide.txt", "docs/"));
    EXPECT_TRUE(s->sorted());
    end_on_fault(s->open_member(s->entries()[1]));
    char buf[3000];
    EXPECT_EQ(test::read_archive(*s, buf, sizeof buf), 3000u);
    EXPECT_EQ(std::string(buf, 3000), std::string(3000, 'g'));
}

TEST_F(ArchiveReader, AppendedArchiveWithArchiveRelativeOffsetsIsReadAtTheShiftedPlaces) {
    // What `cat stub a.zip` gives: every offset short by the stub's length.
    ZipBuilder zip;
    zip.add("readme.txt", "hello");
    zip.add("b.txt", "bravo");
    std::string path = write("setup.exe", zip.build(std::string(5000, 'P'), false));
    auto s = open_session(path);
    EXPECT_EQ(s->offset_shift(), 5000u);
    EXPECT_THAT(names_of(*s), ::testing::ElementsAre("readme.txt", "b.txt"));
    end_on_fault(s->open_member(s->entries()[1]));
    char buf[5];
    EXPECT_EQ(test::read_archive(*s, buf, sizeof buf), 5u);
    EXPECT_EQ(std::string(buf, 5), "bravo");
}

TEST_F(ArchiveReader, EndRecordFoundBehindCommentsOfEveryLength) {
    for (size_t length : {0u, 1u, 1002u, 1003u, 2004u, 2005u, 65535u}) {
        ZipBuilder zip;
        zip.add("a", "x");
        zip.archive_comment = std::string(length, 'c');
        if (length) zip.archive_comment[length - 1] = 'E';
        auto s = open_session(write("c.zip", zip.build()));
        ASSERT_EQ(s->entry_count(), 1u) << length;
        ASSERT_EQ(s->archive_comment_length(), length);
        EXPECT_EQ(std::string(s->archive_comment(), length), zip.archive_comment);
    }
}

TEST_F(ArchiveReader, EndRecordFoundAtEveryOffsetOfTheLastWindow) {
    // An empty end record at offset at, then bytes that hold no signature.
    for (uint32_t at : {0u, 1u, 21u, 22u, 500u, 1001u, 1002u, 1003u}) {
        ZipBuilder zip;
        std::string bytes = zip.build(std::string(at, 'z')) + std::string(2100 - at, 'q');
        auto s = open_session(write("w.zip", bytes));
        EXPECT_EQ(s->entry_count(), 0u) << at;
        EXPECT_EQ(s->end_record()[0], 'P');
    }
}

TEST_F(ArchiveReader, EmptyArchiveTemplateInTheProgramImageIsNotTheArchive) {
    // A program image that carries an empty end record of its own (all fields 0).
    std::string image = std::string(3000, 'I') + std::string("PK\x05\x06", 4) + std::string(18, '\0') +
                        std::string(3000, 'I');
    ZipBuilder zip;
    zip.add("a.txt", "alpha");
    std::string sfx = zip.build(image);
    auto s = open_session(write("good.exe", sfx));
    EXPECT_EQ(s->entry_count(), 1u);
    // With the archive's own end record destroyed the template must not stand in for it.
    std::string damaged = sfx;
    damaged[damaged.rfind(std::string("PK\x05\x06", 4)) + 2] = 'X';
    EXPECT_FATAL(open_session(write("damaged.exe", damaged)), 123, "No CE signature found ");
    // An empty archive appended with whole-file offsets is still an empty archive.
    auto e = open_session(write("empty.exe", ZipBuilder().build(image)));
    EXPECT_EQ(e->entry_count(), 0u);
}

TEST_F(ArchiveReader, LastSignatureWithRoomForARecordWins) {
    ZipBuilder zip;
    zip.add("a", "x");
    // A signature in the last 21 bytes cannot be an end record.
    std::string bytes = zip.build() + std::string("PK\x05\x06", 4) + std::string(10, '\0');
    auto s = open_session(write("t.zip", bytes));
    EXPECT_EQ(s->entry_count(), 1u);
}

TEST_F(ArchiveReader, SmallestFiles) {
    EXPECT_FATAL(open_session(write("s.zip", std::string(21, '\0'))), 122, "File too small for valid .ZIP data ");
    auto s = open_session(write("e.zip", ZipBuilder().build()));
    EXPECT_EQ(s->entry_count(), 0u);
    EXPECT_FATAL(open_session(write("n.zip", std::string(4000, 'n'))), 123, "No CE signature found ");
}

TEST_F(ArchiveReader, CountsOnlyALyingRecordAsTooMany) {
    ZipBuilder zip;
    for (int i = 0; i < 16383; ++i) zip.add("f" + std::to_string(i), "");
    std::string path = write("many.zip", zip.build());
    auto s = open_session(path);
    EXPECT_EQ(s->entry_count(), 16383u);
    EXPECT_EQ(std::string(s->entries()[16382].name(), 6), "f16382");
    // 65,535 headers do not fit in a file of a few hundred bytes.
    ZipBuilder small;
    small.add("a", "1");
    small.add("b", "2");
    small.entry_count_adjust = 65533;
    std::string path2 = write("toomany.zip", small.build());
    // The message names the archive's full path.
    EXPECT_EXIT(
        {
            test::install_stderr_display();
            open_session(path2);
        },
        ::testing::ExitedWithCode(126),
        ::testing::AllOf(::testing::HasSubstr("[Too many files in : "), ::testing::HasSubstr("toomany.zip]")));
}

TEST_F(ArchiveReader, DirectoryOfSeveralBlocksWithHeadersCutAtTheBoundaries) {
    ZipBuilder zip;
    // 46 + 200 + 37 bytes per header: several blocks of 65,368 bytes, cut inside headers.
    for (int i = 0; i < 700; ++i) {
        auto& m = zip.add(std::to_string(i) + "/" + std::string(200 - std::to_string(i).size() - 1, 'n'), "d");
        m.comment = std::string(37, 'c');
    }
    auto s = open_session(write("big.zip", zip.build()));
    ASSERT_EQ(s->entry_count(), 700u);
    for (uint32_t i = 0; i < 700; ++i) {
        const CentralEntry& e = s->entries()[i];
        ASSERT_EQ(e.name_length(), 200);
        ASSERT_EQ(std::string(e.name(), e.name_length()).substr(0, std::to_string(i).size() + 1),
                  std::to_string(i) + "/");
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(e.comment()), 37), std::string(37, 'c'));
    }
}

// The central signature inside a header's name, extra field or comment, in the header
// that the end of the first block cuts (each header holds one, before the place where
// the first block ends inside it): the block is cut where that header starts, not at
// the signature inside it, and every member is read.
TEST_F(ArchiveReader, SignatureInsideAHeaderCutByTheBlockBoundaryIsNotAHeader) {
    const std::string sig("PK\x01\x02", 4);
    struct Case {
        const char* where;
        size_t name_at;  // where in the 200-byte name the signature stands, or npos
        bool in_extra;
        bool in_comment;
    } cases[] = {
        {"name", 150, false, false},
        {"extra field", std::string::npos, true, false},
        {"comment", std::string::npos, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ZipBuilder zip;
        // 46 + 200 + 12 + 25 bytes per header: the first block of 65,368 bytes ends 278
        // bytes into header 230, after its name, extra field and the comment's start.
        for (int i = 0; i < 700; ++i) {
            std::string name = std::to_string(i) + "/" + std::string(200 - std::to_string(i).size() - 1, 'n');
            if (c.name_at != std::string::npos) name.replace(c.name_at, 4, sig);
            auto& m = zip.add(name, "d");
            m.central_extra = std::string("\x99\x99\x08\x00", 4) + (c.in_extra ? sig : "abcd") + "efgh";
            m.comment = (c.in_comment ? sig : std::string("cccc")) + std::string(21, 'c');
        }
        auto s = open_session(write("signature.zip", zip.build()));
        ASSERT_EQ(s->entry_count(), 700u);
        for (uint32_t i = 0; i < 700; ++i) {
            const CentralEntry& e = s->entries()[i];
            ASSERT_EQ(std::string(e.name(), e.name_length()).substr(0, std::to_string(i).size() + 1),
                      std::to_string(i) + "/");
            ASSERT_EQ(e.comment_length(), 25);
            ASSERT_EQ(e.extra_length(), 12);
        }
        set_archive_session(nullptr);
    }
}

TEST_F(ArchiveReader, HeaderLongerThanABlockIsDamagedNotALoop) {
    ZipBuilder zip;
    auto& m = zip.add(std::string(30000, 'a'), "x");
    m.comment = std::string(40000, 'c');
    zip.add("b", "y");
    EXPECT_FATAL(open_session(write("huge.zip", zip.build())), 123, "No CE signature found ");
}

TEST_F(ArchiveReader, FewerOrMoreHeadersThanCounted) {
    ZipBuilder zip;
    zip.add("a", "1");
    zip.add("b", "2");
    zip.entry_count_adjust = 1;
    EXPECT_FATAL(open_session(write("few.zip", zip.build())), 123, "No CE signature found ");
    zip.entry_count_adjust = -1;
    auto s = open_session(write("more.zip", zip.build()));
    EXPECT_THAT(names_of(*s), ::testing::ElementsAre("a"));
}

// Writers without Zip64 store the low 16 bits of a count above 65,535 in the end record:
// the headers that go on past it by whole multiples of 65,536 are members too; a surplus
// of any other size is ignored.
TEST_F(ArchiveReader, CountKeptInSixteenBitsOfALargerDirectory) {
    struct Case {
        uint32_t headers;
        int32_t adjust;  // added to the recorded count, which keeps its low 16 bits
        uint32_t members;
    } cases[] = {
        {70000, 0, 70000},    // recorded 4,464
        {131073, 0, 131073},  // recorded 1
        {65537, 0, 65537},    // recorded 1
        {65536, 0, 65536},    // recorded 0
        {70000, 1, 4465},     // 65,535 more than recorded
        {70000, -2, 4462},    // 65,538 more than recorded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.headers) + " headers, count " + std::to_string(c.adjust));
        ZipBuilder zip;
        for (uint32_t i = 0; i < c.headers; ++i) zip.add("f" + std::to_string(i), "");
        zip.entry_count_adjust = c.adjust;
        auto s = open_session(write("wrapped.zip", zip.build()));
        ASSERT_EQ(s->entry_count(), c.members);
        const CentralEntry& last = s->entries()[c.members - 1];
        EXPECT_EQ(std::string(last.name(), last.name_length()), "f" + std::to_string(c.members - 1));
        set_archive_session(nullptr);
    }
}

// Bytes between the directory and the end record are no members, also where they hold a
// central signature whose lengths run on past them (the counted headers all read).
TEST_F(ArchiveReader, StraySignatureBeforeTheEndRecordIsNoMember) {
    struct Case {
        const char* what;
        std::string prefix;  // data in front, the offsets counting it
        std::string junk;    // put right before the end record
    } cases[] = {
        {"after junk", "", std::string("JUNK" "PK\x01\x02", 8) + std::string(60, '\xFF')},
        {"right after the directory", "", std::string("PK\x01\x02", 4) + std::string(60, '\xFF')},
        {"too short for a header", "", std::string("PK\x01\x02", 4) + "abc"},
        {"self-extractor", std::string(40000, '\x90'), std::string("xPK\x01\x02", 5) + std::string(50, '\x7F')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZipBuilder zip;
        zip.add("a", "1");
        zip.add("b", "2");
        std::string bytes = zip.build(c.prefix);
        bytes.insert(bytes.rfind(std::string("PK\x05\x06", 4)), c.junk);
        auto s = open_session(write("junk.zip", bytes));
        EXPECT_THAT(names_of(*s), ::testing::ElementsAre("a", "b"));
        set_archive_session(nullptr);
    }
}

TEST_F(ArchiveReader, LengthsRunningPastTheDirectoryAreDamaged) {
    ZipBuilder zip;
    zip.add("name.txt", "1");
    std::string good = zip.build();
    size_t central = good.find(std::string("PK\x01\x02", 4));
    // Name length (offset 28) far past the end of the directory.
    std::string bad = good;
    bad[central + 28] = '\xFF';
    EXPECT_FATAL(open_session(write("n.zip", bad)), 124, "Premature end of .ZIP ");
    // A directory larger than the file.
    std::string cut = good;
    size_t end = cut.rfind(std::string("PK\x05\x06", 4));
    cut[end + 12] = '\x7F';
    EXPECT_FATAL(open_session(write("c.zip", cut)), 124, "Premature end of .ZIP ");
}

TEST_F(ArchiveReader, ExtraSubfieldsAreFoundInsideTheirField) {
    ZipBuilder zip;
    zip.add("e", "1").central_extra = std::string("\x01\x00\x02\x00" "ab" "\x07\x00\x03\x00" "xyz" "\x00", 14);
    auto s = open_session(write("x.zip", zip.build()));
    uint16_t size = 0;
    const uint8_t* data = find_extra_subfield(s->entries()[0], 7, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "xyz");
    EXPECT_EQ(find_extra_subfield(s->entries()[0], 9, &size), nullptr);
}

// A subfield whose size runs past its extra field is no damage to the archive: the walk
// stops at the field's end.
TEST_F(ArchiveReader, SubfieldRunningPastItsExtraFieldEndsTheWalk) {
    ZipBuilder zip;
    auto& e = zip.add("e", "1");
    e.central_extra = std::string("\x01\x00\x02\x00" "ab" "\x07\x00\x40\x00" "abcd", 14);
    zip.add("f", "2");
    auto s = open_session(write("x.zip", zip.build()));
    EXPECT_THAT(names_of(*s), ::testing::ElementsAre("e", "f"));
    uint16_t size = 0;
    EXPECT_NE(find_extra_subfield(s->entries()[0], 1, &size), nullptr);
    EXPECT_EQ(find_extra_subfield(s->entries()[0], 7, &size), nullptr);
    EXPECT_EQ(find_extra_subfield(s->entries()[0], 9, &size), nullptr);
}

// The known overlap construction: each member's deflated data is a stored block that
// quotes the next member's local header, then that member's data, down to a kernel that
// all share. Every member tests good with its own CRC-32, and the archive claims far
// more than it holds. Member i's header lies inside member i - 1's data.
std::string quoted_overlap(int members) {
    const std::string kernel(64, 'k');
    std::vector<std::string> headers(members);
    std::string output = kernel;  // what the member being made inflates to
    size_t tail = 5 + kernel.size();  // its compressed data after its own quote block
    for (int i = members - 1; i >= 0; --i) {
        char name[8];
        std::snprintf(name, sizeof name, "m%03d", i);
        size_t packed = i == members - 1 ? tail : 5 + tail;
        std::string h;
        test::put32(h, 0x04034B50);
        test::put16(h, 20);
        test::put16(h, 0);
        test::put16(h, 8);
        test::put32(h, 0x5A8C6000);
        test::put32(h, test::crc32_of(output));
        test::put32(h, static_cast<uint32_t>(packed));
        test::put32(h, static_cast<uint32_t>(output.size()));
        test::put16(h, 4);
        test::put16(h, 0);
        headers[i] = h + name;
        tail = packed + headers[i].size();
        output = headers[i] + output;
    }
    std::string file, directory;
    auto block = [](std::string& out, bool final, size_t n) {
        out += static_cast<char>(final ? 1 : 0);
        test::put16(out, static_cast<uint16_t>(n));
        test::put16(out, static_cast<uint16_t>(~n));
    };
    for (int i = 0; i < members; ++i) {
        std::string c;
        test::put32(c, 0x02014B50);
        test::put16(c, 20);
        c += headers[i].substr(4, 26);  // version needed to the lengths, as in the local header
        test::put16(c, 0);
        test::put16(c, 0);
        test::put16(c, 0);
        test::put32(c, 0x20);
        test::put32(c, static_cast<uint32_t>(file.size()));
        directory += c + headers[i].substr(30);
        file += headers[i];
        if (i + 1 < members) block(file, false, headers[i + 1].size());
    }
    block(file, true, kernel.size());
    file += kernel;
    uint32_t start = static_cast<uint32_t>(file.size());
    file += directory;
    test::put32(file, 0x06054B50);
    test::put32(file, 0);
    test::put16(file, static_cast<uint16_t>(members));
    test::put16(file, static_cast<uint16_t>(members));
    test::put32(file, static_cast<uint32_t>(directory.size()));
    test::put32(file, start);
    test::put16(file, 0);
    return file;
}

// Members whose header or data overlap another member's, or the directory, are refused
// as corrupt local headers when they are opened; the archive still opens and lists.
TEST_F(ArchiveReader, OverlappingMembersAreRefused) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<bool> refused;  // per entry, in directory order
    };
    std::vector<Case> cases;
    {
        std::vector<bool> all_but_last(250, true);
        all_but_last.back() = false;
        cases.push_back({"250 members quoting each other's headers", quoted_overlap(250), all_but_last});
    }
    {
        ZipBuilder zip;
        zip.add("a", "shared");
        zip.add("b", "own");
        zip.directory_order = {0, 1, 0, 0};
        cases.push_back({"three entries of one local header", zip.build(), {true, false, true, true}});
    }
    {
        ZipBuilder zip;
        zip.add("a", "first");
        zip.add("b", "runs into the directory");
        std::string bytes = zip.build();
        size_t second = bytes.find(std::string("PK\x01\x02", 4), bytes.find(std::string("PK\x01\x02", 4)) + 1);
        bytes[second + 20] = static_cast<char>(bytes[second + 20] + 1);  // compressed size one more
        cases.push_back({"data into the directory", bytes, {false, true}});
    }
    {
        ZipBuilder zip;  // back to back, empty members, a local extra field, shuffled order
        zip.add("a", "");
        zip.add("b", "bb").local_extra = std::string("\x09\x00\x02\x00xy", 6);
        zip.add("c", "");
        zip.add("d", "dddd");
        zip.directory_order = {3, 1, 0, 2};
        cases.push_back({"sound members", zip.build(), {false, false, false, false}});
    }
    for (const Case& c : cases) {
        auto s = open_session(write("o.zip", c.bytes));
        ASSERT_EQ(s->entry_count(), c.refused.size()) << c.what;
        for (uint32_t i = 0; i < s->entry_count(); ++i) {
            Fault f = s->open_member(s->entries()[i]);
            EXPECT_EQ(static_cast<bool>(f), c.refused[i]) << c.what << ", entry " << i;
            if (f) {
                EXPECT_EQ(f.archive_fault(), ArchiveFault::LocalHeaderCorrupt) << c.what;
            }
        }
    }
    // Reported as the damaged archive it is.
    EXPECT_FATAL(
        {
            auto t = open_session(write("bomb.zip", quoted_overlap(250)));
            end_on_fault(t->open_member(t->entries()[0]));
        },
        125, "Local header corrupt or not found ");
}

TEST_F(ArchiveReader, CommentRunningPastTheEndOfTheFile) {
    ZipBuilder zip;
    zip.add("a", "1");
    zip.archive_comment = "short";
    zip.comment_length_override = 300;
    auto s = open_session(write("c.zip", zip.build()));
    EXPECT_EQ(s->archive_comment_length(), 5u);
    EXPECT_EQ(std::string(s->archive_comment()), "short");  // the rest is zero
}

TEST_F(ArchiveReader, OemAndUtf8NamesBecomeUtf8BesideTheStoredBytes) {
    ZipBuilder zip;
    zip.add(std::string("\x84\x82\x80.txt"), "1");  // code page 437: a-umlaut, e-acute, C-cedilla
    auto& u = zip.add("Gr\xC3\xBC\xC3\x9F" "e/\xE6\x97\xA5.txt", "2");  // UTF-8, flagged
    u.flags = 0x0800;
    u.central_extra = std::string("\x07\x00\x02\x00" "AV", 6);
    u.comment = "kept";
    zip.add("plain.txt", "3");
    auto s = open_session(write("n.zip", zip.build()));
    EXPECT_THAT(names_of(*s), ::testing::ElementsAre("\u00e4\u00e9\u00c7.txt", "Gr\u00fc\u00dfe/\u65e5.txt", "plain.txt"));
    // The stored header is untouched: its name, extra field and comment as written.
    const CentralEntry& e = s->entries()[1];
    EXPECT_EQ(std::string(e.stored_name(), e.stored_name_length()), "Gr\xC3\xBC\xC3\x9F" "e/\xE6\x97\xA5.txt");
    EXPECT_EQ(std::string(s->entries()[0].stored_name(), s->entries()[0].stored_name_length()), "\x84\x82\x80.txt");
    uint16_t size = 0;
    const uint8_t* av = find_extra_subfield(e, 7, &size);
    ASSERT_NE(av, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(av), size), "AV");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.comment()), e.comment_length()), "kept");
}

TEST_F(ArchiveReader, NamesStoredByUnixToolsAndUnicodePathSubfields) {
    ZipBuilder zip;
    zip.add("caf\xC3\xA9.txt", "1").version_made_by = 0x031E;  // Unix host, UTF-8, no flag
    zip.add("caf\xC3\xA9.txt", "2").version_made_by = 0x0014;  // MS-DOS host: OEM bytes
    auto& u = zip.add("e.txt", "3");                             // Unicode path subfield
    std::string field("\x01", 1);
    test::put32(field, test::crc32_of("e.txt"));
    field += "\xC3\xA9.txt";
    u.central_extra = std::string("\x75\x70", 2);
    test::put16(u.central_extra, static_cast<uint16_t>(field.size()));
    u.central_extra += field;
    auto s = open_session(write("u.zip", zip.build()));
    auto names = names_of(*s);
    EXPECT_EQ(names[0], "caf\u00e9.txt");
    EXPECT_EQ(names[1], "caf\u251c\u2310.txt");  // the same bytes from MS-DOS are code page 437
    EXPECT_EQ(names[2], "\u00e9.txt");
}

TEST_F(ArchiveReader, LocalHeaderChecks) {
    ZipBuilder zip;
    zip.add("a", "data");
    auto& d = zip.add("descriptor", "more");
    d.flags = 0x0008;
    d.local_crc_override = 0;  // bit 3: the local CRC is not compared
    std::string good = zip.build();
    auto s = open_session(write("ok.zip", good));
    end_on_fault(s->open_member(s->entries()[0]));
    end_on_fault(s->open_member(s->entries()[1]));
    char buf[4];
    end_on_fault(s->read_archive_exact(buf, 4));
    EXPECT_EQ(std::string(buf, 4), "more");

    std::string bad_sig = good;
    bad_sig[0] = 'X';
    EXPECT_FATAL(
        {
            auto t = open_session(write("sig.zip", bad_sig));
            end_on_fault(t->open_member(t->entries()[0]));
        },
        125, "Local header corrupt or not found ");
    ZipBuilder z2;
    z2.add("a", "data").local_crc_override = 0x12345678;
    EXPECT_FATAL(
        {
            auto t = open_session(write("crc.zip", z2.build()));
            end_on_fault(t->open_member(t->entries()[0]));
        },
        125, "Local header corrupt or not found ");
    // A local header at the very end of the file (inside the archive comment) whose
    // extra field runs past the end.
    ZipBuilder z3;
    z3.add("a", "");
    std::string local("PK\x03\x04", 4);
    local += std::string(22, '\0');
    local += std::string("\x00\x00\x64\x00", 4);  // name length 0, extra length 100
    z3.archive_comment = local;
    std::string cut = z3.build();
    size_t central = cut.find(std::string("PK\x01\x02", 4));
    uint32_t at = static_cast<uint32_t>(cut.size() - local.size());
    for (int i = 0; i < 4; ++i) cut[central + 42 + i] = static_cast<char>(at >> (8 * i));
    EXPECT_FATAL(
        {
            auto t = open_session(write("cut.zip", cut));
            end_on_fault(t->open_member(t->entries()[0]));
        },
        124, "Premature end of .ZIP ");
}

TEST_F(ArchiveReader, SortedFlagFollowsLocalOffsets) {
    ZipBuilder zip;
    zip.add("a", std::string(70, 'a'));
    zip.add("b", std::string(120, 'b'));
    zip.add("c", "c");
    auto s = open_session(write("o.zip", zip.build()));
    EXPECT_TRUE(s->sorted());
    zip.directory_order = {0, 2, 1};
    s = open_session(write("u.zip", zip.build()));
    EXPECT_FALSE(s->sorted());
    // Equal offsets count as sorted.
    ZipBuilder same;
    same.add("x", "1");
    same.add("y", "2");
    same.directory_order = {0, 0, 1};
    s = open_session(write("e.zip", same.build()));
    EXPECT_TRUE(s->sorted());
}

TEST_F(ArchiveReader, ArchiveNamesAndOpenFailures) {
    test::write_file(dir.file("plain.zip"), ZipBuilder().build());
    // A name without an extension gets ".zip"; backslashes become "/".
    auto s = open_session(dir.path() + "\\plain");
    EXPECT_EQ(std::string(s->given_name()), dir.path() + "/plain.zip");
    EXPECT_FATAL(open_session("no-such-dir/missing.exe"), 34, "Can't find .ZIP file:  no-such-dir/missing.exe");
}

TEST(SignatureScan, FindsTheLastOccurrence) {
    const uint8_t bytes[] = {'P', 'K', 5, 6, 'x', 'P', 'K', 5, 6, 'y'};
    EXPECT_EQ(find_signature_backward(0x06054B50, bytes, 10), bytes + 5);
    EXPECT_EQ(find_signature_backward(0x06054B50, bytes, 8), bytes + 0);
    EXPECT_EQ(find_signature_backward(0x06054B50, bytes, 3), nullptr);
}

}  // namespace
