// The eight member orders, the pre-shuffle's independence from the input order, the heap
// sort under them, and the compression ratio.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "extract/archive_session.h"
#include "archive/central_entry.h"
#include "archive/zip_records.h"
#include "common/heap_sort.h"
#include "engine/program_state.h"
#include "options/sort_members.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Checks the member orders through byte-exact central headers, then the heap sort and the
// compression ratio on their own. A test describes its members as Member rows, Directory encodes
// them into headers with one CentralEntry each, and sorted() runs sort_members and reads the names
// back in their new order. Fields a row leaves out are zero, so they tie in any comparison that
// uses them.
struct Member {
    std::string name;
    uint32_t offset = 0;
    uint16_t disk = 0;
    uint32_t stamp = 0;
    uint32_t crc = 0;
    uint32_t compressed = 0;
    uint32_t uncompressed = 0;
};

// Low half first, so 0x12345678 is stored as the bytes 78 56 34 12.
void store32(uint8_t* p, uint32_t v) {
    zip::store_le16(p, static_cast<uint16_t>(v));
    zip::store_le16(p + 2, static_cast<uint16_t>(v >> 16));
}

// Central headers as the directory reader leaves them: 46 bytes, then the name.
class Directory {
public:
    explicit Directory(const std::vector<Member>& members) {
        for (const Member& m : members) {
            // The new vector is zero-filled, so header fields not written below read as 0.
            std::vector<uint8_t>& h = headers_.emplace_back(zip::kCentralSize + m.name.size());
            store32(h.data(), zip::kCentralSignature);
            // The stamp's low half is the time and its high half the date: 0x5A8C6000 splits into
            // time 0x6000 and date 0x5A8C.
            zip::store_le16(h.data() + zip::kCentralTime, static_cast<uint16_t>(m.stamp));
            zip::store_le16(h.data() + zip::kCentralDate, static_cast<uint16_t>(m.stamp >> 16));
            store32(h.data() + zip::kCentralCrc, m.crc);
            store32(h.data() + zip::kCentralCompressedSize, m.compressed);
            store32(h.data() + zip::kCentralUncompressedSize, m.uncompressed);
            zip::store_le16(h.data() + zip::kCentralNameLength, static_cast<uint16_t>(m.name.size()));
            zip::store_le16(h.data() + zip::kCentralDiskStart, m.disk);
            store32(h.data() + zip::kCentralLocalOffset, m.offset);
            std::copy(m.name.begin(), m.name.end(), h.begin() + zip::kCentralSize);
            entries_.emplace_back(h.data());
        }
    }
    // Sorts the entries in place, so a second call on the same object would start from the first
    // call's order. The tests build a new Directory for each sort.
    std::vector<std::string> sorted(uint32_t key, bool spanned = false) {
        sort_members(key, entries_.data(), static_cast<uint32_t>(entries_.size()), spanned);
        std::vector<std::string> names;
        // The name in a header has no terminator, so its length must be passed along.
        for (const CentralEntry& e : entries_) names.emplace_back(e.name(), e.name_length());
        return names;
    }

private:
    // Owns the bytes behind the pointers handed to the entries, and must live as long as they do.
    // Adding a header does not move the earlier ones.
    std::deque<std::vector<uint8_t>> headers_;
    std::vector<CentralEntry> entries_;
};

std::vector<Member> named(std::initializer_list<const char*> names) {
    std::vector<Member> members;
    for (const char* n : names) members.push_back(Member{n});
    return members;
}

TEST(SortMembers, NaturalOrderByOffsetAndBySpannedDisk) {
    std::vector<Member> members = {{"c", 300, 0}, {"a", 100, 2}, {"b", 200, 1}, {"d", 50, 1}};
    // Keys outside 2 to 7 and 10 to 15 fall back to offset order. 99 shows that the key is not
    // simply masked to its low three bits, which would give 3 and another order.
    for (uint32_t key : {0u, 1u, 8u, 9u, 16u, 99u})
        EXPECT_THAT(Directory(members).sorted(key), ElementsAre("d", "a", "b", "c")) << key;
    // When spanned, the disk number comes before the offset: "c" leads from disk 0 despite the
    // largest offset, then "d" and "b" on disk 1 by offset, then "a" on disk 2.
    EXPECT_THAT(Directory(members).sorted(0, true), ElementsAre("c", "d", "b", "a"));
}

TEST(SortMembers, NameIgnoresCaseAndPutsTheShorterFirst) {
    EXPECT_THAT(Directory(named({"b", "a.txt2", "A.TXT", "C"})).sorted(SortName),
                ElementsAre("A.TXT", "a.txt2", "b", "C"));
    // Keys 10 to 15 choose the same comparisons as 2 to 7.
    EXPECT_THAT(Directory(named({"b", "A"})).sorted(10), ElementsAre("A", "b"));
    // Names that differ only in case compare equal, and a heap sort is not stable, so either order
    // is accepted.
    std::vector<std::string> equal = Directory(named({"README", "readme"})).sorted(SortName);
    EXPECT_THAT(equal, ::testing::UnorderedElementsAre("README", "readme"));
}

TEST(SortMembers, Extension) {
    // Only a dot in the last path component starts an extension, so "docs/read.me/file" has none,
    // and "z." counts as having an empty one. These sort first, and equal extensions are ordered
    // by name.
    EXPECT_THAT(Directory(named({"a.cpp", "b.c", "a.c", "makefile", "docs/read.me/file", "z."})).sorted(SortExtension),
                ElementsAre("docs/read.me/file", "makefile", "z.", "a.c", "b.c", "a.cpp"));
    // Ignoring case puts "doc" before "TXT"; a plain byte comparison would put the capitals first.
    EXPECT_THAT(Directory(named({"x.TXT", "y.doc", "a.txt"})).sorted(SortExtension),
                ElementsAre("y.doc", "a.txt", "x.TXT"));
}

TEST(SortMembers, DateSizeRatioCrc) {
    // Stamps, sizes and CRCs above 2^31 check that they compare unsigned.
    std::vector<Member> members = {
        {"a", 0, 0, 0x5A8C6000, 0xFFFFFFFF, 250, 1000},        // ratio 750
        {"b", 0, 0, 0x21000000, 0x00000001, 1500, 1500},       // ratio 0
        {"c", 0, 0, 0x5A8C6001, 0x80000000, 0, 3000000000u},  // ratio 1000
        {"d", 0, 0, 0x9F000000, 0x7FFFFFFF, 1000, 2000},       // ratio 500
    };
    EXPECT_THAT(Directory(members).sorted(SortDate), ElementsAre("b", "a", "c", "d"));
    EXPECT_THAT(Directory(members).sorted(SortSize), ElementsAre("a", "b", "d", "c"));
    EXPECT_THAT(Directory(members).sorted(SortRatio), ElementsAre("b", "d", "a", "c"));
    // Compared as signed numbers, 0x80000000 and 0xFFFFFFFF would be negative and come before 1.
    EXPECT_THAT(Directory(members).sorted(SortCrc), ElementsAre("b", "d", "c", "a"));
    EXPECT_THAT(Directory(members).sorted(SortCrc + 8), ElementsAre("b", "d", "c", "a"));
}

// Whatever order the members arrive in (the pre-shuffle moves them first), the result
// is the key's order; sizes of every parity and past the shuffle stride.
TEST(SortMembers, ResultDoesNotDependOnInputOrder) {
    for (int count : {0, 1, 2, 3, 7, 64, 1001, 40000}) {
        std::vector<Member> members;
        for (int i = 0; i < count; ++i) {
            Member m;
            m.name = std::to_string(i);
            m.offset = static_cast<uint32_t>((i * 7919) % (count + 13));
            // Gives each member a different size, from count down to 1, so exactly one result is
            // correct even though the sort is not stable.
            m.uncompressed = static_cast<uint32_t>(count - i);
            members.push_back(m);
        }
        std::vector<std::string> by_size;
        for (int i = count - 1; i >= 0; --i) by_size.push_back(std::to_string(i));
        EXPECT_THAT(Directory(members).sorted(SortSize), ElementsAreArray(by_size)) << count;
        std::reverse(members.begin(), members.end());
        EXPECT_THAT(Directory(members).sorted(SortSize), ElementsAreArray(by_size)) << count;
    }
}

// Every arrangement of up to 7 values with repeats (each n-digit number in base n), and
// longer runs of few distinct values, come out as std::sort puts them.
TEST(HeapSort, MatchesStdSortWithRepeatedValues) {
    for (int n = 0; n <= 7; ++n) {
        int arrangements = 1;
        // Computes n to the power n, up to 823,543 for n = 7. For n = 0 it stays 1, which tests
        // the empty array once.
        for (int i = 0; i < n; ++i) arrangements *= n;
        for (int code = 0; code < arrangements; ++code) {
            std::vector<int> values;
            // Takes the base-n digits from the lowest up: n = 3 and code 5 give 2, 1, 0.
            for (int i = 0, c = code; i < n; ++i, c /= n) values.push_back(c % n);
            std::vector<int> expected = values;
            std::sort(expected.begin(), expected.end());
            heap_sort(values.data(), values.size(), [](int a, int b) { return a < b; });
            // Stops at the first mismatch, so a broken sort does not report hundreds of thousands
            // of failures.
            ASSERT_EQ(values, expected) << "n " << n << " arrangement " << code;
        }
    }
    std::vector<int> values;
    for (int i = 0; i < 5000; ++i) values.push_back((i * 7919) % 13);
    std::vector<int> expected = values;
    std::sort(expected.begin(), expected.end());
    heap_sort(values.data(), values.size(), [](int a, int b) { return a < b; });
    EXPECT_EQ(values, expected);
}

// The ratio is the saving in thousandths, with the compressed share rounded down first: 4000000000
// of 4294967295 is 931 thousandths, leaving 69. Growth counts as 0, and so does an uncompressed
// size of 0, which must not be divided by. 4294967 and 4294968 straddle the limit: times 1,000,
// the first still fits in 32 bits and the second does not.
TEST(CompressionRatio, Cases) {
    struct Case {
        uint32_t compressed, uncompressed;
        int ratio;
    } cases[] = {
        {250, 1000, 750}, {1000, 1000, 0}, {1200, 1000, 0}, {0, 1000, 1000}, {5, 0, 0}, {0, 0, 0},
        // Large sizes are halved together until 1,000 times the compressed size fits.
        {4000000000u, 4294967295u, 69}, {4294967u, 4294967295u, 1000}, {4294968u, 4294967295u, 999},
        {1u << 31, 0xFFFFFFFFu, 500},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compression_ratio(c.compressed, c.uncompressed), c.ratio) << c.compressed << "/" << c.uncompressed;
}

}  // namespace
