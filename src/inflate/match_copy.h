#pragma once
// The fast loop's copy of a match: the result is that of copying byte by byte in
// increasing order, so that a source overlapping the destination repeats the bytes just
// written. It moves whole words and does not stop at the match's end: it stores up to
// kCopyOvershoot bytes beyond it, taken from beyond the source. A match of up to
// kCopyHead bytes is so copied without a branch on its length, which matters because
// most matches in text and code are that short and their lengths do not repeat in a
// pattern a branch predictor could learn. The bytes stored beyond the match are not
// its output: nothing decoded lies there yet, and the literals and matches that follow
// overwrite them.
//
// Words are the machine's (8 bytes on x86-64, 4 in the 32-bit build). A source less
// than a word behind repeats a short pattern: its word is built in a register once (the
// source's bytes times a multiplier that repeats them every `distance` bytes) and turned
// on from word to word in the register, never read back from the bytes just stored,
// because a load that overlaps a store still in flight waits for that store to finish.
#include <bit>
#include <cstdint>
#include <cstring>

namespace inflate {

using Word = uintptr_t;
constexpr uint32_t kWordBytes = sizeof(Word);

// Four words are stored whatever the length; longer matches go on a word at a time.
constexpr uint32_t kCopyHead = 4 * kWordBytes;
// The most bytes stored beyond a match of 3 or more bytes: the head of a 3-byte match
// (a longer one goes on two words a step, and so passes its end by less than that).
constexpr uint32_t kCopyOvershoot = kCopyHead - 3;

inline Word load_word_at(const uint8_t* p) {
    Word v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store_word_at(uint8_t* p, Word v) { std::memcpy(p, &v, sizeof v); }

// For a pattern of d bytes (1 to kWordBytes - 1): `repeat` puts a value of d bytes at
// every multiple of d bytes in a word, and a word of the pattern is followed by the
// same word turned on by kWordBytes mod d bytes, a right shift by `right` bits and a
// left shift by `left` bits. Looked up rather than computed: a division by d per match
// costs more than the copy.
struct PatternSteps {
    Word repeat[kWordBytes];
    uint8_t right[kWordBytes];
    uint8_t left[kWordBytes];
};
constexpr PatternSteps make_pattern_steps() {
    PatternSteps m{};
    for (uint32_t d = 1; d < kWordBytes; ++d) {
        for (uint32_t at = 0; at < kWordBytes; at += d) m.repeat[d] |= Word(1) << (8 * at);
        m.right[d] = static_cast<uint8_t>(8 * (kWordBytes % d));
        m.left[d] = static_cast<uint8_t>(8 * (d - kWordBytes % d));
    }
    return m;
}
inline constexpr PatternSteps kPattern = make_pattern_steps();

// Copies `length` (3 or more) bytes from `src` to `out` as if byte by byte in increasing
// order, and may store up to kCopyOvershoot bytes after them. Preconditions: `src` is
// before `out`; length + kCopyOvershoot bytes from `out` lie in the window buffer.
[[gnu::always_inline]] inline void copy_match(uint8_t* out, const uint8_t* src, uint32_t length) {
    static_assert(std::endian::native == std::endian::little, "the word copies assume little-endian words");
    const uintptr_t behind = reinterpret_cast<uintptr_t>(out) - reinterpret_cast<uintptr_t>(src);
    uint8_t* const end = out + length;
    if (behind >= kWordBytes) {
        // Each word's source lies a word or more before it, so it is final when loaded.
        store_word_at(out, load_word_at(src));
        store_word_at(out + kWordBytes, load_word_at(src + kWordBytes));
        store_word_at(out + 2 * kWordBytes, load_word_at(src + 2 * kWordBytes));
        store_word_at(out + 3 * kWordBytes, load_word_at(src + 3 * kWordBytes));
        out += kCopyHead;
        src += kCopyHead;
        while (out < end) {  // two words a step: fewer branches for long matches
            store_word_at(out, load_word_at(src));
            store_word_at(out + kWordBytes, load_word_at(src + kWordBytes));
            out += 2 * kWordBytes;
            src += 2 * kWordBytes;
        }
        return;
    }
    // A pattern of `behind` bytes (1 to kWordBytes - 1). Word k of the copy starts at
    // phase k x kWordBytes mod behind; the next word is this one turned on, and its bytes
    // on either side of the turn are the same pattern's. The load reads the pattern and
    // bytes after it, which the mask drops.
    const uint32_t d = static_cast<uint32_t>(behind);
    const unsigned right = kPattern.right[d], left = kPattern.left[d];
    Word w = (load_word_at(src) & ((Word(1) << (8 * d)) - 1)) * kPattern.repeat[d];
    // Two words a step, as above (the second may pass the end by less than two words,
    // within kCopyOvershoot).
    do {
        const Word next = (w >> right) | (w << left);
        store_word_at(out, w);
        store_word_at(out + kWordBytes, next);
        w = (next >> right) | (next << left);
        out += 2 * kWordBytes;
    } while (out < end);
}

}  // namespace inflate
