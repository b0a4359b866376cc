// The decoding tables: the largest codes fit, and every code decodes to its symbol.
#include <gtest/gtest.h>

#include <map>

#include "inflate/decode_tables.h"
#include "inflate_test_support.h"

namespace {

using namespace inflate;

// Lengths for a code with the given count of each length, symbols in order.
std::vector<uint8_t> lengths_from(const std::map<unsigned, unsigned>& counts, size_t symbols) {
    std::vector<uint8_t> l;
    for (const auto& [len, n] : counts) l.insert(l.end(), n, static_cast<uint8_t>(len));
    l.resize(symbols, 0);
    return l;
}

unsigned reversed(uint32_t code, unsigned len) {
    unsigned r = 0;
    for (unsigned i = 0; i < len; ++i) r |= ((code >> i) & 1u) << (len - 1 - i);
    return r;
}

// Every symbol's code, looked up, gives an entry of that codeword length; the values go
// up with the symbol (literal bytes, then the end, then growing lengths or distances).
void expect_codes_decode(const uint32_t* table, unsigned root, const std::vector<uint8_t>& lengths, bool litlen) {
    test::PrefixCode code = test::canonical_code(lengths);
    for (unsigned s = 0; s < lengths.size(); ++s) {
        if (lengths[s] == 0) continue;
        unsigned bits = reversed(code.codes[s], lengths[s]);
        uint32_t e = table[bits & ((1u << root) - 1)];
        if (e & kEntrySubtable) e = table[(e >> 16) + ((bits >> root) & ((1u << ((e >> 8) & 15)) - 1))];
        ASSERT_EQ((e >> 8) & 15, lengths[s]) << "symbol " << s;
        if (litlen && s < 256) {
            ASSERT_TRUE(e & kEntryLiteral) << s;
            ASSERT_EQ((e >> 16) & 255, s);
        } else if (litlen && s == 256) {
            ASSERT_TRUE(e & kEntryEnd);
        } else if (!litlen) {
            uint32_t base = s < 4 ? s + 1 : 1 + ((2 + s % 2) << (s / 2 - 1));
            ASSERT_EQ(e >> 16, base) << s;
        }
    }
}

TEST(DecodeTables, TheLargestCodesFitTheirTables) {
    // The canonical codes that need the most subtable entries for each root width (the
    // counts that zlib's `enough` program finds): 2,342 and 594 entries.
    InflateWork work;
    auto litlen = lengths_from({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {12, 231}, {13, 49}, {14, 1}, {15, 2}}, 288);
    ASSERT_TRUE(build_litlen_table(work, litlen.data(), 288, true));
    expect_codes_decode(work.litlen, kLitlenRootBits, litlen, true);
    auto dist = lengths_from({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {10, 3}, {11, 1}, {12, 17},
                              {13, 1}, {14, 1}, {15, 2}},
                             32);
    ASSERT_TRUE(build_distance_table(work, dist.data(), 32));
    expect_codes_decode(work.distance, kDistanceRootBits, dist, false);
}

TEST(DecodeTables, RandomCompleteCodesDecodeEverySymbol) {
    // Complete codes from random splits: start with one code of length 0 and split a
    // random leaf until the symbols are used up, keeping lengths up to 15.
    uint32_t seed = 5;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    InflateWork work;
    for (int round = 0; round < 300; ++round) {
        bool litlen = round % 2 == 0;
        unsigned symbols = litlen ? 257 + next() % 32 : 2 + next() % 31;
        std::vector<uint8_t> leaves = {0};
        while (leaves.size() < symbols) {
            size_t at = next() % leaves.size();
            if (leaves[at] == 15) continue;
            leaves[at]++;
            leaves.push_back(leaves[at]);
        }
        // Shuffle the lengths over the symbols, keeping the end-of-block code.
        for (size_t i = leaves.size(); i > 1; --i) std::swap(leaves[i - 1], leaves[next() % i]);
        if (litlen) {
            ASSERT_TRUE(build_litlen_table(work, leaves.data(), symbols, round % 4 == 0));
            expect_codes_decode(work.litlen, kLitlenRootBits, leaves, true);
        } else {
            ASSERT_TRUE(build_distance_table(work, leaves.data(), symbols));
            expect_codes_decode(work.distance, kDistanceRootBits, leaves, false);
        }
    }
}

TEST(DecodeTables, CodesThatAreNotCompleteAreRefusedUnlessAtMostOneLengthIsUsed) {
    InflateWork work;
    struct Case {
        std::vector<uint8_t> lengths;
        bool accepted;
    };
    const Case cases[] = {
        {{}, true},                  // no code at all
        {{0, 0, 7}, true},           // one code, any length
        {{15}, true},                // one code of 15 bits
        {{1, 1}, true},              // complete
        {{1, 2, 2}, true},           // complete
        {{1, 1, 1}, false},          // over-subscribed
        {{2, 2}, false},             // incomplete
        {{1, 2, 3}, false},          // incomplete
        {{1, 0, 2, 3, 3, 15}, false},  // over-subscribed by the 15-bit code
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> l = c.lengths;
        l.resize(32, 0);
        EXPECT_EQ(build_distance_table(work, l.data(), 32), c.accepted);
        l.resize(288, 0);
        EXPECT_EQ(build_litlen_table(work, l.data(), 288, true), c.accepted);
    }
}

}  // namespace
