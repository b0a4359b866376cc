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

// COM and LPT take a digit 1 to 9, or the ANSI superscripts 1 (0xB9), 2 (0xB2), 3 (0xB3).
bool is_port_digit(char c) {
    auto u = static_cast<unsigned char>(c);
    return (u >= '1' && u <= '9') || u == 0xB9 || u == 0xB2 || u == 0xB3;
}

bool component_is_device(const char* start, const char* end) {
    const char* stop = start;
    while (stop < end && *stop != '.') ++stop;
    while (stop > start && stop[-1] == ' ') --stop;
    size_t length = static_cast<size_t>(stop - start);
    for (const char* word : kDeviceWords)
        if (base_equals(start, length, word)) return true;
    return length == 4 && (base_equals(start, 3, "COM") || base_equals(start, 3, "LPT")) && is_port_digit(start[3]);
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
