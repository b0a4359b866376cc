// CRC-32: by carry-less multiplication where the processor has it (crc32_pclmul.cpp),
// else table-driven, a machine word per lookup step, over five interleaved "braids".
//
// The one-table method takes a byte per step, and each step waits for the one before
// it: crc = T[(crc ^ byte) & 255] ^ crc >> 8. Taking a whole word per step (its bytes
// looked up in tables that include the zero bytes after each, "slicing") still leaves
// one long chain from each word's result to the next word. So the data is cut into
// words dealt round-robin to kBraids registers: register k takes words k, k + 5,
// k + 10, ..., and its tables also carry the result past the other four words, so that
// it lands where the register's next word is XOR-ed in. The five chains are
// independent and the processor overlaps them. The last five words are taken in order
// with each register's result XOR-ed in at its own word, which merges the registers
// into the CRC of the whole. (This is the braided method of Kadatch and Jenkins, which
// zlib also uses; the work per byte is one table lookup either way.)
//
// Words are the machine's (4 bytes in the 32-bit build, 8 on x86-64), loaded least
// significant byte first. The tables (2 x W x 256 entries: 8 KiB in the 32-bit build)
// are computed once, at the first update, into zeroed storage: as constants they would
// be part of the self-extractor's file, which is kept small. Updates may run on several
// threads at once: the first caller builds the tables while the others wait, and the
// choice of method is an atomic value that every caller computes alike.
#include "common/crc32.h"

#include "common/crc32_pclmul.h"

#include <atomic>
#include <bit>
#include <cstring>

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;
constexpr int kBraids = 5;

using Word = uintptr_t;
constexpr int kWordBytes = sizeof(Word);

struct CrcTables {
    // slice[k][b]: the register that byte b at position k of a word leaves at the word's
    // end; slice[kWordBytes - 1] is the one-byte table.
    uint32_t slice[kWordBytes][256];
    // braid[k][b]: the same, carried on over the other braids' kBraids - 1 words.
    uint32_t braid[kWordBytes][256];
};

CrcTables g_tables;

// The tables' state: not built, being built by one caller, ready (published with release,
// so that a caller that reads "ready" with acquire sees every entry).
enum TableState : uint8_t { kTablesAbsent, kTablesBuilding, kTablesReady };
std::atomic<uint8_t> g_table_state{kTablesAbsent};

// Whether the folding code runs: decided at the first long update from the processor's
// feature bits, or set by crc32_use_tables_only. Callers that race to decide store the
// same value.
enum Method : uint8_t { kUndecided, kFolding, kTables };
std::atomic<uint8_t> g_method{kUndecided};

// Below this many bytes the tables are as fast: the folding's fixed cost is the final
// reduction, a few dependent multiplications.
constexpr size_t kFoldingMinimum = 64;

void make_tables() {
    uint32_t(&one)[256] = g_tables.slice[kWordBytes - 1];
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t c = b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (kPolynomial & (0u - (c & 1u)));
        one[b] = c;
    }
    auto zero_byte = [&](uint32_t r) { return one[r & 255u] ^ (r >> 8); };
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t r = one[b];
        for (int n = 0; n < (kBraids - 1) * kWordBytes; ++n) r = zero_byte(r);
        g_tables.braid[kWordBytes - 1][b] = r;
        for (int k = kWordBytes - 2; k >= 0; --k) {
            g_tables.slice[k][b] = zero_byte(g_tables.slice[k + 1][b]);
            g_tables.braid[k][b] = zero_byte(g_tables.braid[k + 1][b]);
        }
    }
}

void ensure_tables() {
    if (g_table_state.load(std::memory_order_acquire) == kTablesReady) return;
    uint8_t expected = kTablesAbsent;
    if (g_table_state.compare_exchange_strong(expected, kTablesBuilding, std::memory_order_acquire)) {
        make_tables();
        g_table_state.store(kTablesReady, std::memory_order_release);
        return;
    }
    // Another thread builds them: a few microseconds, once per process.
    while (g_table_state.load(std::memory_order_acquire) != kTablesReady) {
    }
}

inline Word load_word(const uint8_t* p) {
    Word w = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&w, p, sizeof w);
    } else {
        for (int i = 0; i < kWordBytes; ++i) w |= static_cast<Word>(p[i]) << (8 * i);
    }
    return w;
}

// The XOR of table[k][byte k of w] over the word's bytes.
template <int k = 0>
inline uint32_t fold(const uint32_t (&table)[kWordBytes][256], Word w) {
    if constexpr (k == kWordBytes)
        return 0;
    else
        return table[k][(w >> (8 * k)) & 255u] ^ fold<k + 1>(table, w);
}

}  // namespace

void crc32_use_tables_only(bool tables_only) {
    g_method.store(tables_only ? kTables : kUndecided, std::memory_order_relaxed);
}

uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t length) {
    if (length >= kFoldingMinimum) {
        uint8_t method = g_method.load(std::memory_order_relaxed);
        if (method == kUndecided) {
            method = crc32_pclmul_available() ? kFolding : kTables;
            g_method.store(method, std::memory_order_relaxed);
        }
        if (method == kFolding) {
            const size_t whole = length & ~size_t(15);
            crc = crc32_pclmul_update(crc, data, whole);
            data += whole;
            length -= whole;
        }
    }
    ensure_tables();
    const CrcTables& t = g_tables;
    const uint8_t* p = data;
    constexpr size_t kBlock = kBraids * kWordBytes;
    if (size_t blocks = length / kBlock; blocks >= 2) {
        uint32_t r0 = crc, r1 = 0, r2 = 0, r3 = 0, r4 = 0;
        for (size_t b = 1; b < blocks; ++b) {
            Word w0 = load_word(p) ^ r0, w1 = load_word(p + kWordBytes) ^ r1, w2 = load_word(p + 2 * kWordBytes) ^ r2,
                 w3 = load_word(p + 3 * kWordBytes) ^ r3, w4 = load_word(p + 4 * kWordBytes) ^ r4;
            r0 = fold(t.braid, w0);
            r1 = fold(t.braid, w1);
            r2 = fold(t.braid, w2);
            r3 = fold(t.braid, w3);
            r4 = fold(t.braid, w4);
            p += kBlock;
        }
        crc = fold(t.slice, load_word(p) ^ r0);
        crc = fold(t.slice, load_word(p + kWordBytes) ^ r1 ^ crc);
        crc = fold(t.slice, load_word(p + 2 * kWordBytes) ^ r2 ^ crc);
        crc = fold(t.slice, load_word(p + 3 * kWordBytes) ^ r3 ^ crc);
        crc = fold(t.slice, load_word(p + 4 * kWordBytes) ^ r4 ^ crc);
        p += kBlock;
        length -= blocks * kBlock;
    }
    while (length-- != 0) crc = t.slice[kWordBytes - 1][(crc ^ *p++) & 255u] ^ (crc >> 8);
    return crc;
}
