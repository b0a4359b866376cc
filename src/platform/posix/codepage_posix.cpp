// The layer's own code-page tables: OEM 437 and ANSI 1252 against Unicode, and the
// UTF-8 forms used at the system-call boundary.
#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "platform/posix/posix_internal.h"

namespace {

// Code page 437, bytes 0x80..0xFF, as Unicode.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Code page 1252, bytes 0x80..0x9F, as Unicode; the five unassigned bytes map to the
// C1 controls of the same value, as Windows maps them.
constexpr char16_t kCp1252C1[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only 0x80 to 0x9F needs the table: 1252 gives every other byte the Unicode number equal to its
// own value. So 0x80 becomes 0x20AC, while 0xE9 stays 0xE9.
char32_t ansi_to_unicode(unsigned char c) {
    if (c >= 0x80 && c < 0xA0) return kCp1252C1[c - 0x80];
    return c;
}

// The exact ANSI byte for a Unicode character, or -1 when 1252 has none.
int unicode_to_ansi(char32_t u) {
    // 0x80 to 0x9F is left out of the direct range because those bytes mean other characters in
    // 1252. 0x81 is still found by the search below, as an unassigned byte, but 0x80 gives -1.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<int>(u);
    for (int i = 0; i < 32; ++i)
        if (kCp1252C1[i] == u) return 0x80 + i;
    return -1;
}

// Best fit for the OEM characters that 1252 lacks: line drawing becomes ASCII lines
// and corners, Greek letters their Latin look-alikes. Never a separator or a dot.
char best_fit(char32_t u) {
    // The order of the tests matters: the upright and level lines lie inside the 0x2500 to 0x256C
    // range, so they must be picked out before it turns the rest into "+".
    if (u >= 0x2591 && u <= 0x2593) return '_';
    if (u == 0x2502 || u == 0x2551) return '|';
    if (u == 0x2500 || u == 0x2550) return '-';
    if (u >= 0x2500 && u <= 0x256C) return '+';
    if (u >= 0x2580 && u <= 0x2590) return '_';
    switch (u) {
    case 0x20A7: return 'P';
    case 0x2310: return static_cast<char>(0xAC);
    case 0x03B1: return 'a';
    case 0x0393: return 'G';
    case 0x03C0: return 'p';
    case 0x03A3: return 'S';
    case 0x03C3: return 's';
    case 0x03C4: return 't';
    case 0x03A6: return 'F';
    case 0x0398: return 'T';
    case 0x03A9: return 'O';
    case 0x03B4: return 'd';
    case 0x221E: return '8';
    case 0x03C6: return 'f';
    case 0x03B5: return 'e';
    case 0x2229: return 'n';
    case 0x2261: return '=';
    case 0x2265: return '=';
    case 0x2264: return '=';
    case 0x2320: return '(';
    case 0x2321: return ')';
    case 0x2248: return '~';
    case 0x2219: return static_cast<char>(0xB7);
    case 0x221A: return 'v';
    case 0x207F: return 'n';
    case 0x25A0: return '_';
    default: return '_';
    }
}

// Encodes up to three bytes, so u must be below 0x10000; the table values all are. For example,
// 0x20AC becomes E2 82 AC.
void append_utf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// Decodes one UTF-8 character at s[*i] (length n); advances *i. Returns -1 for a
// malformed or overlong sequence, after which *i has moved by one byte.
long decode_utf8(const unsigned char* s, size_t n, size_t* i) {
    unsigned char c = s[*i];
    if (c < 0x80) { ++*i; return c; }
    int extra;
    // 0x80 to 0xBF cannot start a character, 0xC0 and 0xC1 could only start overlong forms, and
    // lead bytes above 0xF4 would pass 0x10FFFF.
    if (c >= 0xC2 && c <= 0xDF) extra = 1;
    else if (c >= 0xE0 && c <= 0xEF) extra = 2;
    else if (c >= 0xF0 && c <= 0xF4) extra = 3;
    else { ++*i; return -1; }
    // n - *i counts the lead byte too, so it must exceed extra. A three-byte character with two
    // bytes left (2 <= 2) is rejected before anything past the end is read.
    if (n - *i <= static_cast<size_t>(extra)) { ++*i; return -1; }
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three following
    // bytes.
    long u = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char t = s[*i + k];
        // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh: E2
        // 41 gives one failure and then "A".
        if ((t & 0xC0) != 0x80) { ++*i; return -1; }
        u = (u << 6) | (t & 0x3F);
    }
    static constexpr long kMin[4] = {0, 0x80, 0x800, 0x10000};
    // kMin holds the smallest value that needs each length. E0 80 80 decodes to 0, below 0x800,
    // and is refused as overlong; surrogates are refused as well.
    if (u < kMin[extra] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) { ++*i; return -1; }
    *i += extra + 1;
    return u;
}

}  // namespace

namespace cp {

void oem_to_ansi(char* dst, const char* src, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        // Plain char may be signed; without the cast a high byte would pass the test below as
        // ASCII.
        unsigned char c = static_cast<unsigned char>(src[i]);
        if (c < 0x80) { dst[i] = static_cast<char>(c); continue; }
        char32_t u = kCp437High[c - 0x80];
        // The exact byte wins, and best_fit sees only characters 1252 lacks: 0x82 maps to 0x00E9
        // and comes out as 0xE9.
        int a = unicode_to_ansi(u);
        dst[i] = a >= 0 ? static_cast<char>(a) : best_fit(u);
    }
}

size_t utf8_to_ansi(char* dst, size_t capacity, const char* src, size_t length) {
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    size_t i = 0, out = 0;
    // Each round consumes at least one byte and writes exactly one, after the decoding, so the
    // output never overtakes unread input when dst equals src. No terminator is added.
    while (i < length && out < capacity) {
        long u = decode_utf8(s, length, &i);
        int a = u < 0 ? -1 : unicode_to_ansi(static_cast<char32_t>(u));
        dst[out++] = a >= 0 ? static_cast<char>(a) : '_';
    }
    return out;
}

size_t ansi_to_console(char* dst, size_t capacity, const char* src, size_t length) {
    // Without this, capacity - 1 would wrap to a huge value.
    if (capacity == 0) return 0;
    std::string out;
    for (size_t i = 0; i < length; ++i) append_utf8(out, ansi_to_unicode(static_cast<unsigned char>(src[i])));
    // With capacity 4 and the bytes "ab" E2 82 AC, n starts at 3, where out[3] is a continuation
    // byte; the loop steps back to 2 and the result is "ab".
    size_t n = out.size() < capacity - 1 ? out.size() : capacity - 1;
    // Never cut a character in half.
    while (n > 0 && n < out.size() && (static_cast<unsigned char>(out[n]) & 0xC0) == 0x80) --n;
    std::memcpy(dst, out.data(), n);
    dst[n] = '\0';
    return n;
}

bool ansi_to_oem437(char* dst, const char* src, size_t length) {
    bool exact = true;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(src[i]);
        if (c < 0x80) { dst[i] = static_cast<char>(c); continue; }
        char32_t u = ansi_to_unicode(c);
        int oem = -1;
        for (int k = 0; k < 128 && oem < 0; ++k)
            if (kCp437High[k] == u) oem = 0x80 + k;
        // The loop goes on after a miss, so dst is filled to its full length even when the result
        // is false.
        if (oem < 0) exact = false;
        dst[i] = oem >= 0 ? static_cast<char>(oem) : '_';
    }
    return exact;
}

// dst must not overlap src: a byte can grow to three and would overwrite input not yet read.
size_t ansi_to_utf8(char* dst, size_t capacity, const char* src, size_t length) {
    size_t out = 0;
    std::string one;
    for (size_t i = 0; i < length; ++i) {
        one.clear();
        append_utf8(one, ansi_to_unicode(static_cast<unsigned char>(src[i])));
        // Stops instead of skipping, so the output is an unbroken beginning of the text even if a
        // later, shorter character would fit.
        if (out + one.size() > capacity) break;
        std::memcpy(dst + out, one.data(), one.size());
        out += one.size();
    }
    return out;
}

}  // namespace cp

namespace posix {

std::string to_system_path(const char* ansi) {
    std::string out;
    for (const char* p = ansi; *p; ++p) {
        char c = *p;
        // Done on the single ANSI byte, before encoding.
        if (c == '\\') c = '/';
        append_utf8(out, ansi_to_unicode(static_cast<unsigned char>(c)));
    }
    return out;
}

void to_ansi_name(char* dst, size_t capacity, const char* utf8) {
    if (capacity == 0) return;
    // One byte is held back for the terminator. A longer name is cut, never inside a character,
    // since each one takes a single ANSI byte.
    size_t n = cp::utf8_to_ansi(dst, capacity - 1, utf8, std::strlen(utf8));
    dst[n] = '\0';
}

}  // namespace posix
