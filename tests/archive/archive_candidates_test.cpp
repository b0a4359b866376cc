// Archives as they come: end records that lie or hide in a comment, data in front of an
// archive whose offsets ignore it, Zip64 records and extra fields, streamed members,
// directories marked only by their attribute, and self-extractors cut short. Each row
// builds its archive from a few lines and says what a reader and a TEST run must make of
// it: the names with the count tested good, or the fault.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "extract/archive_session.h"
#include "extract/extract_run.h"
#include "extract/front_end.h"
#include "extract/quiet_host.h"
#include "options/option_settings.h"
#include "platform/fs.h"
#include "test_support.h"
#include "zip_builder.h"

namespace {

using test::ZipBuilder;

// A QuietHost that keeps the warnings, so that a test can tell an archive read without complaint
// from one read with some. Each is stored as the number of its code, a blank and the argument.
class RecordingHost final : public QuietHost {
public:
    void warning(WarningCode code, const char* argument) override {
        warnings.push_back(std::to_string(static_cast<int>(code)) + " " + argument);
    }
    std::vector<std::string> warnings;
};

// What reading and testing an archive gave.
struct Outcome {
    int fault = 0;  // the fault's number (a damaged archive's exit status less 60), 0 for none
    std::vector<std::string> names;
    int tested = 0;
    std::vector<std::string> warnings;
    // Runs parallel to names: element i tells whether entry i is a directory.
    std::vector<bool> directories;
};

// Opens the archive, reads its end record and directory, then makes a TEST run over the entries. A
// fault in the first two steps returns early with nothing but its number; a fault of the run is
// reported beside the names already collected. Session and run share one host, so the warnings of
// both land in one list.
Outcome read_and_test(const std::string& path) {
    Outcome o;
    RecordingHost host;
    ArchiveSession session;
    session.set_host(&host);
    session.set_archive_path(path.c_str());
    Fault fault = session.open_archive();
    if (!fault) fault = session.read_end_record();
    if (fault) {
        o.fault = fault.code();
        return o;
    }
    for (uint32_t i = 0; i < session.entry_count(); ++i) {
        o.names.emplace_back(session.entries()[i].name(), session.entries()[i].name_length());
        o.directories.push_back(session.entries()[i].is_directory());
    }
    // Selects every entry: the mask also takes names without a dot, as the "-" of the streamed
    // member shows.
    EXPECT_TRUE(add_include_spec(session.specs(), "*.*"));
    OptionSettings settings;
    settings.command = CommandTest;
    FrontEnd front_end;
    ExtractRun run(RunContext{session, settings, front_end, host, ""});
    Fault run_fault = run_extraction(run);
    o.fault = run_fault.code();
    o.tested = run.good_count;
    o.warnings = host.warnings;
    return o;
}

// Returned by value, so each row can bend a copy of its own. The two central headers take 46 + 10
// and 46 + 14 bytes, 116 in all.
ZipBuilder two_members() {
    ZipBuilder zip;
    zip.add("readme.txt", "hello, world\n");
    zip.add("docs/guide.txt", std::string(2000, 'g'));
    return zip;
}

const std::vector<std::string> kTwo = {"readme.txt", "docs/guide.txt"};

// A Zip64 data descriptor: signature, CRC-32, then both sizes in 8 bytes each.
std::string zip64_descriptor(const std::string& data) {
    std::string d;
    test::put32(d, 0x08074B50);
    test::put32(d, test::crc32_of(data));
    // The compressed size, then the uncompressed one, equal because the data is stored as it is.
    // Each is written low half first, the high half 0 for data below 4 GiB. With signature and
    // CRC-32 the descriptor is 24 bytes long.
    for (int k = 0; k < 2; ++k) {
        test::put32(d, static_cast<uint32_t>(data.size()));
        test::put32(d, 0);
    }
    return d;
}

// The bytes of a program image: the empty end record it carries as the template of new
// archives, and the end signature as a constant in its machine code, followed by
// whatever the code holds.
std::string program_image() {
    std::string image(3000, 'I');
    // A whole record at offset 3000 with a count of 0: a reader that settled for it would report
    // an empty archive and no fault.
    image += std::string("PK\x05\x06", 4) + std::string(18, '\0');
    image += std::string(700, '\x90');
    image += std::string("PK\x05\x06", 4) + "\x75\x0C\x8B\x45\xFC\xFF\xFF\x00\x10\x00\x00\x00\x00\x00\x12\x34\x00\x00";
    image += std::string(2000, '\xCC');
    return image;
}

// One row of the table. bytes is a function, so the archive is built when its test runs and not
// while the table is set up. Where fault is not 0, names and tested are not compared.
struct CandidateCase {
    const char* what;
    std::function<std::string()> bytes;
    int fault;
    std::vector<std::string> names;
    int tested;
};

void PrintTo(const CandidateCase& c, std::ostream* os) { *os << c.what; }

class Candidates : public ::testing::TestWithParam<CandidateCase> {
protected:
    // googletest makes a new fixture for each row, so the rows can share one file name.
    test::TempDir dir;
};

TEST_P(Candidates, ReadAndTest) {
    const CandidateCase& c = GetParam();
    std::string path = dir.file("case.zip");
    test::write_file(path, c.bytes());
    Outcome o = read_and_test(path);
    ASSERT_EQ(o.fault, c.fault) << c.what;
    if (c.fault) return;
    EXPECT_EQ(o.names, c.names) << c.what;
    EXPECT_EQ(o.tested, c.tested) << c.what;
    EXPECT_THAT(o.warnings, ::testing::IsEmpty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Candidates,
    ::testing::Values(
        CandidateCase{"data prepended, offsets not adjusted (cat stub a.zip)",
                      [] { return two_members().build(program_image(), false); }, 0, kTwo, 2},
        CandidateCase{"a 43-byte prefix, offsets not adjusted",
                      [] { return two_members().build(std::string(43, 'j'), false); }, 0, kTwo, 2},
        CandidateCase{"junk holding signatures at the start, offsets not adjusted",
                      [] { return two_members().build(std::string("PK\x03\x04PK\x01\x02junkPK", 14) + std::string(300, 'x'), false); },
                      0, kTwo, 2},
        CandidateCase{"the comment holds a fake end record",
                      [] {
                          ZipBuilder zip = two_members();
                          // A complete record of 22 bytes: three entries, a directory of 138 bytes
                          // (3 * 46, headers without names) at offset 0, no comment. Lying inside
                          // the comment it is nearer to the end of the file than the real record,
                          // so a search from the end meets it first. Only looking for its
                          // directory exposes it: offset 0 holds a local header.
                          std::string fake("PK\x05\x06", 4);
                          test::put16(fake, 0);
                          test::put16(fake, 0);
                          test::put16(fake, 3);
                          test::put16(fake, 3);
                          test::put32(fake, 138);
                          test::put32(fake, 0);
                          test::put16(fake, 0);
                          zip.archive_comment = "see below " + fake + " the end";
                          return zip.build();
                      },
                      0, kTwo, 2},
        CandidateCase{"the directory size too small: the last header runs past it",
                      [] {
                          ZipBuilder zip = two_members();
                          // 116 - 30 = 86: the first header ends at 56, and the second, 60 bytes
                          // long, starts inside the recorded size but ends 30 bytes behind it.
                          // Both must still be listed.
                          zip.directory_size_adjust = -30;
                          return zip.build();
                      },
                      0, kTwo, 2},
        CandidateCase{"Zip64 end record, the traditional one lying about the count",
                      [] {
                          ZipBuilder zip = two_members();
                          zip.zip64_end = true;
                          // The traditional record now says 5002 entries and the Zip64 record 2;
                          // the latter has to win.
                          zip.entry_count_adjust = 5000;
                          return zip.build();
                      },
                      0, kTwo, 2},
        CandidateCase{"Zip64 end record with 0xFFFF counts and all-ones size and offset",
                      [] {
                          ZipBuilder zip = two_members();
                          zip.zip64_end = true;
                          // All ones in the traditional record mean that the value is in the Zip64
                          // record. The offsets count the program image here, and the empty record
                          // inside it has to be passed over.
                          zip.traditional_all_ones = true;
                          return zip.build(program_image());
                      },
                      0, kTwo, 2},
        CandidateCase{"Zip64 records behind prepended data, offsets not adjusted",
                      [] {
                          ZipBuilder zip = two_members();
                          zip.zip64_end = true;
                          // The traditional record gives no usable offset, so the shift of 43
                          // bytes has to be applied to what the Zip64 records say.
                          zip.traditional_all_ones = true;
                          return zip.build(std::string(43, 'j'), false);
                      },
                      0, kTwo, 2},
        CandidateCase{"sizes and offsets in Zip64 extra fields, version 4.5",
                      [] {
                          ZipBuilder zip = two_members();
                          for (auto& m : zip.members) {
                              m.zip64_central = true;
                              m.version_needed = 45;
                              // Another subfield, id 7 with 2 bytes of data, beside the Zip64 one:
                              // the reader has to go by id and length and cannot take the extra
                              // field for a single subfield.
                              m.central_extra = std::string("\x07\x00\x02\x00" "AV", 6);
                          }
                          return zip.build(std::string(100, 'p'));
                      },
                      0, kTwo, 2},
        CandidateCase{"a streamed member: sizes in a Zip64 data descriptor, version 4.5",
                      [] {
                          ZipBuilder zip;
                          std::string data = "streamed through a pipe\n";
                          auto& m = zip.add("-", data);
                          // Bit 3: CRC-32 and sizes follow the data, since a streaming writer does
                          // not know them when it writes the local header.
                          m.flags = 0x0008;
                          m.version_needed = 45;
                          m.local_crc_override = 0xFFFFFFFFu;  // unknown while streaming: not compared
                          // A Zip64 subfield, id 1 and 16 bytes long, for the two 8-byte sizes,
                          // still 0 here; the descriptor has the true ones.
                          m.local_extra = std::string("\x01\x00\x10\x00", 4) + std::string(16, '\0');
                          m.data_descriptor = zip64_descriptor(data);
                          zip.add("after.txt", "next");
                          zip.zip64_end = true;
                          return zip.build();
                      },
                      0, {"-", "after.txt"}, 2},
        CandidateCase{"no end record anywhere", [] { return std::string(5000, 'n'); }, 63, {}, 0},
        CandidateCase{"an empty archive", [] { return ZipBuilder().build(); }, 0, {}, 0},
        CandidateCase{"an empty archive behind a program image", [] { return ZipBuilder().build(program_image()); },
                      0, {}, 0},
        CandidateCase{"a Zip64 count that the file cannot hold",
                      [] {
                          ZipBuilder zip = two_members();
                          zip.zip64_end = true;
                          std::string bytes = zip.build();
                          size_t z64 = bytes.rfind(std::string("PK\x06\x06", 4));
                          bytes[z64 + 32 + 5] = '\x01';  // 2^40 and more entries
                          // 40 - 8 + 13 is 45, byte 5 of the 8-byte directory size that starts at
                          // 40, as the line above sets byte 5 of the count at 32. Both grow by
                          // 2^40, and the count is what gets reported: 66, not 63 or 64.
                          bytes[z64 + 40 - 8 + 13] = '\x01';
                          return bytes;
                      },
                      66, {}, 0}));

// A self-extractor cut short: whatever the cut leaves, the result is the damaged-archive
// message (63 or 64), never "Too many files" (66) and never an empty archive read fine.
TEST(TruncatedSelfExtractor, IsDamagedWhereverItIsCut) {
    test::TempDir dir;
    ZipBuilder zip;
    // The first member takes 30 + 9 + 100 = 139 bytes and the next two 140 and 141, so the cut at
    // image_end + 500 falls inside the fourth.
    for (int i = 0; i < 40; ++i) zip.add("file" + std::to_string(i) + ".txt", std::string(100 + i, 'a' + i % 26));
    std::string whole = zip.build(program_image());
    // The image holds end signatures only and the members' data is letters, so the first match is
    // the start of the directory.
    size_t directory = whole.find(std::string("PK\x01\x02", 4));
    size_t image_end = program_image().size();
    std::string path = dir.file("setup.exe");
    // From front to back: the image alone, one byte of the first local header, inside a member,
    // just before the directory, inside its first header, halfway from there to the end, the
    // 22-byte end record gone with one byte of the directory, and the end record short of its last
    // byte. The empty record in the image survives every cut, and taking it would give fault 0.
    for (size_t cut : {image_end, image_end + 1, image_end + 500, directory - 1, directory + 10,
                       (directory + whole.size()) / 2, whole.size() - 23, whole.size() - 1}) {
        test::write_file(path, whole.substr(0, cut));
        Outcome o = read_and_test(path);
        EXPECT_TRUE(o.fault == 63 || o.fault == 64) << "cut at " << cut << ": fault " << o.fault;
    }
    // The uncut file shows that the faults above come from the cuts and not from how the file is
    // built.
    test::write_file(path, whole);
    EXPECT_EQ(read_and_test(path).tested, 40);
}

TEST(DirectoryAttribute, MakesADirectoryMemberWithoutATrailingSlash) {
    test::TempDir dir;
    ZipBuilder zip;
    // 0x10 is the MS-DOS directory attribute, the one thing that marks this entry, as its name has
    // no slash. The 0x20 below is the archive bit, which ordinary files carry.
    zip.add("folder", "").external_attributes = 0x10;
    zip.add("folder/inside.txt", "in");
    zip.add("plain", "").external_attributes = 0x20;  // an empty file stays a file
    std::string path = dir.file("dirs.zip");
    test::write_file(path, zip.build());
    Outcome o = read_and_test(path);
    EXPECT_EQ(o.directories, (std::vector<bool>{true, false, false}));

    // A second session, now to write files: read_and_test showed how the entries are classed, not
    // what they become on disk.
    RecordingHost host;
    ArchiveSession session;
    session.set_host(&host);
    session.set_archive_path(path.c_str());
    ASSERT_FALSE(session.open_archive());
    ASSERT_FALSE(session.read_end_record());
    ASSERT_TRUE(add_include_spec(session.specs(), "*.*"));
    OptionSettings settings;
    settings.Recurse = 1;
    settings.Path = 1;
    FrontEnd front_end;
    std::string out = dir.file("out");
    ASSERT_EQ(fs::fs_make_dir(out.c_str()), 0);
    // The slash is needed because names are appended directly, as is_directory does below.
    std::string destination = out + "/";
    ExtractRun run(RunContext{session, settings, front_end, host, destination.c_str()});
    ASSERT_FALSE(run_extraction(run));
    // What each name became on disk: a directory or a file.
    auto is_directory = [&](const char* name) {
        fs::FileInfo info;
        fs::Handle h = fs::fs_find_first((destination + name).c_str(), &info);
        // A missing name has to fail by itself: the false returned for it would satisfy the two
        // EXPECT_FALSE checks below.
        EXPECT_NE(h, fs::kInvalidHandle) << name;
        if (h == fs::kInvalidHandle) return false;
        fs::fs_find_close(h);
        return (info.attributes & fs::kAttrDirectory) != 0;
    };
    EXPECT_TRUE(is_directory("folder"));
    EXPECT_FALSE(is_directory("folder/inside.txt"));
    EXPECT_FALSE(is_directory("plain"));
    EXPECT_THAT(host.warnings, ::testing::IsEmpty());
}

// Zip64 as the usual writers make it. Each archive is read and every member tested.
class Zip64Writers : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running. One missing tool skips both tests, though
    // neither uses all three.
    void SetUp() override {
        for (const char* tool : {"python3", "zip", "7z"})
            if (!test::have_tool(tool)) GTEST_SKIP() << tool << " not available";
    }
    // The parentheses make the whole command depend on the cd, even where it is a chain of its
    // own.
    int sh(const std::string& command) { return test::run_shell("cd '" + dir.path() + "' && (" + command + ")"); }
    test::TempDir dir;
};

TEST_F(Zip64Writers, PythonForceZip64AndInfoZipFromAPipe) {
    // force_zip64 gives a member of just 3000 bytes Zip64 sizes in its local header; small.txt
    // beside it is written the ordinary way.
    ASSERT_EQ(sh("python3 -c \"import zipfile\n"
                 "with zipfile.ZipFile('py64.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                 "    with z.open('big.txt', 'w', force_zip64=True) as f: f.write(b'abc' * 1000)\n"
                 "    z.writestr('small.txt', 's')\n\""),
              0);
    Outcome py = read_and_test(dir.file("py64.zip"));
    EXPECT_EQ(py.fault, 0);
    EXPECT_EQ(py.names, (std::vector<std::string>{"big.txt", "small.txt"}));
    EXPECT_EQ(py.tested, 2);
    EXPECT_THAT(py.warnings, ::testing::IsEmpty());

    // Input from a pipe: the size is unknown, so zip writes Zip64 local sizes, a data
    // descriptor and Zip64 end records.
    ASSERT_EQ(sh("head -c 300000 /dev/urandom | zip -q - - > pipe.zip"), 0);
    Outcome pipe = read_and_test(dir.file("pipe.zip"));
    EXPECT_EQ(pipe.fault, 0);
    EXPECT_EQ(pipe.names, (std::vector<std::string>{"-"}));
    EXPECT_EQ(pipe.tested, 1);
    EXPECT_THAT(pipe.warnings, ::testing::IsEmpty());
}

TEST_F(Zip64Writers, SevenZipWith70000MembersAndPythonWith100000) {
    // 7-Zip: 70,000 files in 50 folders; its end record says 0xFFFF, its Zip64 record 70,000.
    ASSERT_EQ(sh("python3 -c \"import os\n"
                 "for i in range(70000):\n"
                 "    d = 'tree/d%02d' % (i % 50)\n"
                 "    os.makedirs(d, exist_ok=True)\n"
                 "    open('%s/f%05d.txt' % (d, i), 'w').write(str(i))\n\" && "
                 "cd tree && 7z a -tzip -bd -bso0 ../7z.zip . && cd .. && rm -rf tree"),
              0);
    Outcome seven = read_and_test(dir.file("7z.zip"));
    EXPECT_EQ(seven.fault, 0);
    // The 70,000 files and the 50 folders each have an entry, but only the files count as tested
    // good.
    EXPECT_EQ(seven.names.size(), 70050u);
    EXPECT_EQ(seven.tested, 70000);
    EXPECT_THAT(seven.warnings, ::testing::IsEmpty());

    ASSERT_EQ(sh("python3 -c \"import zipfile\n"
                 "with zipfile.ZipFile('py.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                 "    for i in range(100000): z.writestr('m/%06d.txt' % i, str(i * 7))\n\""),
              0);
    Outcome py = read_and_test(dir.file("py.zip"));
    EXPECT_EQ(py.fault, 0);
    ASSERT_EQ(py.names.size(), 100000u);
    // The last name shows that entries past 65,535 are read too, and in their order.
    EXPECT_EQ(py.names[99999], "m/099999.txt");
    EXPECT_EQ(py.tested, 100000);
}

}  // namespace
