#pragma once
// The straight copy of a match whose source and destination lie inside the window
// without reaching its end. The result is that of copying byte by byte in increasing
// order, so that a source overlapping the destination repeats the bytes just written,
// and no byte of the window beyond the match changes: a later match or a later member
// may still read those bytes (the previous lap's, or an earlier member's). So the copy
// never stores past the match's last byte, not even bytes it would overwrite later:
// where a word does not fit, the last word is placed to end exactly at the match's end,
// overlapping the word before it (its bytes there are the same again), and a match
// shorter than a word is stored in two overlapping pieces.
//
// Words are the machine's (8 bytes on x86-64, 4 in the 32-bit build); a match whose
// source is 16 bytes or more behind moves 16 bytes per step, which the compiler does in
// one vector register where it has them. A source less than a word behind repeats a
// short pattern: its word is built in a register once (the source's bytes times a
// multiplier that repeats them every `distance` bytes) and turned on from word to word
// in the register, never read back from the bytes just stored, because a load that
// overlaps a store still in flight waits for that store to finish.
#include <bit>
#include <cstdint>
#include <cstring>

namespace inflate {

using Word = uintptr_t;
constexpr uint32_t kWordBytes = sizeof(Word);

inline Word load_word_at(const uint8_t* p) {
    Word v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store_word_at(uint8_t* p, Word v) { std::memcpy(p, &v, sizeof v); }

inline void copy_bytes16(uint8_t* to, const uint8_t* from) {
    uint8_t v[16];
    std::memcpy(v, from, 16);
    std::memcpy(to, v, 16);
}

inline void store_u32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline void store_u16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// kRepeat[d] puts a value of d bytes at every multiple of d bytes in a word, for a
// distance d from 1 to kWordBytes - 1.
struct RepeatMultipliers {
    Word of[kWordBytes];
};
constexpr RepeatMultipliers make_repeat_multipliers() {
    RepeatMultipliers m{};
    for (uint32_t d = 1; d < kWordBytes; ++d)
        for (uint32_t at = 0; at < kWordBytes; at += d) m.of[d] |= Word(1) << (8 * at);
    return m;
}
inline constexpr RepeatMultipliers kRepeat = make_repeat_multipliers();

// The first 3 to kWordBytes - 1 bytes of `v` (in memory order) at `out`, as two
// overlapping stores.
[[gnu::always_inline]] inline void store_short(uint8_t* out, Word v, uint32_t length) {
    static_assert(std::endian::native == std::endian::little, "the word stores assume little-endian words");
    if (length >= 4) {
        store_u32(out, static_cast<uint32_t>(v));
        store_u32(out + length - 4, static_cast<uint32_t>(v >> (8 * (length - 4))));
    } else {
        store_u16(out, static_cast<uint16_t>(v));
        out[2] = static_cast<uint8_t>(v >> 16);
    }
}

// Copies `length` (3 or more) bytes from `src` to `out` as if byte by byte in increasing
// order. Preconditions: `src` is before `out` (the current lap), or at or after
// out + length (a previous lap's bytes ahead of the destination); the bytes from `src`
// and from `out` to max(length, kWordBytes) bytes on lie in the window (the bytes read
// beyond the match are not used).
[[gnu::always_inline]] inline void copy_match(uint8_t* out, const uint8_t* src, uint32_t length) {
    const uintptr_t behind = reinterpret_cast<uintptr_t>(out) - reinterpret_cast<uintptr_t>(src);
    uint8_t* const end = out + length;
    if (behind >= kWordBytes) {  // also a source ahead, where `behind` wraps to a large number
        if (length < kWordBytes) {
            store_short(out, load_word_at(src), length);
            return;
        }
        if (behind >= 16 && length >= 16) {
            do {
                copy_bytes16(out, src);
                out += 16;
                src += 16;
            } while (out + 16 < end);
            copy_bytes16(end - 16, src + (end - 16 - out));
            return;
        }
        // The last word's source bytes lie before end - kWordBytes and so are final.
        do {
            store_word_at(out, load_word_at(src));
            out += kWordBytes;
            src += kWordBytes;
        } while (out + kWordBytes < end);
        store_word_at(end - kWordBytes, load_word_at(src + (end - kWordBytes - out)));
        return;
    }
    // A pattern of `behind` bytes (1 to kWordBytes - 1). Word k of the copy starts at
    // phase k x kWordBytes mod behind; the next word is this one turned on by `step`
    // bytes, whose bytes on either side of the turn are the same pattern's.
    const uint32_t d = static_cast<uint32_t>(behind);
    Word w = (load_word_at(src) & ((Word(1) << (8 * d)) - 1)) * kRepeat.of[d];
    if (length < kWordBytes) {
        store_short(out, w, length);
        return;
    }
    const uint32_t step = kWordBytes % d;
    Word previous;
    do {
        store_word_at(out, w);
        previous = w;
        w = (w >> (8 * step)) | (w << (8 * (d - step)));
        out += kWordBytes;
    } while (out + kWordBytes <= end);
    if (const uint32_t rest = static_cast<uint32_t>(end - out); rest != 0)
        store_word_at(end - kWordBytes, (previous >> (8 * rest)) | (w << (8 * (kWordBytes - rest))));
}

}  // namespace inflate
