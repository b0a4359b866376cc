// The reader and a TEST run on real archives written by the usual tools (made by
// scripts/make-reader-fixtures.sh, committed in fixtures/), and on damaged copies of one
// of them, each made by changing bytes at a named place. One row per case: the archive,
// the change, and the names read with the members tested, or the fault met.
//
// Nothing here goes through the engine: the reader and the run get their own settings,
// session and host, as any program that reads archives can.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/zip_records.h"
#include "extract/archive_session.h"
#include "extract/extract_run.h"
#include "extract/front_end.h"
#include "extract/quiet_host.h"
#include "options/option_settings.h"
#include "test_support.h"

namespace {

// Records the warnings; answers every disk question with "inserted".
class RecordingHost final : public QuietHost {
public:
    void warning(WarningCode code, const char* argument) override {
        warnings.push_back(std::to_string(static_cast<int>(code)) + " " + argument);
    }
    std::vector<std::string> warnings;
};

// Where a change is made: from the start of the file, of the end record, or of the first
// central header; or the file cut to `at` bytes.
enum class Place { Start, EndRecord, FirstCentral, Cut };

struct Change {
    Place place = Place::Start;
    uint32_t at = 0;
    std::string bytes;  // written there
};

struct ReaderCase {
    const char* what;
    const char* archive;
    Change change;
    const char* password;  // null: encrypted members are skipped
    // What is expected: the names in the directory's order with the count of members
    // tested good, and the warnings; or the fault (kind and number) and where it arose.
    std::vector<std::string> names;
    int tested;
    std::vector<std::string> warnings;
    Fault::Kind fault_kind = Fault::Kind::None;
    int fault_code = 0;
    bool fault_in_run = false;
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.what; }

std::string changed(std::string bytes, const Change& change) {
    uint32_t base = 0;
    switch (change.place) {
    case Place::Start: break;
    case Place::Cut: return bytes.substr(0, change.at);
    case Place::EndRecord: base = static_cast<uint32_t>(bytes.rfind(std::string("PK\x05\x06", 4))); break;
    case Place::FirstCentral: base = static_cast<uint32_t>(bytes.find(std::string("PK\x01\x02", 4))); break;
    }
    bytes.replace(base + change.at, change.bytes.size(), change.bytes);
    return bytes;
}

class Fixtures : public ::testing::TestWithParam<ReaderCase> {
protected:
    test::TempDir dir;
};

TEST_P(Fixtures, ReadAndTest) {
    const ReaderCase& c = GetParam();
    std::string path = dir.file(c.archive);
    test::write_file(path, changed(test::read_file(test::test_data_dir() + "/fixtures/" + c.archive), c.change));

    RecordingHost host;
    ArchiveSession session;
    session.set_host(&host);
    session.set_archive_path(path.c_str());
    Fault fault = session.open_archive();
    if (!fault) fault = session.read_end_record();
    if (!c.fault_in_run) {
        ASSERT_EQ(fault.kind(), c.fault_kind) << c.what;
        ASSERT_EQ(fault.code(), c.fault_code) << c.what;
        if (c.fault_code == static_cast<int>(ArchiveFault::TooManyFiles)) {
            EXPECT_STREQ(fault.argument(), session.full_path()) << c.what;
        }
        if (fault) return;
    }
    ASSERT_FALSE(fault) << c.what << ": fault " << fault.code();
    std::vector<std::string> names;
    for (uint32_t i = 0; i < session.entry_count(); ++i)
        names.emplace_back(session.entries()[i].name(), session.entries()[i].name_length());
    EXPECT_EQ(names, c.names) << c.what;

    ASSERT_TRUE(add_include_spec(session.specs(), "*.*"));
    OptionSettings settings;
    settings.command = CommandTest;
    std::string password = c.password ? c.password : "";
    password.resize(kPasswordSize, '\0');
    if (c.password) {
        settings.Password = 1;
        settings.password_text = password.data();
    }
    FrontEnd front_end;
    ExtractRun run(RunContext{session, settings, front_end, host, ""});
    Fault run_fault = run_extraction(run);
    EXPECT_EQ(run_fault.kind(), c.fault_in_run ? c.fault_kind : Fault::Kind::None) << c.what;
    EXPECT_EQ(run_fault.code(), c.fault_in_run ? c.fault_code : 0) << c.what;
    if (!c.fault_in_run) {
        EXPECT_EQ(run.good_count, c.tested) << c.what;
    }
    EXPECT_EQ(host.warnings, c.warnings) << c.what;
}

const std::vector<std::string> kTree = {"readme.txt", "docs/", "docs/guide.txt", "empty.txt", "data.bin"};
const std::vector<std::string> kFiles = {"readme.txt", "docs/guide.txt", "empty.txt", "data.bin"};

// A TEST run counts the files it checked, not the directories.
int files_in(const std::vector<std::string>& names) {
    int n = 0;
    for (const std::string& name : names) n += name.back() != '/';
    return n;
}

ReaderCase good(const char* what, const char* archive, std::vector<std::string> names, const char* password = nullptr) {
    int n = files_in(names);
    return ReaderCase{what, archive, {}, password, std::move(names), n, {}};
}

ReaderCase damaged(const char* what, Change change, Fault::Kind kind, int code, bool in_run = false) {
    ReaderCase c{what, "infozip.zip", std::move(change), nullptr, {}, 0, {}};
    c.fault_kind = kind;
    c.fault_code = code;
    c.fault_in_run = in_run;
    if (in_run) c.names = kTree;
    return c;
}

constexpr Fault::Kind kArchive = Fault::Kind::Archive;

INSTANTIATE_TEST_SUITE_P(
    Tools, Fixtures,
    ::testing::Values(
        good("Info-ZIP zip, deflated", "infozip.zip", kTree),
        good("Info-ZIP zip -0, stored", "infozip-stored.zip", kTree),
        good("Info-ZIP zip, extra fields and an archive comment", "infozip-extra-fields.zip",
             {"readme.txt", "docs/", "docs/guide.txt"}),
        good("Info-ZIP zip -P, traditional encryption", "infozip-encrypted.zip", {"readme.txt", "docs/guide.txt"},
             "secret"),
        ReaderCase{"Info-ZIP zip -P without a password: both members skipped",
                   "infozip-encrypted.zip",
                   {},
                   nullptr,
                   {"readme.txt", "docs/guide.txt"},
                   0,
                   {"14 readme.txt", "14 docs/guide.txt"}},
        good("7-Zip, deflated", "7z.zip", {"data.bin", "docs/", "docs/guide.txt", "empty.txt", "readme.txt"}),
        good("7-Zip, Deflate64 (method 9)", "7z-deflate64.zip", {"data.bin", "docs/", "docs/guide.txt", "readme.txt"}),
        good("Python zipfile", "python.zip", kFiles),
        good("Python zipfile on a stream: data descriptors", "python-stream.zip", kFiles),
        good("Python zipfile, UTF-8 name (flag bit 11) kept", "python-utf8.zip", {"caf\u00e9.txt"}),
        good("jar, with its manifest", "jar.jar",
             {"META-INF/", "META-INF/MANIFEST.MF", "readme.txt", "docs/", "docs/guide.txt", "data.bin"}),
        good("bsdtar", "bsdtar.zip", kTree)));

INSTANTIATE_TEST_SUITE_P(
    Damaged, Fixtures,
    ::testing::Values(
        damaged("cut to 10 bytes", {Place::Cut, 10, ""}, kArchive, 62),
        damaged("cut inside the end record", {Place::Cut, 990, ""}, kArchive, 63),
        damaged("end record signature", {Place::EndRecord, 0, "X"}, kArchive, 63),
        damaged("end record counts one entry more than the directory holds", {Place::EndRecord, 10, "\x06"}, kArchive,
                63),
        damaged("end record counts 16,383 entries, more than the file can hold", {Place::EndRecord, 10, "\xFF\x3F"},
                kArchive, 66),
        damaged("first central header's name runs past the directory", {Place::FirstCentral, 28, "\xFF\xFF"}, kArchive,
                64),
        damaged("first central header's extra field runs past the directory", {Place::FirstCentral, 30, "\x10\x10"},
                kArchive, 64),
        damaged("first local header's signature", {Place::Start, 0, "X"}, kArchive, 65, true),
        damaged("first local header's CRC-32", {Place::Start, 14, "\x55\x55"}, kArchive, 65, true),
        ReaderCase{"a stored member's data: the CRC-32 check",
                   "infozip-stored.zip",
                   {Place::Start, 45, "#"},
                   nullptr,
                   kTree,
                   3,
                   {"4 readme.txt"}}));

}  // namespace
