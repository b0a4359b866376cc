// qvsfx-make's wrap of a .zip where Zip64 comes in: a central header's local-header
// offset moved in its 32-bit field or its Zip64 extra field, or moved into one when it
// reaches 4 GiB; and a whole archive wrapped behind 4 GiB of front part (a sparse file),
// read back by the reader every program uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/qvsfx_make.h"
#include "archive/zip_reader.h"
#include "test_support.h"
#include "zip_builder.h"

namespace {

constexpr uint32_t kOnes = 0xFFFFFFFFu;
constexpr uint16_t kTimesTag = 0x5455;

std::string le32(uint32_t v) {
    std::string s;
    test::put32(s, v);
    return s;
}
std::string le64(uint64_t v) { return le32(static_cast<uint32_t>(v)) + le32(static_cast<uint32_t>(v >> 32)); }

// A central header for "a.txt" with these 32-bit sizes and offset and this disk, a Zip64
// field (tag 1) holding zip64 when it is not empty, then a times subfield of times_size
// bytes and a comment.
std::string central(uint32_t uncompressed, uint32_t compressed, uint32_t offset, uint16_t disk,
                    const std::string& zip64, size_t times_size) {
    std::string extra;
    if (!zip64.empty()) {
        test::put16(extra, 1);
        test::put16(extra, static_cast<uint16_t>(zip64.size()));
        extra += zip64;
    }
    test::put16(extra, kTimesTag);
    test::put16(extra, static_cast<uint16_t>(times_size));
    extra += std::string(times_size, 'T');
    std::string h;
    test::put32(h, 0x02014B50);
    test::put16(h, 0x0314);  // made by: Unix, 2.0
    test::put16(h, 20);
    test::put16(h, 0);
    test::put16(h, 8);
    test::put32(h, 0x5A8C6000);
    test::put32(h, 0x12345678);
    test::put32(h, compressed);
    test::put32(h, uncompressed);
    test::put16(h, 5);
    test::put16(h, static_cast<uint16_t>(extra.size()));
    test::put16(h, 7);
    test::put16(h, disk);
    test::put16(h, 0);
    test::put32(h, 0x81A40000);
    test::put32(h, offset);
    return h + "a.txt" + extra + "comment";
}

struct MoveCase {
    const char* what;
    uint32_t uncompressed, compressed, offset;
    uint16_t disk;
    std::string zip64;  // the Zip64 field's data; empty: no such field
    uint64_t new_offset;
    make::OffsetMove result;
    size_t growth;           // bytes the header grows by
    uint32_t stored_offset;  // the 32-bit field afterwards
    size_t times_size = 5;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.what; }

class MovedHeader : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MovedHeader, OffsetLandsWhereZip64PutsIt) {
    const MoveCase& k = GetParam();
    std::string before = central(k.uncompressed, k.compressed, k.offset, k.disk, k.zip64, k.times_size);
    CentralEntry old_entry(reinterpret_cast<uint8_t*>(before.data()));
    std::string after;
    ASSERT_EQ(make::moved_central_header(old_entry, k.new_offset, &after), k.result) << k.what;
    if (k.result != make::OffsetMove::Moved) return;

    ASSERT_EQ(after.size(), before.size() + k.growth) << k.what;
    CentralEntry e(reinterpret_cast<uint8_t*>(after.data()));
    EXPECT_EQ(e.local_offset(), k.new_offset) << k.what;
    EXPECT_EQ(e.stored_u32(zip::kCentralLocalOffset), k.stored_offset) << k.what;
    EXPECT_EQ(e.uncompressed_size(), old_entry.uncompressed_size()) << k.what;
    EXPECT_EQ(e.compressed_size(), old_entry.compressed_size()) << k.what;
    EXPECT_EQ(e.version_needed(), k.growth != 0 ? 45 : 20) << k.what;
    EXPECT_EQ(std::string(e.stored_name(), e.stored_name_length()), "a.txt");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.comment()), e.comment_length()), "comment");
    uint16_t size = 0;
    const uint8_t* times = find_extra_subfield(e, kTimesTag, &size);
    ASSERT_NE(times, nullptr) << k.what;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(times), size), std::string(k.times_size, 'T'));
    // A disk number in the Zip64 field stays behind the offset.
    if (k.disk == 0xFFFF) {
        const uint8_t* zip64 = find_extra_subfield(e, zip::kZip64ExtraTag, &size);
        ASSERT_NE(zip64, nullptr);
        EXPECT_EQ(load_le32(zip64 + size - 4), load_le32(reinterpret_cast<const uint8_t*>(k.zip64.data()) +
                                                         k.zip64.size() - 4));
    }
    // Nothing but the offset changes where the header keeps its length.
    if (k.growth == 0) {
        size_t differ = 0;
        for (size_t i = 0; i < before.size(); ++i) differ += before[i] != after[i];
        EXPECT_LE(differ, k.stored_offset == kOnes ? 8u : 4u) << k.what;
    }
}

using R = make::OffsetMove;
INSTANTIATE_TEST_SUITE_P(
    Cases, MovedHeader,
    ::testing::Values(
        MoveCase{"fits the 32-bit field", 0x100, 0x80, 0x1000, 0, "", 0x2000, R::Moved, 0, 0x2000},
        MoveCase{"just below all ones", 0x100, 0x80, 0x1000, 0, "", 0xFFFFFFFEu, R::Moved, 0, 0xFFFFFFFEu},
        MoveCase{"all ones: a Zip64 field of its own", 0x100, 0x80, 0x1000, 0, "", kOnes, R::Moved, 12, kOnes},
        MoveCase{"past 4 GiB: a Zip64 field of its own", 0x100, 0x80, 0x1000, 0, "", 0x123456789ull, R::Moved, 12,
                 kOnes},
        MoveCase{"uncompressed size in Zip64 (zip -fz): the offset behind it", kOnes, 0x80, 0x1000, 0, le64(5),
                 0x100000010ull, R::Moved, 8, kOnes},
        MoveCase{"both sizes and the disk in Zip64: the offset between", kOnes, kOnes, 0x1000, 0xFFFF,
                 le64(0x100000000ull) + le64(0x100000001ull) + le32(0), 0x100000010ull, R::Moved, 8, kOnes},
        MoveCase{"offset in Zip64 moves there", 0x100, 0x80, kOnes, 0, le64(0x100000000ull), 0x100020000ull,
                 R::Moved, 0, kOnes},
        MoveCase{"offset in Zip64 stays there below 4 GiB", 0x100, 0x80, kOnes, 0, le64(0x100000000ull), 0x5000,
                 R::Moved, 0, kOnes},
        MoveCase{"sizes and offset in Zip64", kOnes, kOnes, kOnes, 0, le64(7) + le64(6) + le64(0x200000000ull),
                 0x300000000ull, R::Moved, 0, kOnes},
        MoveCase{"extra field filled to the last byte", 0x100, 0x80, 0x1000, 0, "", 0x100000000ull, R::Moved, 12,
                 kOnes, 65535 - 4 - 12},
        MoveCase{"extra field without room", 0x100, 0x80, 0x1000, 0, "", 0x100000000ull, R::ExtraFieldFull, 0, 0,
                 65535 - 4 - 11},
        MoveCase{"offset all ones without a Zip64 field", 0x100, 0x80, kOnes, 0, "", 0x5000, R::Zip64FieldShort, 0,
                 0},
        MoveCase{"offset all ones, the Zip64 field holds only the size", kOnes, 0x80, kOnes, 0, le64(5), 0x5000,
                 R::Zip64FieldShort, 0, 0},
        MoveCase{"size all ones, the Zip64 field cut short", kOnes, 0x80, 0x1000, 0, le32(5), 0x100000000ull,
                 R::Zip64FieldShort, 0, 0}));

// The front part reaches just below 4 GiB (a hole in a sparse file): the first member's
// local header starts below it and keeps its 32-bit offset, the second's offset is
// carried past it into a Zip64 field, the third's was in one already, and the directory
// past 4 GiB gets the Zip64 end record that the input did not have.
TEST(WrapBehind4GiB, OffsetsCarriedPastItMoveIntoZip64) {
    test::TempDir dir;
    test::ZipBuilder zip;
    zip.add("first.txt", "the first member, below 4 GiB");
    zip.add("second.txt", std::string(100, 's'));
    zip.add("third.txt", "its offset in a Zip64 field").zip64_central = true;
    zip.archive_comment = "kept";
    test::write_file(dir.file("input.zip"), zip.build());
    make::Settings settings;
    settings.input = dir.file("input.zip");
    settings.quiet = true;
    const uint64_t start = 0xFFFFFFFFull - 40;
    {
        make::Output out;
        ASSERT_TRUE(out.open(dir.file("far.exe")));
        ASSERT_TRUE(out.seek(start));
        ASSERT_TRUE(make::wrap_zip(out, settings));
        ASSERT_TRUE(out.finish());
        ASSERT_TRUE(make::check_output(out));
        ASSERT_TRUE(out.commit());
    }

    ZipReader input, output;
    input.set_archive_path(settings.input.c_str());
    output.set_archive_path(dir.file("far.exe").c_str());
    for (ZipReader* r : {&input, &output}) {
        ASSERT_FALSE(r->open_archive());
        ASSERT_FALSE(r->read_end_record());
        ASSERT_EQ(r->entry_count(), 3u);
    }
    EXPECT_TRUE(output.directory_place().zip64);
    EXPECT_EQ(output.offset_shift(), 0u);
    EXPECT_EQ(load_le32(output.end_record() + zip::kEndDirectoryOffset), kOnes);
    EXPECT_EQ(std::string(output.archive_comment(), output.archive_comment_length()), "kept");
    const uint32_t stored[] = {static_cast<uint32_t>(start), kOnes, kOnes};
    for (uint32_t i = 0; i < 3; ++i) {
        const CentralEntry& in = input.entries()[i];
        const CentralEntry& e = output.entries()[i];
        SCOPED_TRACE(zip.members[i].name);
        EXPECT_EQ(e.local_offset(), in.local_offset() + start);
        EXPECT_EQ(e.stored_u32(zip::kCentralLocalOffset), stored[i]);
        EXPECT_EQ(e.version_needed(), i == 1 ? 45 : 20);
        EXPECT_EQ(e.crc(), in.crc());
        ASSERT_FALSE(output.open_member(e));
        std::string data(e.compressed_size(), '\0');
        ASSERT_FALSE(output.read_archive_exact(data.data(), static_cast<uint32_t>(data.size())));
        EXPECT_EQ(data, zip.members[i].data);
    }
}

}  // namespace
