#include "common/paths.h"

#include <cstring>

void join_path(char* out, const char* a, const char* b) {
    size_t n = 0;
    for (const char* p = a; *p && n < kPathMax - 1; ++p) out[n++] = *p;
    for (const char* p = b; *p && n < kPathMax - 1; ++p) out[n++] = *p;
    out[n] = '\0';
}

char* slashes_forward(char* text) {
    for (char* p = text; *p; ++p)
        if (*p == '\\') *p = '/';
    return text;
}

void end_with_slash(char* directory) {
    size_t n = std::strlen(directory);
    if (n == 0) return;
    slashes_forward(directory);
    if (directory[n - 1] != '/' && n + 1 < kPathMax) {
        directory[n] = '/';
        directory[n + 1] = '\0';
    }
}

bool name_leaves_destination(const char* name) {
    if (std::strchr(name, ':') || name[0] == '/') return true;
    // A component of two or more dots (spaces aside) climbs out on every system that
    // trims trailing dots and blanks from names.
    const char* start = name;
    for (const char* p = name;; ++p) {
        if (*p == '/' || *p == '\0') {
            int dots = 0;
            bool other = false;
            for (const char* q = start; q < p; ++q) {
                if (*q == '.') ++dots;
                else if (*q != ' ') other = true;
            }
            if (!other && dots >= 2) return true;
            if (*p == '\0') return false;
            start = p + 1;
        }
    }
}
