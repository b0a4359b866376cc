#pragma once
// Decoding tables for the three prefix codes of a deflate block (literal/length,
// distance, and the code-length code of a dynamic header), and the work-buffer layout
// that holds them.
//
// A table is indexed by the next stream bits, least significant first. Its first
// 2^root entries are indexed by the next `root` bits; a code longer than `root` bits is
// found in a subtable that the root entry of its first `root` bits points to, indexed by
// the bits after them. Every entry says what the decoder does for those bits and how
// many bits that consumes; for a length or a distance the entry also carries the base
// value and the number of extra bits, so one lookup yields the whole symbol.
//
// Entry layout (32 bits):
//   bits 0-7    total bits consumed: codeword plus extra bits (31 at most), so that the
//               low byte is the shift that consumes the entry
//   bits 8-11   codeword bits; in a subtable pointer, the subtable's index bits
//   bit 15      kEntrySubtable: a root entry whose codes continue in a subtable
//   bits 16-31  value: literal byte, length base, distance base, code-length symbol, or
//               the first index of a subtable (literal/length values stay below 2^12)
//   bit 29      kEntryExtra16: method 9's symbol 285, whose 16 extra bits are read
//               apart from the codeword and not counted in the total
//   bit 30      kEntryEnd: the block ends
//   bit 31      kEntryLiteral
// (bits 29-31 only in literal/length tables). The extra bits are total - codeword.
//
// The tables also decode the bit patterns that no code of the block reaches. Such
// patterns exist only when a code has at most one used length (larger codes must be
// complete, else the block is rejected), and they decode as follows: where the first 8
// bits match no code, as symbol 0 with symbol 0's code length, and when symbol 0 has no
// code, as the end of the block without consuming a bit (literal/length code) or as
// symbol 0 consuming nothing (distance and code-length codes); where the first 8 bits
// match a code longer than 8 bits and a later bit departs from it, as symbol 0 consuming
// the bits up to and including the departing one.
#include <cstdint>

#include "inflate/inflate.h"

namespace inflate {

// The fields of an entry.
inline unsigned total_bits(uint32_t e) { return e & 255; }
inline unsigned codeword_bits(uint32_t e) { return (e >> 8) & 15; }
inline unsigned extra_bits(uint32_t e) { return total_bits(e) - codeword_bits(e); }

constexpr uint32_t kEntrySubtable = 1u << 15;
constexpr uint32_t kEntryExtra16 = 1u << 29;
constexpr uint32_t kEntryEnd = 1u << 30;
constexpr uint32_t kEntryLiteral = 1u << 31;

constexpr unsigned kMaxCodeBits = 15;
constexpr unsigned kLitlenSymbols = 288;   // HLIT reaches 288
constexpr unsigned kDistanceSymbols = 32;  // HDIST reaches 32
constexpr unsigned kPrecodeSymbols = 19;
constexpr unsigned kMaxLengths = kLitlenSymbols + kDistanceSymbols;

// Root widths. Most literal/length codes of real data are 11 bits or shorter and most
// distance codes 9 bits or shorter, so one lookup decodes them. Code-length codes have
// at most 7 bits and need no subtables.
constexpr unsigned kLitlenRootBits = 11;
constexpr unsigned kDistanceRootBits = 9;
constexpr unsigned kPrecodeRootBits = 7;

// Table sizes: the largest count of entries any accepted code can need. For complete
// codes it is the root plus the largest possible sum of subtable sizes, a subtable
// holding 2^(longest code in it - root) entries; the maximum over all canonical codes
// of up to n symbols with codes of up to 15 bits is what zlib's `enough` program
// computes: 2,342 for (288 symbols, root 11) and 594 for (32 symbols, root 9). A code
// with one used length needs the root and at most one subtable of 2^(15 - root) entries:
// 2,064 and 576. 128 covers every code-length code.
constexpr unsigned kLitlenTableSize = 2342;
constexpr unsigned kDistanceTableSize = 594;
constexpr unsigned kPrecodeTableSize = 1u << kPrecodeRootBits;

// The last bytes of an input buffer, moved where the fast loop may read past them
// (inflate_input.cpp): up to kInputTailBack bytes before the position, which a stored
// block's header may take back, up to kInputTailData from it, and zeros after them.
constexpr unsigned kInputTailBack = 8;
constexpr unsigned kInputTailData = 32;
constexpr unsigned kInputTailSize = kInputTailBack + kInputTailData + 32;

// The work buffer: tables, the code lengths of the block being read, the builder's
// scratch and the input tail. 13,244 bytes of the run's 13,312.
struct InflateWork {
    uint32_t litlen[kLitlenTableSize];
    uint32_t distance[kDistanceTableSize];
    uint32_t precode[kPrecodeTableSize];
    // A dynamic header's literal/length lengths followed directly by its distance
    // lengths (HLIT + HDIST of them); the fixed lengths for a fixed-code block.
    uint8_t lengths[kMaxLengths];
    uint8_t precode_lengths[kPrecodeSymbols];
    uint16_t sorted[kLitlenSymbols];  // symbols in code order while a table is built
    uint8_t input_tail[kInputTailSize];
};
static_assert(sizeof(InflateWork) <= kInflateWorkSize, "the tables must fit the run's work buffer");

// Each builder fills its table from `count` code lengths (0 = no code). It returns false,
// leaving the table unusable, when two or more lengths are used and they do not form a
// complete prefix code. plain_deflate selects method 8's or method 9's symbol 285.
bool build_litlen_table(InflateWork& work, const uint8_t* lengths, unsigned count, bool plain_deflate);
bool build_distance_table(InflateWork& work, const uint8_t* lengths, unsigned count);
bool build_precode_table(InflateWork& work);

// RFC 1951's fixed code lengths: 288 literal/length lengths, then 32 distance lengths.
void fixed_code_lengths(uint8_t* lengths);

}  // namespace inflate
