#include "apps/cli/visible_text.h"

namespace {

bool is_control(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

}  // namespace

size_t escape_controls(char* dst, size_t capacity, const char* src, size_t length) {
    if (capacity == 0) return 0;
    static const char kHex[] = "0123456789abcdef";
    size_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        auto c = static_cast<unsigned char>(src[i]);
        if (!is_control(c)) {
            if (n + 1 >= capacity) break;
            dst[n++] = static_cast<char>(c);
            continue;
        }
        if (n + 4 >= capacity) break;
        dst[n++] = '\\';
        dst[n++] = 'x';
        dst[n++] = kHex[c >> 4];
        dst[n++] = kHex[c & 15];
    }
    dst[n] = '\0';
    return n;
}
