#pragma once
// The straight copy of a match whose source and destination lie inside the window
// without reaching its end. The result is that of copying byte by byte in increasing
// order, so that a source overlapping the destination repeats the bytes just written,
// and no byte of the window beyond the match changes: a later match or a later member
// may still read those bytes (the previous lap's, or an earlier member's).
//
// A machine word moves per step (8 bytes on x86-64, 4 in the 32-bit build). The step
// whose word reaches beyond the match keeps the window's own bytes there: it reads the
// destination's word first and blends the copied bytes in, so the copy is exact
// without branching on the length. A match of up to 16 bytes takes 16 bytes' worth of
// such steps and no branch; in text and code most matches are that short.
#include <bit>
#include <cstdint>
#include <cstring>

namespace inflate {

using Word = uintptr_t;
constexpr uint32_t kWordBytes = sizeof(Word);

// What the straight copies may touch beyond `out` besides the match itself: 16 bytes
// from where the word copy starts, which the pattern copy puts up to a word after `out`.
constexpr uint32_t kStraightCopySlack = 16 + kWordBytes;

inline Word load_word_at(const uint8_t* p) {
    Word v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store_word_at(uint8_t* p, Word v) { std::memcpy(p, &v, sizeof v); }

// Masks of the first bytes of a word in memory: kByteMasks.first[n] keeps n bytes (0 to
// kWordBytes); kByteMasks.head[n][k] keeps what the k-th word of a copy of n bytes (0 to
// kHeadBytes) takes. Tables, because computing a mask needs tests against the word size,
// and those tests mispredict.
constexpr uint32_t kHeadBytes = 16;
constexpr uint32_t kHeadWords = kHeadBytes / kWordBytes;  // 2 or 4
static_assert(kHeadWords == 2 || kHeadWords == 4);

struct ByteMasks {
    Word first[kWordBytes + 1];
    Word head[kHeadBytes + 1][kHeadWords];
};

constexpr Word first_bytes(uint32_t n) {
    Word w = 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t at = std::endian::native == std::endian::little ? i : kWordBytes - 1 - i;
        w |= Word(0xFF) << (8 * at);
    }
    return w;
}

constexpr ByteMasks make_byte_masks() {
    ByteMasks m{};
    for (uint32_t n = 0; n <= kWordBytes; ++n) m.first[n] = first_bytes(n);
    for (uint32_t n = 0; n <= kHeadBytes; ++n)
        for (uint32_t k = 0; k < kHeadWords; ++k) {
            uint32_t left = n > k * kWordBytes ? n - k * kWordBytes : 0;
            m.head[n][k] = first_bytes(left < kWordBytes ? left : kWordBytes);
        }
    return m;
}

inline constexpr ByteMasks kByteMasks = make_byte_masks();

// Copies the bytes that mask `m` keeps from the word at `from` to the word at `to`; the
// other bytes at `to` get their own values again.
inline void copy_masked_word(uint8_t* to, const uint8_t* from, Word m) {
    Word v = load_word_at(from);
    store_word_at(to, (v & m) | (load_word_at(to) & ~m));
}

// Preconditions: `src` is a word or more before `out`, or at or after it (a source in
// the previous lap, ahead of the destination); max(length, kHeadBytes) bytes from each
// stay inside the window.
inline void copy_match_words(uint8_t* out, const uint8_t* src, uint32_t length) {
    const Word* head = kByteMasks.head[length < kHeadBytes ? length : kHeadBytes];
    copy_masked_word(out, src, head[0]);
    copy_masked_word(out + kWordBytes, src + kWordBytes, head[1]);
    if constexpr (kHeadWords == 4) {
        copy_masked_word(out + 2 * kWordBytes, src + 2 * kWordBytes, head[2]);
        copy_masked_word(out + 3 * kWordBytes, src + 3 * kWordBytes, head[3]);
    }
    if (length <= kHeadBytes) return;
    uint32_t i = kHeadBytes;
    for (; i + kWordBytes <= length; i += kWordBytes) store_word_at(out + i, load_word_at(src + i));
    copy_masked_word(out + i, src + i, kByteMasks.first[length - i]);
}

// A match whose source starts less than a word before `out`: it repeats that short
// pattern. After its first bytes the pattern also repeats at the least multiple of the
// distance that is a word or more, from where the word copy goes on. Preconditions:
// length + kStraightCopySlack bytes from `out` stay inside the window.
inline void copy_match_pattern(uint8_t* out, uint32_t distance, uint32_t length) {
    const uint32_t wide = (kWordBytes + distance - 1) / distance * distance;
    const uint32_t lead = wide - distance;  // less than a word
    const uint8_t* src = out - distance;
    uint32_t i = 0;
    for (; i < lead && i < length; ++i) out[i] = src[i];
    if (i < length) copy_match_words(out + i, out + i - wide, length - i);
}

}  // namespace inflate
