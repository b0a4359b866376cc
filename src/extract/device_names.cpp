#include "extract/device_names.h"

#include <cstddef>

namespace {

const char* const kDeviceWords[] = {"NUL", "AUX", "CON", "PRN", "CONIN$", "CONOUT$"};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The component's base: up to its first "." or its end, less the blanks before that.
bool base_equals(const char* base, size_t length, const char* word) {
    size_t i = 0;
    for (; i < length && word[i]; ++i)
        if (upper(base[i]) != word[i]) return false;
    return i == length && word[i] == '\0';
}

// COM and LPT take a digit 1 to 9, or the superscripts 1, 2 and 3 (U+00B9, U+00B2,
// U+00B3, two bytes in UTF-8): left is what follows "COM" or "LPT" in the base.
bool is_port_number(const char* p, size_t left) {
    auto u = [p](size_t i) { return static_cast<unsigned char>(p[i]); };
    if (left == 1) return u(0) >= '1' && u(0) <= '9';
    return left == 2 && u(0) == 0xC2 && (u(1) == 0xB9 || u(1) == 0xB2 || u(1) == 0xB3);
}

bool component_is_device(const char* start, const char* end) {
    const char* stop = start;
    while (stop < end && *stop != '.') ++stop;
    while (stop > start && stop[-1] == ' ') --stop;
    size_t length = static_cast<size_t>(stop - start);
    for (const char* word : kDeviceWords)
        if (base_equals(start, length, word)) return true;
    return length >= 4 && (base_equals(start, 3, "COM") || base_equals(start, 3, "LPT")) &&
           is_port_number(start + 3, length - 3);
}

}  // namespace

bool names_windows_device(const char* name) {
    const char* start = name;
    for (const char* p = name;; ++p) {
        if (*p == '/' || *p == '\0') {
            if (component_is_device(start, p)) return true;
            if (*p == '\0') return false;
            start = p + 1;
        }
    }
}
