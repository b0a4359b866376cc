// Table-driven CRC-32: sixteen bytes per step ("slicing by 16"), over two interleaved
// streams.
//
// The one-table method takes a byte per step, and each step waits for the one before
// it: crc = T[(crc ^ byte) & 255] ^ crc >> 8. Slicing extends the table to T[k][b], the
// register contribution of byte b followed by k zero bytes, so that a step folds
// sixteen bytes with sixteen independent lookups. What is left is the chain from one
// step's register to the next (a load and a few XORs per sixteen bytes), and that
// chain, not the lookups, bounds the speed. So the data is taken in chunks of
// 2 x kStreamBlock bytes whose two halves are folded as two independent registers in
// one loop, the second starting from 0, which lets the processor overlap the two
// chains. The register is linear in its start value: the register after both halves
// is the first half's register advanced over kStreamBlock zero bytes, XOR the second
// half's register. Advancing over a fixed count of zero bytes is a linear map of the
// 32 register bits, tabled by byte like the CRC itself (kAdvance).
//
// The tables (16 x 256 x 4 = 16 KiB for the steps, 4 x 256 x 4 = 4 KiB for the advance)
// are computed once, at the first update, into zeroed storage: as constants they would
// be 20 KiB of the self-extractor's file, which is kept small. Words are assembled
// from bytes explicitly, so the code does not depend on the machine's byte order;
// compilers turn the assembly into plain loads on x86.
#include "extract/crc32.h"

#include <array>
#include <cstddef>

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;
constexpr int kSlices = 16;
// Bytes per stream and chunk; a multiple of kSlices. Large enough that the advance
// (four lookups) is small beside the 2 x 8 steps, small enough that members of a few
// hundred bytes already take the fast path.
constexpr size_t kStreamBlock = 128;

using Table = std::array<uint32_t, 256>;
using SliceTables = std::array<Table, kSlices>;
using AdvanceTables = std::array<Table, 4>;

void make_slice_tables(SliceTables& t) {
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t c = b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (kPolynomial & (0u - (c & 1u)));
        t[0][b] = c;
    }
    for (int k = 1; k < kSlices; ++k)
        for (uint32_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 255u];
}

// kAdvance[k][b]: the register that bits 8k..8k+7 = b of a start value become after
// kStreamBlock zero bytes.
void make_advance_tables(const SliceTables& slice, AdvanceTables& t) {
    std::array<uint32_t, 32> image{};
    for (int bit = 0; bit < 32; ++bit) {
        uint32_t r = 1u << bit;
        for (size_t k = 0; k < kStreamBlock; ++k) r = slice[0][r & 255u] ^ (r >> 8);
        image[bit] = r;
    }
    for (int k = 0; k < 4; ++k)
        for (uint32_t b = 0; b < 256; ++b) {
            uint32_t v = 0;
            for (int bit = 0; bit < 8; ++bit)
                if ((b >> bit) & 1u) v ^= image[k * 8 + bit];
            t[k][b] = v;
        }
}

SliceTables kSlice;
AdvanceTables kAdvance;
bool g_tables_ready = false;

void make_tables() {
    make_slice_tables(kSlice);
    make_advance_tables(kSlice, kAdvance);
    g_tables_ready = true;
}

inline uint32_t load_le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The four bytes of w, lowest first, each followed by `after` more bytes in the step.
inline uint32_t fold_word(uint32_t w, int after) {
    return kSlice[after + 3][w & 255u] ^ kSlice[after + 2][(w >> 8) & 255u] ^
           kSlice[after + 1][(w >> 16) & 255u] ^ kSlice[after][w >> 24];
}

inline uint32_t step16(uint32_t crc, const uint8_t* p) {
    return fold_word(load_le32(p) ^ crc, 12) ^ fold_word(load_le32(p + 4), 8) ^ fold_word(load_le32(p + 8), 4) ^
           fold_word(load_le32(p + 12), 0);
}

inline uint32_t advance_block(uint32_t r) {
    return kAdvance[0][r & 255u] ^ kAdvance[1][(r >> 8) & 255u] ^ kAdvance[2][(r >> 16) & 255u] ^
           kAdvance[3][r >> 24];
}

}  // namespace

uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t length) {
    if (!g_tables_ready) make_tables();
    const uint8_t* p = data;
    size_t n = length;
    while (n >= 2 * kStreamBlock) {
        uint32_t first = crc, second = 0;
        for (size_t i = 0; i < kStreamBlock; i += kSlices) {
            first = step16(first, p + i);
            second = step16(second, p + kStreamBlock + i);
        }
        crc = advance_block(first) ^ second;
        p += 2 * kStreamBlock;
        n -= 2 * kStreamBlock;
    }
    while (n >= kSlices) {
        crc = step16(crc, p);
        p += kSlices;
        n -= kSlices;
    }
    while (n-- != 0) crc = kSlice[0][(crc ^ *p++) & 255u] ^ (crc >> 8);
    return crc;
}
