/*
 * Turns bytes into checked characters and characters back into bytes, with no shared state.
 * Validation is a by-product of decoding: utf8_valid steps through the text with utf8_next and
 * stops at the first -1. Conversion from code page 437 looks up high bytes in the table and lets
 * utf8_put encode the result. utf8_cut decodes nothing and relies only on continuation bytes
 * having the form 10xxxxxx.
 */
#include "common/name_text.h"

namespace {

// Code page 437, bytes 0x80..0xFF, as Unicode.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

}  // namespace

// Reads s[*at] before looking at n, so *at must be below n.
long utf8_next(const uint8_t* s, size_t n, size_t* at) {
    uint8_t c = s[*at];
    if (c < 0x80) {
        ++*at;
        return c;
    }
    // C0 and C1 could only start overlong forms, and F5 upwards only values past U+10FFFF, so they
    // count as no lead byte.
    int extra = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
    // The remainder includes the lead byte: a three-byte character with two bytes left gives 2 <=
    // 2 and is refused before reading past the end.
    if (extra == 0 || n - *at <= static_cast<size_t>(extra)) {
        ++*at;
        return -1;
    }
    // The mask keeps the lead byte's payload: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
    long u = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        uint8_t t = s[*at + k];
        if ((t & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so the byte that broke the sequence is decoded
            // afresh: C3 41 gives -1, then 'A'.
            ++*at;
            return -1;
        }
        u = u << 6 | (t & 0x3F);
    }
    static constexpr long kLeast[4] = {0, 0x80, 0x800, 0x10000};
    // Catches what the lead byte alone can't show: E0 80 80 decodes to 0, below the 0x800 that
    // three bytes require.
    if (u < kLeast[extra] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
        ++*at;
        return -1;
    }
    *at += static_cast<size_t>(extra) + 1;
    return u;
}

bool utf8_valid(const uint8_t* text, size_t length) {
    for (size_t at = 0; at < length;)
        if (utf8_next(text, length, &at) < 0) return false;
    return true;
}

bool ascii_only(const uint8_t* text, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (text[i] >= 0x80) return false;
    return true;
}

size_t utf8_put(char* out, uint32_t u) {
    if (u < 0x80) {
        out[0] = static_cast<char>(u);
        return 1;
    }
    if (u < 0x800) {
        out[0] = static_cast<char>(0xC0 | u >> 6);
        out[1] = static_cast<char>(0x80 | (u & 0x3F));
        return 2;
    }
    if (u < 0x10000) {
        out[0] = static_cast<char>(0xE0 | u >> 12);
        out[1] = static_cast<char>(0x80 | (u >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (u & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | u >> 18);
    out[1] = static_cast<char>(0x80 | (u >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (u >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (u & 0x3F));
    return 4;
}

size_t cp437_to_utf8(char* out, const uint8_t* text, size_t length) {
    size_t n = 0;
    // Table entries all lie below 0x10000, hence three bytes at most for each input byte; 0x80
    // maps to U+00C7 and is written as C3 87.
    for (size_t i = 0; i < length; ++i) n += utf8_put(out + n, text[i] < 0x80 ? text[i] : kCp437High[text[i] - 0x80]);
    return n;
}

size_t utf8_cut(const char* text, size_t length, size_t limit) {
    if (length <= limit) return length;
    // text[n] is the first byte dropped; while it is a continuation byte the cut would split a
    // character. C3 A9 with limit 1 is cut to nothing.
    size_t n = limit;
    while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}
