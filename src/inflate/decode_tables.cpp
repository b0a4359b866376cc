// Building the decoding tables from code lengths: the completeness check, canonical
// codes, root entries and subtables, and the tables of codes with at most one used
// length.
#include "inflate/decode_tables.h"

#include <array>
#include <bit>
#include <cstring>

namespace inflate {

namespace {

// Everything an entry says about its symbol except the codeword bits, which the builder
// adds (entry = info + bits * kCodeBitsUnit sets both the codeword field and the total).
constexpr uint32_t kCodeBitsUnit = 0x101;

constexpr uint32_t value_info(uint32_t value, uint32_t extra_bits) { return value << 16 | extra_bits; }

// Literal/length symbols from 256 on (the literals below are plain entries, see
// CodeSpec). Lengths: 257-264 are 3-10 without extra bits; 265-284, 286 and 287 have
// e = (c - 257) / 4 - 1 extra bits over the base 3 + ((4 + (c - 257) % 4) << e), which is
// RFC 1951's table for 265-284 and continues it for 286 (323-386) and 287 (387-450).
// Symbol 285 is 258 in method 8; in method 9 it has 16 extra bits over the base 3, read
// apart from the codeword (kEntryExtra16).
constexpr unsigned kLiterals = 256;

constexpr std::array<uint32_t, kLitlenSymbols - kLiterals> make_litlen_info(bool plain_deflate) {
    std::array<uint32_t, kLitlenSymbols - kLiterals> info{};
    info[0] = kEntryEnd;
    for (uint32_t c = 257; c < kLitlenSymbols; ++c) {
        if (c < 265) {
            info[c - kLiterals] = value_info(c - 254, 0);
        } else {
            uint32_t e = (c - 257) / 4 - 1;
            info[c - kLiterals] = value_info(3 + ((4 + (c - 257) % 4) << e), e);
        }
    }
    info[285 - kLiterals] = plain_deflate ? value_info(258, 0) : kEntryExtra16 | 3u << 16;
    return info;
}

constexpr std::array<uint32_t, kLitlenSymbols - kLiterals> kLitlenInfo8 = make_litlen_info(true);
constexpr std::array<uint32_t, kLitlenSymbols - kLiterals> kLitlenInfo9 = make_litlen_info(false);

// Distance symbols: d < 4 is distance d + 1; otherwise e = d / 2 - 1 extra bits over the
// base 1 + ((2 + d % 2) << e). Symbols 0-29 are RFC 1951's; 30 and 31 continue it to
// 32,769 and 49,153 with 14 extra bits.
constexpr std::array<uint32_t, kDistanceSymbols> make_distance_info() {
    std::array<uint32_t, kDistanceSymbols> info{};
    for (uint32_t d = 0; d < kDistanceSymbols; ++d) {
        if (d < 4) {
            info[d] = value_info(d + 1, 0);
        } else {
            uint32_t e = d / 2 - 1;
            info[d] = value_info(1 + ((2 + d % 2) << e), e);
        }
    }
    return info;
}

constexpr std::array<uint32_t, kDistanceSymbols> kDistanceInfo = make_distance_info();

// What one table is built from.
struct CodeSpec {
    const uint8_t* lengths;
    unsigned count;
    uint32_t* table;
    unsigned root_bits;
    unsigned table_size;
    // Symbols below plain_symbols stand for themselves: their entry is plain_base with
    // the symbol in the value field. The others' entries are info[symbol - plain_symbols].
    // (A table only for the symbols that need one keeps the program small.)
    unsigned plain_symbols;
    uint32_t plain_base;
    const uint32_t* info;
    // The entry for bit patterns that reach no code while symbol 0 has no code either.
    uint32_t no_code_entry;
};

// Everything an entry says about symbol s except its codeword bits.
inline uint32_t symbol_info(const CodeSpec& spec, unsigned s) {
    return s < spec.plain_symbols ? spec.plain_base | s << 16 : spec.info[s - spec.plain_symbols];
}

constexpr std::array<uint8_t, 256> make_byte_reversal() {
    std::array<uint8_t, 256> r{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned i = 0; i < 8; ++i) r[b] |= static_cast<uint8_t>(((b >> i) & 1u) << (7 - i));
    return r;
}

constexpr std::array<uint8_t, 256> kByteReversal = make_byte_reversal();

// The low `bits` (1-15) bits of code in reverse order.
unsigned reverse_bits(unsigned code, unsigned bits) {
    unsigned r16 = static_cast<unsigned>(kByteReversal[code & 255]) << 8 | kByteReversal[(code >> 8) & 255];
    return r16 >> (16 - bits);
}

// The index of the lowest set bit of v below `limit`, or `limit` when there is none.
unsigned lowest_set_bit(unsigned v, unsigned limit) {
    for (unsigned i = 0; i < limit; ++i)
        if ((v >> i) & 1u) return i;
    return limit;
}

// A code with no used length, or with one: the symbol's codeword is `length` zero bits
// (the first canonical code). Every other pattern decodes as the header describes.
void build_sparse_table(const CodeSpec& spec, unsigned symbol, unsigned length) {
    const unsigned root = spec.root_bits;
    uint32_t unreached = spec.lengths[0] != 0 ? symbol_info(spec, 0) + spec.lengths[0] * kCodeBitsUnit
                                               : spec.no_code_entry;
    uint32_t hit = length != 0 ? symbol_info(spec, symbol) + length * kCodeBitsUnit : unreached;
    // The first 8 bits (or all, for codes of up to 8 bits) must be 0 to follow the code.
    unsigned first_bits = length < 8 ? length : 8;
    unsigned in_root = length < root ? length : root;  // codeword bits inside the root index
    for (unsigned i = 0; i < (1u << root); ++i) {
        if (length == 0 || (i & ((1u << first_bits) - 1)) != 0) {
            spec.table[i] = unreached;
            continue;
        }
        unsigned departs = length > 8 ? 8 + lowest_set_bit(i >> 8, in_root - 8) : in_root;
        if (departs < in_root)
            spec.table[i] = symbol_info(spec, 0) + (departs + 1) * kCodeBitsUnit;
        else if (length <= root)
            spec.table[i] = hit;
        else
            spec.table[i] = kEntrySubtable | (1u << root) << 16 | (length - root) << 8;
    }
    if (length <= root) return;
    uint32_t* sub = spec.table + (1u << root);
    unsigned sub_bits = length - root;
    for (unsigned j = 0; j < (1u << sub_bits); ++j) {
        unsigned departs = lowest_set_bit(j, sub_bits);
        sub[j] = departs < sub_bits ? symbol_info(spec, 0) + (root + departs + 1) * kCodeBitsUnit : hit;
    }
}

bool build_table(const CodeSpec& spec, uint16_t* sorted) {
    unsigned count_of[kMaxCodeBits + 1] = {};
    for (unsigned s = 0; s < spec.count; ++s) count_of[spec.lengths[s]]++;
    unsigned used = spec.count - count_of[0];
    if (used <= 1) {
        unsigned symbol = 0;
        while (symbol < spec.count && spec.lengths[symbol] == 0) ++symbol;
        build_sparse_table(spec, symbol, symbol < spec.count ? spec.lengths[symbol] : 0);
        return true;
    }

    // A complete prefix code: the codes of each length leave exactly the room that the
    // longer ones fill.
    int32_t room = 1;
    for (unsigned len = 1; len <= kMaxCodeBits; ++len) {
        room = room * 2 - static_cast<int32_t>(count_of[len]);
        if (room < 0) return false;
    }
    if (room != 0) return false;

    // Symbols in canonical order: by code length, then by symbol.
    unsigned offset[kMaxCodeBits + 2] = {};
    for (unsigned len = 1; len <= kMaxCodeBits; ++len) offset[len + 1] = offset[len] + count_of[len];
    for (unsigned s = 0; s < spec.count; ++s)
        if (spec.lengths[s] != 0) sorted[offset[spec.lengths[s]]++] = static_cast<uint16_t>(s);

    const unsigned root = spec.root_bits;
    const unsigned root_mask = (1u << root) - 1;

    // The root entries of codes up to `root` bits, length by length: the entries of the
    // codes of length len fill the first 2^len entries, in which each such code has one
    // index (its bits reversed); going on to the next length copies those entries to the
    // next 2^len, which repeats each for the next index bit. The reversed codes are
    // counted up from the top bit down, so each is the next canonical code.
    uint32_t* const table = spec.table;
    unsigned i = 0;  // into sorted
    unsigned len = 1;
    while (count_of[len] == 0) ++len;
    unsigned filled = 1u << (len < root ? len : root);  // entries valid so far
    unsigned reversed = 0;  // the next code of length len, reversed
    for (; len <= root; ++len) {
        if ((1u << len) > filled) {
            std::memcpy(table + filled, table, filled * sizeof *table);
            filled <<= 1;
        }
        for (unsigned n = count_of[len]; n != 0; --n) {
            table[reversed] = symbol_info(spec, sorted[i++]) + len * kCodeBitsUnit;
            if (reversed == (1u << len) - 1) {  // the last code: it is complete
                for (; filled <= root_mask; filled <<= 1) std::memcpy(table + filled, table, filled * sizeof *table);
                return true;
            }
            const unsigned top = 1u << (std::bit_width(reversed ^ ((1u << len) - 1)) - 1);
            reversed = (reversed & (top - 1)) | top;
        }
    }
    while (filled <= root_mask) {
        std::memcpy(table + filled, table, filled * sizeof *table);
        filled <<= 1;
    }

    // Longer codes, in subtables. Their canonical codes go on from the root's: the
    // first code of length root + 1 is the count of root codes before it, doubled.
    unsigned code = 0;  // the canonical code of sorted[i], most significant bit first
    for (unsigned l = 1; l <= root; ++l) code = (code << 1) + count_of[l];
    len = root;
    unsigned remaining[kMaxCodeBits + 1];
    for (unsigned l = 0; l <= kMaxCodeBits; ++l) remaining[l] = l <= root ? 0 : count_of[l];

    unsigned next_free = 1u << root;   // where the next subtable goes
    unsigned open_prefix = ~0u;        // root bits of the subtable being filled
    unsigned open_start = 0, open_bits = 0;
    for (; i < used; ++i) {
        unsigned s = sorted[i];
        while (remaining[len] == 0) {
            ++len;
            code <<= 1;
        }
        unsigned rev = reverse_bits(code, len);
        uint32_t entry = symbol_info(spec, s) + len * kCodeBitsUnit;
        unsigned prefix = rev & root_mask;
        if (prefix != open_prefix) {
            // A new subtable, as wide as the codes that share this prefix need: they
            // follow in canonical order and fill it exactly.
            unsigned bits = len - root;
            int32_t space = 1 << bits;
            for (unsigned l = len;; ++l) {
                space -= static_cast<int32_t>(remaining[l]);
                if (space <= 0 || l == kMaxCodeBits) break;
                ++bits;
                space <<= 1;
            }
            open_prefix = prefix;
            open_start = next_free;
            open_bits = bits;
            next_free += 1u << bits;
            if (next_free > spec.table_size) return false;  // cannot happen for a complete code
            spec.table[prefix] = kEntrySubtable | open_start << 16 | open_bits << 8;
        }
        for (unsigned at = rev >> root; at < (1u << open_bits); at += 1u << (len - root))
            spec.table[open_start + at] = entry;
        --remaining[len];
        ++code;
    }
    return true;
}

}  // namespace

bool build_litlen_table(InflateWork& work, const uint8_t* lengths, unsigned count, bool plain_deflate) {
    const uint32_t* info = plain_deflate ? kLitlenInfo8.data() : kLitlenInfo9.data();
    CodeSpec spec{lengths, count, work.litlen, kLitlenRootBits, kLitlenTableSize, kLiterals, kEntryLiteral, info, info[0]};
    return build_table(spec, work.sorted);
}

bool build_distance_table(InflateWork& work, const uint8_t* lengths, unsigned count) {
    CodeSpec spec{lengths, count,           work.distance,        kDistanceRootBits, kDistanceTableSize,
                  0,       0,               kDistanceInfo.data(), kDistanceInfo[0]};
    return build_table(spec, work.sorted);
}

bool build_precode_table(InflateWork& work) {
    CodeSpec spec{work.precode_lengths, kPrecodeSymbols, work.precode, kPrecodeRootBits, kPrecodeTableSize,
                  kPrecodeSymbols,      0,               nullptr,      0};
    return build_table(spec, work.sorted);
}

void fixed_code_lengths(uint8_t* lengths) {
    for (unsigned s = 0; s < kLitlenSymbols; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    for (unsigned d = 0; d < kDistanceSymbols; ++d) lengths[kLitlenSymbols + d] = 5;
}

}  // namespace inflate
