/*
 * Rewrites text one UTF-8 character at a time, copying printable characters and escaping every
 * byte of a control character.
 */
#include "apps/cli/visible_text.h"

#include <cstdint>

#include "common/name_text.h"

size_t escape_controls(char* dst, size_t capacity, const char* src, size_t length) {
    if (capacity == 0) return 0;
    static const char kHex[] = "0123456789abcdef";
    const auto* s = reinterpret_cast<const uint8_t*>(src);
    size_t n = 0;
    for (size_t at = 0; at < length;) {
        size_t start = at;
        long u = utf8_next(s, length, &at);
        // A negative u also counts as a control, so its bytes are escaped.
        bool control = u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F);
        size_t bytes = at - start;
        if (!control) {
            if (n + bytes >= capacity) break;
            for (size_t k = start; k < at; ++k) dst[n++] = static_cast<char>(s[k]);
            continue;
        }
        // Each byte takes four characters: U+0085, stored as C2 85, becomes the eight characters
        // \xc2\x85. Using >= keeps one place for the terminator.
        if (n + 4 * bytes >= capacity) break;
        for (size_t k = start; k < at; ++k) {
            dst[n++] = '\\';
            dst[n++] = 'x';
            dst[n++] = kHex[s[k] >> 4];
            dst[n++] = kHex[s[k] & 15];
        }
    }
    dst[n] = '\0';
    return n;
}

std::string escaped_controls(const char* text, size_t length) {
    // Four characters per byte and a terminator is the worst case, so nothing is cut.
    std::string visible(4 * length + 1, '\0');
    visible.resize(escape_controls(visible.data(), visible.size(), text, length));
    return visible;
}
