// The configuration block reader: finding the header in the program file, the body's
// checks, the flag adjustments at load, the item texts and the archive queries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "extract/archive_session.h"
#include "engine/program_state.h"
#include "sfxconfig/config_writer.h"
#include "sfxconfig/sfx_config.h"
#include "engine/report.h"
#include "engine/startup.h"
#include "test_support.h"
#include "zip_builder.h"

namespace {

using test::put16;
using test::put32;

// The body as the block's writer lays it out, built from the record's published offsets
// rather than from the reader's own table: item headers at 4, 272, 1320, 1588, 1856.
struct BodySpec {
    // The reader accepts 2 here; the "format 3" case further down is refused with a message.
    uint16_t format = 2;
    uint16_t flags = 0;
    std::map<int, std::string> texts;  // by item id; raw bytes, cut to the area
    // Item ids and sizes in storage order.
    std::vector<uint16_t> ids = {1, 3, 4, 5, 2};
    // Each size is two more than its text area, 263 for 261 and 1043 for 1041. That equals the two
    // id bytes plus the text, without the padding byte.
    std::vector<uint32_t> sizes = {263, 1043, 263, 263, 263};
    // Comes after the last item and has to be zero: the value 1 makes the whole body invalid.
    uint32_t end_of_items = 0;
};

// Format and flags take 4 bytes, four items take 6 + 261 + 1 = 268 each, the groups item takes 6 +
// 1041 + 1 = 1048, and the end marker takes 4, which gives 2128. Altered sizes in the spec change
// only the numbers written into the item headers; the areas keep their real lengths, so a wrong
// size does not shift what follows.
std::string make_body(const BodySpec& spec) {
    std::string body;
    put16(body, spec.format);
    put16(body, spec.flags);
    const uint32_t areas[] = {261, 1041, 261, 261, 261};
    for (int i = 0; i < 5; ++i) {
        put32(body, spec.sizes[i]);
        put16(body, spec.ids[i]);
        std::string text(areas[i], '\0');
        // The text is chosen by the id written into this slot, not by the slot's position. A text
        // whose id no longer occurs in ids is left out of the body.
        auto it = spec.texts.find(spec.ids[i]);
        // Replaces as many bytes as it inserts, so the area keeps its length. A short text is
        // followed by zeros, while one of 261 bytes or more fills a 261-byte area and leaves no
        // terminator.
        if (it != spec.texts.end()) text.replace(0, std::min<size_t>(it->second.size(), areas[i]), it->second.substr(0, areas[i]));
        body += text;
        body += '\x5E';  // padding, never examined
    }
    put32(body, spec.end_of_items);
    return body;
}

// A header and the body scrambled for the file offset the header sits at.
std::string make_block(const std::string& body, uint32_t offset, uint32_t version = 0x00140014,
                       uint32_t length = UINT32_MAX) {
    std::string block;
    block += "QV\x09\x0A";
    put32(block, version);
    // UINT32_MAX asks for the body's real size; any other value is stored as given, even where it
    // contradicts the body.
    put32(block, length == UINT32_MAX ? static_cast<uint32_t>(body.size()) : length);
    block += body;
    auto* bytes = reinterpret_cast<uint8_t*>(block.data());
    // Signature and version stay plain, while the length field and the body are scrambled. The key
    // comes from the file position of the first scrambled byte, so the block must end up in the
    // file at exactly the offset passed in.
    sfxblock::unscramble(bytes + 8, static_cast<uint32_t>(block.size() - 8), sfxblock::key_before(offset + 8));
    return block;
}

// Program-image stand-in: bytes that hold no signature anywhere.
std::string image(size_t n) {
    std::string s(n, '\0');
    // The letters run from A to G, so not even the signature's first byte, 'Q', can occur.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + i % 7);
    return s;
}

class ConfigReader : public ::testing::Test {
protected:
    void SetUp() override { test::install_message_recorder(); }
    // Runs before the fixture's members are destroyed, so the global pointer is cleared while a
    // session owned by a derived fixture still exists.
    void TearDown() override { set_archive_session(nullptr); }

    // Writes the file and loads it into a fresh record.
    SfxConfig& load(const std::string& bytes) {
        std::string path = dir.file("setup.exe");
        test::write_file(path, bytes);
        // Frees the record of the previous load, so a reference returned earlier is no longer
        // valid. A test that loads twice into one record calls load_configuration itself.
        config = std::make_unique<SfxConfig>();
        load_configuration(*config, path.c_str());
        return *config;
    }
    // An image of n bytes, then a block at offset n, then an archive-like tail.
    SfxConfig& load_block_at(size_t n, const std::string& body, uint32_t version = 0x00140014,
                             uint32_t length = UINT32_MAX) {
        // The block is scrambled for offset n because exactly n image bytes precede it. The tail
        // keeps the body from ending at the end of the file.
        return load(image(n) + make_block(body, static_cast<uint32_t>(n), version, length) + "PK-tail");
    }
    std::vector<std::string>& messages() { return test::recorded_messages(); }

    // Declared before config, so it is destroyed after it.
    test::TempDir dir;
    std::unique_ptr<SfxConfig> config;
};

// Defaults count as a valid configuration: config_is_valid() holds here too, and absent texts are
// null pointers rather than empty strings.
void expect_defaults(const SfxConfig& c) {
    EXPECT_TRUE(c.config_is_valid());
    EXPECT_EQ(c.flags(), 0);
    EXPECT_EQ(c.default_directory(), nullptr);
    EXPECT_EQ(c.run_after_command(), nullptr);
    EXPECT_EQ(c.program_groups(), nullptr);
    EXPECT_EQ(c.extension_list(), nullptr);
    EXPECT_EQ(c.window_caption(), nullptr);
}

TEST(ConfigSignature, IsTheFourBlockBytesAndTheRecordStartsWithTheReaderValues) {
    // The bytes 'Q' (0x51), 'V' (0x56), 0x09, 0x0A read as a little-endian number.
    EXPECT_EQ(sfxblock::block_signature(), 0x0A095651u);
    SfxConfig c;
    EXPECT_EQ(c.signature, 0x0A095651u);
    EXPECT_EQ(c.version, 0x00140014u);
    // The size of a complete body, 4 + 4 * 268 + 1048 + 4, without the 12-byte header.
    EXPECT_EQ(c.capacity, 2128u);
    EXPECT_EQ(c.extension_display, nullptr);
    expect_defaults(c);
}

TEST_F(ConfigReader, ValidBlockGivesItsTextsAndFlags) {
    BodySpec spec;
    // Items 3 and 4 both have texts below, so the adjustment at load has no reason to clear the
    // group and extension options.
    spec.flags = SFX_RECREATE_DIRS | SFX_OVERWRITE_NEVER | SFX_DISPLAY_MESSAGES | SFX_CREATE_GROUPS |
                 SFX_REGISTER_EXTENSIONS | 0x0002 | 0x8000;
    spec.texts = {{1, "C:\\APPS\\HELLO"}, {2, "notepad %0README.TXT"}, {3, "Hello|[CreateGroup(Hello)]"},
                  {4, "^.txt|notepad %1"}, {5, "Hello Setup"}};
    SfxConfig& c = load_block_at(12 * 1000, make_body(spec));
    EXPECT_THAT(messages(), ::testing::IsEmpty());
    EXPECT_STREQ(c.default_directory(), "C:\\APPS\\HELLO");
    EXPECT_STREQ(c.run_after_command(), "notepad %0README.TXT");
    EXPECT_STREQ(c.program_groups(), "Hello|[CreateGroup(Hello)]");
    EXPECT_STREQ(c.extension_list(), "^.txt|notepad %1");
    EXPECT_STREQ(c.window_caption(), "Hello Setup");
    // Bits without a meaning here are kept as loaded.
    EXPECT_EQ(c.flags(), spec.flags);
}

// The reader steps through the file 12 bytes at a time and judges a version by its high half, so
// 0x0014FFFF still counts as version 20 and 0x00150014 as 21.
struct ScanCase {
    const char* what;
    size_t offset;       // where the header sits
    uint32_t version;
    bool found;
};

class HeaderScan : public ConfigReader, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(HeaderScan, FindsOnlyAlignedHeadersOfAKnownVersionWithinReach) {
    const ScanCase& k = GetParam();
    BodySpec spec;
    spec.texts = {{5, "Found"}};
    SfxConfig& c = load_block_at(k.offset, make_body(spec), k.version);
    // A header that is passed over is no error: the result is the defaults without a message,
    // unlike a found header with an invalid body.
    EXPECT_THAT(messages(), ::testing::IsEmpty());
    if (k.found)
        EXPECT_STREQ(c.window_caption(), "Found") << k.what;
    else
        expect_defaults(c);
}

// 299988 is 12 * 24999, the last multiple of 12 below 300,000. The offset 300000 is a multiple of
// 12 as well, so that case fails by distance and not by alignment.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderScan,
    ::testing::Values(ScanCase{"at the start", 0, 0x00140014, true},
                      ScanCase{"aligned", 12 * 37, 0x00140014, true},
                      ScanCase{"misaligned by 6", 12 * 37 + 6, 0x00140014, false},
                      ScanCase{"misaligned by 4", 12 * 37 + 4, 0x00140014, false},
                      ScanCase{"version 21", 12 * 37, 0x00150014, false},
                      ScanCase{"version 20, any low half", 12 * 37, 0x0014FFFF, true},
                      ScanCase{"older version", 12 * 37, 0x000A0000, true},
                      ScanCase{"last step of the scan", 299988, 0x00140014, true},
                      ScanCase{"beyond the first 300,000 bytes", 300000, 0x00140014, false}));

TEST_F(ConfigReader, SkippedHeaderLetsTheScanGoOnToTheNextOne) {
    BodySpec newer, ours;
    newer.texts = {{5, "Newer"}};
    ours.texts = {{5, "Ours"}};
    std::string first = make_block(make_body(newer), 1200, 0x00150014);
    std::string file = image(1200) + first;
    // Pads to the next multiple of 12, where the scan looks. The first block ends at 1200 + 12 +
    // 2128 = 3340, which leaves a remainder of 4, so 8 bytes bring the second header to 3348.
    file += image(12 - file.size() % 12);
    uint32_t at = static_cast<uint32_t>(file.size());
    file += make_block(make_body(ours), at);
    SfxConfig& c = load(file);
    EXPECT_STREQ(c.window_caption(), "Ours");
    EXPECT_THAT(messages(), ::testing::IsEmpty());
}

// Having no configuration is an ordinary state, so neither a file that cannot be opened nor one
// without a header may report anything.
TEST_F(ConfigReader, MissingFileAndFileWithoutBlockGiveDefaultsSilently) {
    config = std::make_unique<SfxConfig>();
    load_configuration(*config, dir.file("nothing.exe").c_str());
    expect_defaults(*config);
    expect_defaults(load(image(5000)));
    // A file shorter than one header.
    expect_defaults(load("QV\x09\x0A"));
    EXPECT_THAT(messages(), ::testing::IsEmpty());
}

// Validity and message are separate expectations because a declared length of 0 gives the defaults
// silently, while the other invalid bodies also report "Invalid Options!".
struct BodyCase {
    const char* what;
    BodySpec spec;
    uint32_t length;  // UINT32_MAX: the body's size
    bool valid;
    bool message;
};

// The caption serves as the marker: it is "Caption" if the body was taken and null if the record
// fell back to defaults.
BodySpec with_caption(BodySpec s) {
    s.texts[5] = "Caption";
    return s;
}
// The index is a position in storage order, not an item id: index 3 is the slot of item 5, and
// index 4 that of item 2.
BodySpec id_changed(size_t index, uint16_t id) {
    BodySpec s = with_caption({});
    s.ids[index] = id;
    return s;
}
BodySpec size_changed(size_t index, uint32_t size) {
    BodySpec s = with_caption({});
    s.sizes[index] = size;
    return s;
}
BodySpec format_changed(uint16_t format) {
    BodySpec s = with_caption({});
    s.format = format;
    return s;
}
BodySpec end_changed(uint32_t end) {
    BodySpec s = with_caption({});
    s.end_of_items = end;
    return s;
}

class BodyChecks : public ConfigReader, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(BodyChecks, InvalidBodiesFallBackToDefaultsWithTheMessage) {
    const BodyCase& k = GetParam();
    SfxConfig& c = load_block_at(1200, make_body(k.spec), 0x00140014, k.length);
    if (k.valid)
        EXPECT_STREQ(c.window_caption(), "Caption") << k.what;
    else
        expect_defaults(c);
    if (k.message)
        EXPECT_THAT(messages(), ::testing::ElementsAre("Invalid Options!")) << k.what;
    else
        EXPECT_THAT(messages(), ::testing::IsEmpty()) << k.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BodyChecks,
    ::testing::Values(BodyCase{"complete", with_caption({}), UINT32_MAX, true, false},
                      BodyCase{"item id 6 for 5", id_changed(3, 6), UINT32_MAX, false, true},
                      BodyCase{"items 4 and 5 swapped", [] {
                                   BodySpec s = with_caption({});
                                   // Both items have size 263, so only the order of their ids can
                                   // give the swap away.
                                   std::swap(s.ids[2], s.ids[3]);
                                   return s;
                               }(), UINT32_MAX, false, true},
                      BodyCase{"item size 262", size_changed(0, 262), UINT32_MAX, false, true},
                      BodyCase{"groups size 263", size_changed(1, 263), UINT32_MAX, false, true},
                      BodyCase{"format 3", format_changed(3), UINT32_MAX, false, true},
                      BodyCase{"end of items 1", end_changed(1), UINT32_MAX, false, true},
                      BodyCase{"length 2,129", with_caption({}), 2129, false, true},
                      BodyCase{"length 0", with_caption({}), 0, false, false}));

// The cut falls exactly between items: 4 bytes of format and flags, 268 for item 1 and 1048 for
// item 3 make 1320. The header declares this shorter length, so the body is valid and the missing
// items read as null.
TEST_F(ConfigReader, BodyOf1320BytesHoldsItems1And3Only) {
    BodySpec spec;
    spec.flags = SFX_CREATE_GROUPS | SFX_REGISTER_EXTENSIONS;
    spec.texts = {{1, "C:\\DEST"}, {3, "Group|[cmd]"}, {4, "^.txt|x"}, {5, "Caption"}, {2, "run"}};
    SfxConfig& c = load_block_at(1200, make_body(spec).substr(0, 1320));
    EXPECT_THAT(messages(), ::testing::IsEmpty());
    EXPECT_STREQ(c.default_directory(), "C:\\DEST");
    EXPECT_STREQ(c.program_groups(), "Group|[cmd]");
    EXPECT_EQ(c.extension_list(), nullptr);
    EXPECT_EQ(c.window_caption(), nullptr);
    EXPECT_EQ(c.run_after_command(), nullptr);
    // Item 4 did not arrive, so its option cannot start checked.
    EXPECT_EQ(c.flags(), SFX_CREATE_GROUPS);
}

TEST_F(ConfigReader, BodyCutShortByTheEndOfTheFileKeepsTheRestAsItWas) {
    BodySpec spec;
    spec.texts = {{1, "C:\\DEST"}, {5, "Caption"}};
    std::string file = image(1200) + make_block(make_body(spec), 1200);
    // The header still declares 2128 bytes but only 600 follow. Item 1 ends at byte 272 and
    // arrives whole, while item 5 starts at 1588 and never does; the load still counts as valid.
    SfxConfig& c = load(file.substr(0, 1200 + 12 + 600));
    EXPECT_STREQ(c.default_directory(), "C:\\DEST");
    EXPECT_EQ(c.window_caption(), nullptr);
    EXPECT_TRUE(c.config_is_valid());
}

struct FlagCase {
    uint16_t stored;
    bool groups;
    bool extensions;
    uint16_t loaded;
};

class FlagAdjustment : public ConfigReader, public ::testing::WithParamInterface<FlagCase> {};

// Item 2 is present in all the cases, so bit 0x0040 is cleared even when there is a command to
// run. Bits 0x0100 and 0x0400 survive only together with the texts of items 3 and 4.
TEST_P(FlagAdjustment, RunAfterAlwaysClearsGroupsAndExtensionsNeedTheirItems) {
    const FlagCase& k = GetParam();
    BodySpec spec;
    spec.flags = k.stored;
    spec.texts[2] = "setup.exe";
    if (k.groups) spec.texts[3] = "G|[x]";
    if (k.extensions) spec.texts[4] = "^.a|b";
    EXPECT_EQ(load_block_at(120, make_body(spec)).flags(), k.loaded);
}

// With both texts present, 0x0551 loses just 0x0040 and becomes 0x0511. With neither, 0xFFFF loses
// 0x0040, 0x0100 and 0x0400, together 0x0540, and becomes 0xFABF.
INSTANTIATE_TEST_SUITE_P(Cases, FlagAdjustment,
                         ::testing::Values(FlagCase{0x0040, true, true, 0x0000},
                                           FlagCase{0x0551, true, true, 0x0511},
                                           FlagCase{0x0100, false, true, 0x0000},
                                           FlagCase{0x0400, true, false, 0x0000},
                                           FlagCase{0xFFFF, false, false, 0xFABF},
                                           FlagCase{0x000D, false, false, 0x000D}));

// The two failures differ in what they leave behind. A declared length of 2129, one above the
// capacity, is refused before the record changes; a body that fits but has a wrong item id costs
// the record its earlier contents too.
TEST_F(ConfigReader, TooLongBodyKeepsWhatTheRecordHadAndInvalidBodyResetsIt) {
    BodySpec first;
    first.texts = {{5, "First"}};
    first.flags = SFX_DISPLAY_MESSAGES;
    SfxConfig& c = load_block_at(120, make_body(first));
    std::string path = dir.file("second.exe");
    BodySpec second = with_caption({});
    test::write_file(path, image(120) + make_block(make_body(second), 120, 0x00140014, 2129));
    // Loads into the same record on purpose, as load() would start with a fresh one and hide what
    // was kept.
    load_configuration(c, path.c_str());
    EXPECT_STREQ(c.window_caption(), "First");
    EXPECT_EQ(c.flags(), SFX_DISPLAY_MESSAGES);
    test::write_file(path, image(120) + make_block(make_body(id_changed(4, 7)), 120));
    load_configuration(c, path.c_str());
    expect_defaults(c);
    EXPECT_THAT(messages(), ::testing::ElementsAre("Invalid Options!", "Invalid Options!"));
}

TEST_F(ConfigReader, TextsWithoutTerminatorEndInsideTheirAreas) {
    BodySpec spec;
    // 1100 bytes exceed even the largest area, 1041, so no area holds a terminator of its own. The
    // letter follows from the id: item 5 gets 'a' + 5 = 'f'.
    for (int id = 1; id <= 5; ++id) spec.texts[id] = std::string(1100, static_cast<char>('a' + id));
    std::string bars;
    while (bars.size() < 1100) bars += "x|";
    spec.texts[3] = bars;
    spec.texts[4] = bars;
    SfxConfig& c = load_block_at(1200, make_body(spec));
    // One byte of the 261 goes to the terminator. The two list items below give up two bytes, 1041
    // - 2 = 1039 and 261 - 2 = 259, so that an empty field can follow the last one after
    // splitting.
    EXPECT_EQ(std::strlen(c.default_directory()), 260u);
    EXPECT_EQ(std::strlen(c.run_after_command()), 260u);
    EXPECT_EQ(std::strlen(c.window_caption()), 260u);
    EXPECT_EQ(std::strlen(c.program_groups()), 1039u);
    EXPECT_EQ(std::strlen(c.extension_list()), 259u);
    // The split form of items 3 and 4 ends inside the area as well: a walk over the
    // fields stops at an empty field before the area's end.
    const std::pair<char*, size_t> lists[] = {{c.program_groups(), 1041}, {c.extension_list(), 261}};
    for (const auto& [text, area] : lists) {
        // Splits in place, inside the record's own storage. In item 4 the 259 characters end with
        // an 'x' at index 258, so the walk passes 130 fields and stops at index 260, the area's
        // last byte.
        split_bar_list(text);
        const char* p = text;
        int fields = 0;
        while (*p) {
            p += std::strlen(p) + 1;
            ++fields;
        }
        EXPECT_LT(p, text + area);
        EXPECT_GT(fields, 100);
    }
    // The neighbouring item is intact.
    EXPECT_EQ(std::string(c.window_caption()), std::string(260, 'f'));
}

TEST(SplitBarList, FieldsEndWithAnEmptyOne) {
    char text[16] = "a|b|c|d";
    split_bar_list(text);
    std::vector<std::string> fields;
    // The walk has no bound but the empty field, so it relies on a second zero directly after the
    // last text.
    for (const char* p = text; *p; p += std::strlen(p) + 1) fields.emplace_back(p);
    EXPECT_THAT(fields, ::testing::ElementsAre("a", "b", "c", "d"));

    char groups[32] = "Group A|Group B";
    split_bar_list(groups);
    EXPECT_STREQ(groups, "Group A");
    // The bar at index 7 became the terminator of the first field, so the second starts at 8, ends
    // at 15, and the empty field sits at 16.
    EXPECT_STREQ(groups + 8, "Group B");
    EXPECT_EQ(groups[16], '\0');
}

TEST_F(ConfigReader, ItemTextsAreStoredScrambled) {
    BodySpec spec;
    spec.texts = {{5, "Plain caption"}};
    std::string block = make_block(make_body(spec), 1200);
    // Looks at the raw block first, since the load alone would also succeed if both sides left the
    // text plain.
    EXPECT_EQ(block.find("Plain caption"), std::string::npos);
    EXPECT_STREQ(load(image(1200) + block).window_caption(), "Plain caption");
}

TEST_F(ConfigReader, WriterLaysOutTheBlockAsTheRecordDescribesAndTheReaderTakesItBack) {
    BodySpec spec;
    spec.flags = SFX_RECREATE_DIRS | SFX_OVERWRITE_ALWAYS | SFX_CREATE_GROUPS;
    spec.texts = {{1, "C:\\DEST"}, {2, "go.exe"}, {3, "G|[x]"}, {4, "$.zip|qv %1"}, {5, "Cap"}};
    SfxConfig record;
    for (const auto& [id, text] : spec.texts) ASSERT_TRUE(record.set_item_text(static_cast<uint16_t>(id), text.c_str()));
    record.set_flags(spec.flags);
    // The scrambling depends on the file offset, so one record must give different bytes at each
    // position and still read back the same.
    for (uint32_t offset : {0u, 12u * 5u, 12u * 21u + 12u * 256u}) {
        std::string written(sfxblock::kBlockSize, '\0');
        write_config_block(record, offset, reinterpret_cast<uint8_t*>(written.data()));
        // The writer's padding bytes are zero where the fixture has its own filler.
        std::string body = make_body(spec);
        // The byte after each text area: the first is 4 + 6 + 261 = 271, the second 272 + 6 + 1041
        // = 1319.
        for (size_t pad : {271u, 1319u, 1587u, 1855u, 2123u}) body[pad] = '\0';
        EXPECT_EQ(written, make_block(body, offset)) << "at " << offset;
        SfxConfig& c = load(image(offset) + written);
        EXPECT_STREQ(c.extension_list(), "$.zip|qv %1");
        EXPECT_EQ(c.flags(), spec.flags);
    }
    // Texts are refused beyond what the reader keeps of them.
    EXPECT_TRUE(record.set_item_text(sfxblock::kItemCaption, std::string(260, 'c').c_str()));
    EXPECT_FALSE(record.set_item_text(sfxblock::kItemCaption, std::string(261, 'c').c_str()));
    EXPECT_TRUE(record.set_item_text(sfxblock::kItemGroups, std::string(1039, 'g').c_str()));
    EXPECT_FALSE(record.set_item_text(sfxblock::kItemGroups, std::string(1040, 'g').c_str()));
    EXPECT_FALSE(record.set_item_text(sfxblock::kItemExtensions, std::string(260, 'e').c_str()));
    // The refused text of 261 characters left the accepted one of 260 in place.
    EXPECT_STREQ(record.window_caption(), std::string(260, 'c').c_str());
}

class ArchiveQueries : public ConfigReader {
protected:
    void open(const test::ZipBuilder& zip, const std::string& name) {
        std::string path = dir.file(name);
        test::write_file(path, zip.build(image(600)));
        // Must come before the assignment below, which destroys the previous session while the
        // global pointer would still refer to it.
        set_archive_session(nullptr);
        session = std::make_unique<ArchiveSession>();
        set_archive_session(session.get());
        // The name has to be set before open_session, which receives nothing but the session.
        session->set_archive_name(path.c_str());
        open_session(*session);
    }
    // A member of the derived class, so it is destroyed before the base's dir, which holds the
    // archive it has open.
    std::unique_ptr<ArchiveSession> session;
};

TEST_F(ArchiveQueries, DirectoriesAndCommentOfTheOpenArchive) {
    SfxConfig c;
    // No session has been opened in this test yet; the queries answer false and null instead of
    // requiring one.
    EXPECT_FALSE(c.archive_has_directories(archive_session()));
    EXPECT_EQ(c.archive_comment(archive_session()), nullptr);

    test::ZipBuilder flat;
    flat.add("readme.txt", "x");
    flat.add("setup.ini", "y");
    open(flat, "flat.exe");
    EXPECT_FALSE(c.archive_has_directories(archive_session()));
    EXPECT_EQ(c.archive_comment(archive_session()), nullptr);

    test::ZipBuilder nested;
    nested.add("readme.txt", "x");
    // No separate entry is added for docs, so the path inside the file's name is enough to count
    // as a directory.
    nested.add("docs/guide.txt", "y");
    nested.archive_comment = "Read me first";
    open(nested, "nested.exe");
    EXPECT_TRUE(c.archive_has_directories(archive_session()));
    EXPECT_STREQ(c.archive_comment(archive_session()), "Read me first");
}

}  // namespace
