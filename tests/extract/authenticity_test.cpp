// The authenticity check at the end of each run, on archives whose record is written by
// the project's record writer: verified, tampered, and the counting rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "extract/authenticity_record.h"
#include "extract_harness.h"

namespace {

using ::testing::ElementsAre;
using test::ZipBuilder;

struct Shown {
    std::string code, owner, details;
};
std::vector<Shown>& shown() {
    static std::vector<Shown> s;
    return s;
}

class AuthenticityTest : public ::testing::Test {
protected:
    void SetUp() override {
        shown().clear();
        set_authentic_display([](const char* c, const char* o, const char* d) { shown().push_back({c, o, d}); });
    }
    void TearDown() override { set_authentic_display(nullptr); }

    // Two marked members (one by time stamp, one by attributes) and an unmarked one; the
    // record rides in the first member's extra field.
    ZipBuilder marked_archive(const std::string& details = "", uint32_t sum_change = 0) {
        ZipBuilder zip;
        zip.add("a.txt", "alpha").internal_attributes = 2;
        zip.add("b.txt", "beta").internal_attributes = 4;
        zip.members[1].external_attributes = 0x21;
        zip.add("plain.txt", "not marked");
        uint32_t total = test::crc32_of("alpha") + zip.members[0].dos_stamp + test::crc32_of("beta") + 0x21 + sum_change;
        zip.members[0].central_extra = av_build_record(total, 0x12345678, "QV Publisher Ltd.", details);
        return zip;
    }
    std::string write(const ZipBuilder& zip) {
        test::write_file(dir.file("av.zip"), zip.build());
        return dir.file("av.zip");
    }
    test::TempDir dir{true};
};

TEST_F(AuthenticityTest, VerifiedRecordShowsCodeAndOwner) {
    auto r = test::run_engine(write(marked_archive("Built 1995-12-01")), {"-test"});
    EXPECT_TRUE(r.warnings().empty());
    ASSERT_EQ(shown().size(), 1u);
    char code[7];
    av_code(0x12345678, code);
    EXPECT_EQ(shown()[0].code, code);
    EXPECT_EQ(shown()[0].owner, "QV Publisher Ltd.");
    EXPECT_EQ(shown()[0].details, "Built 1995-12-01");
    // Marked members get their event after the CRC match.
    EXPECT_THAT(r.trace(), ElementsAre("testing", "file:a.txt", "tested", "authentic", "testing", "file:b.txt",
                                       "tested", "authentic", "testing", "file:plain.txt", "tested"));
}

TEST_F(AuthenticityTest, TamperingFailsTheCheck) {
    // A changed time stamp of a marked member: no member warning, but the record fails.
    ZipBuilder zip = marked_archive();
    zip.members[0].dos_stamp += 2;
    auto r = test::run_engine(write(zip), {"-test"});
    EXPECT_THAT(r.warnings(), ElementsAre("Authenticity Verification Failed! "));
    EXPECT_TRUE(shown().empty());
    // A marked member whose data fails its CRC-32: its warning, then the record's.
    ZipBuilder bad = marked_archive();
    bad.members[1].data = "BETA";
    bad.members[1].crc = test::crc32_of("beta");
    bad.members[1].crc_set = true;
    r = test::run_engine(write(bad), {"-test"});
    EXPECT_THAT(r.warnings(), ElementsAre("file fails CRC check b.txt", "Authenticity Verification Failed! "));
    EXPECT_EQ(r.events.back().wparam, 25u);
}

TEST_F(AuthenticityTest, CountingRules) {
    // No marks, no record: nothing at all.
    ZipBuilder plain;
    plain.add("x", "1");
    EXPECT_TRUE(test::run_engine(write(plain), {"-test"}).warnings().empty());
    // Marks without a record: warning 24.
    ZipBuilder marks;
    marks.add("x", "1").internal_attributes = 2;
    auto r = test::run_engine(write(marks), {"-test"});
    EXPECT_THAT(r.warnings(), ElementsAre("Authenticity Verification Failed! "));
    EXPECT_EQ(r.events.back().wparam, 24u);
    // Two records: warning 24.
    ZipBuilder two = marked_archive();
    two.members[1].central_extra = two.members[0].central_extra;
    EXPECT_EQ(test::run_engine(write(two), {"-test"}).events.back().wparam, 24u);
    // A marked entry made on another host (version made by 0x0B14) counts for nothing:
    // its record is not seen either.
    ZipBuilder foreign = marked_archive();
    for (auto& m : foreign.members) m.version_made_by = 0x0B14;
    EXPECT_TRUE(test::run_engine(write(foreign), {"-test"}).warnings().empty());
    // A record shorter than its 12-byte header: warning 25.
    ZipBuilder shortrec = marked_archive();
    shortrec.members[0].central_extra = std::string("\x07\x00\x04\x00" "abcd", 8);
    EXPECT_EQ(test::run_engine(write(shortrec), {"-test"}).events.back().wparam, 25u);
    // A record whose size runs past its extra field is not taken (the walk ends at the
    // field's end): the members test good and the marks without a record give warning 24.
    ZipBuilder overrun = marked_archive();
    overrun.members[0].central_extra = std::string("\x07\x00\x40\x00" "abcd", 8);
    r = test::run_engine(write(overrun), {"-test"});
    EXPECT_EQ(r.good_count, 3);
    EXPECT_THAT(r.warnings(), ElementsAre("Authenticity Verification Failed! "));
    EXPECT_EQ(r.events.back().wparam, 24u);
}

TEST_F(AuthenticityTest, RecordOnAnEntryWhoseNameIsConverted) {
    // The record rides on entries whose stored names are longer than the names the
    // program uses: a flag-bit-11 UTF-8 name, and a Unicode path subfield in front of
    // the record. The record must still be found where it is and verify.
    ZipBuilder utf8 = marked_archive();
    utf8.members[0].name = "\xC3\xA4\xC3\xB6\xC3\xBC-alpha.txt";
    utf8.members[0].flags = 0x0800;
    auto r = test::run_engine(write(utf8), {"-test"});
    EXPECT_TRUE(r.warnings().empty());
    EXPECT_EQ(shown().size(), 1u);

    shown().clear();
    ZipBuilder unicode_path = marked_archive();
    unicode_path.members[0].name = "long-stored-name-in-oem.txt";
    std::string field("\x75\x70", 2);
    std::string utf8_name = "\xC3\xA4.txt";
    test::put16(field, static_cast<uint16_t>(5 + utf8_name.size()));
    field += '\x01';
    test::put32(field, test::crc32_of(unicode_path.members[0].name));
    field += utf8_name;
    unicode_path.members[0].central_extra = field + unicode_path.members[0].central_extra;
    r = test::run_engine(write(unicode_path), {"-test"});
    EXPECT_TRUE(r.warnings().empty());
    EXPECT_EQ(shown().size(), 1u);
}

TEST(AuthenticityCode, LettersAndDigits) {
    // h = 0 and d = 5 give AAA005: undo the rotation applied before the code is formed.
    uint32_t c = 5 * 263;
    uint32_t v = (c >> kAvCodeRotation) | (c << (32 - kAvCodeRotation));
    char code[7];
    av_code(v, code);
    EXPECT_STREQ(code, "AAA005");
    av_code(0xFFFFFFFF, code);
    EXPECT_EQ(code[0], 'Y');
}

}  // namespace
