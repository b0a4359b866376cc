#include "actions/placeholder.h"

#include <cstring>
#include <new>

#include "engine/report.h"

namespace {

// Occurrences counted overlapping (searching again one character after each match): at
// least as many as the left-to-right replacement finds, so the text is long enough.
size_t occurrences(const char* text, const char* placeholder) {
    size_t count = 0;
    if (*placeholder)
        for (const char* p = std::strstr(text, placeholder); p; p = std::strstr(p + 1, placeholder)) ++count;
    return count;
}

}  // namespace

// One pass from left to right, continuing behind each replaced occurrence; the first
// placeholder is tried first at each place. A replacement is never searched again,
// neither for its own placeholder nor for the other one. An empty placeholder is none.
std::unique_ptr<char[]> replace_placeholders(const char* text, const char* first, const char* first_placeholder,
                                             const char* second, const char* second_placeholder) {
    size_t size = std::strlen(text) + 1 + occurrences(text, first_placeholder) * std::strlen(first) +
                  occurrences(text, second_placeholder) * std::strlen(second);
    std::unique_ptr<char[]> out(new (std::nothrow) char[size]);
    if (!out) report_out_of_memory();
    size_t first_length = std::strlen(first_placeholder), second_length = std::strlen(second_placeholder);
    char* o = out.get();
    for (const char* p = text; *p;) {
        const char* with = nullptr;
        if (first_length && std::strncmp(p, first_placeholder, first_length) == 0) {
            with = first;
            p += first_length;
        } else if (second_length && std::strncmp(p, second_placeholder, second_length) == 0) {
            with = second;
            p += second_length;
        }
        if (with) {
            size_t n = std::strlen(with);
            std::memcpy(o, with, n);
            o += n;
        } else {
            *o++ = *p++;
        }
    }
    *o = '\0';
    return out;
}

std::unique_ptr<char[]> replace_placeholder(const char* text, const char* replacement, const char* placeholder) {
    return replace_placeholders(text, replacement, placeholder, "", "");
}
