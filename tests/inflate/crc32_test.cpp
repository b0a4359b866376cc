// The CRC-32 against the bitwise definition and zlib, over lengths that reach every path
// of the sliced loop and of the folding one, across arbitrary splits of the data, and
// the folding code against the tables on random pieces.
#include <gtest/gtest.h>
#include <zlib.h>

#include "common/crc32.h"
#include "inflate_test_support.h"
#include "zip_builder.h"

namespace {

uint32_t member_crc(const std::string& s) {
    return ~crc32_update(0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size()));
}

TEST(Crc32, KnownValues) {
    struct Case {
        std::string data;
        uint32_t crc;
    };
    const Case cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string(32, '\0'), 0x190A55ADu},
        {std::string(32, '\xFF'), 0xFF6CAB0Bu},
    };
    for (const Case& c : cases) EXPECT_EQ(member_crc(c.data), c.crc) << '"' << c.data << '"';
}

TEST(Crc32, MatchesBitwiseDefinitionAndZlibForEveryLengthUpTo1100) {
    std::string data = test::random_bytes(1100, 3);
    for (size_t n = 0; n <= data.size(); ++n) {
        std::string piece = data.substr(0, n);
        uint32_t expected = test::crc32_of(piece);
        ASSERT_EQ(member_crc(piece), expected) << n;
        ASSERT_EQ(crc32(0, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(n)), expected) << n;
    }
}

TEST(Crc32, RegisterCarriesAcrossAnySplitWithoutPresetOrComplement) {
    std::string data = test::random_bytes(200000, 11);
    const uint32_t whole = member_crc(data);
    const auto* p = reinterpret_cast<const uint8_t*>(data.data());
    for (size_t step : {1u, 7u, 255u, 256u, 257u, 4096u, 65536u}) {
        uint32_t reg = 0xFFFFFFFFu;
        for (size_t at = 0; at < data.size(); at += step)
            reg = crc32_update(reg, p + at, static_cast<uint32_t>(std::min(step, data.size() - at)));
        EXPECT_EQ(~reg, whole) << step;
    }
    // No preset inside: starting from 0 is not the member CRC of the same bytes.
    EXPECT_NE(crc32_update(0, p, 100), crc32_update(0xFFFFFFFFu, p, 100));
    EXPECT_EQ(crc32_update(0x12345678u, p, 0), 0x12345678u);
}

// Where the processor has carry-less multiplication, long pieces are folded; the tables
// must give the same register for every length, alignment and starting value. Where it
// has not, both runs take the tables and the test still checks them against each other.
TEST(Crc32, FoldingAndTablesAgreeOnRandomPiecesAndAlignments) {
    const std::string data = test::random_bytes(70000, 23);
    const auto* base = reinterpret_cast<const uint8_t*>(data.data());
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    struct Piece {
        size_t offset, length;
        uint32_t start;
    };
    std::vector<Piece> pieces;
    for (size_t n : {0u, 15u, 16u, 63u, 64u, 65u, 127u, 128u, 129u, 143u, 255u, 256u, 4096u, 65536u})
        pieces.push_back({n % 13, n, 0xFFFFFFFFu});
    for (int i = 0; i < 300; ++i) {
        size_t length = next() % (i < 200 ? 600 : 66000);
        pieces.push_back({next() % (data.size() - length), length, next()});
    }
    std::vector<uint32_t> folded;
    for (const Piece& p : pieces) folded.push_back(crc32_update(p.start, base + p.offset, p.length));
    crc32_use_tables_only(true);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        ASSERT_EQ(crc32_update(p.start, base + p.offset, p.length), folded[i])
            << "offset " << p.offset << " length " << p.length;
    }
    crc32_use_tables_only(false);
    EXPECT_EQ(member_crc(data), test::crc32_of(data));
}

}  // namespace
