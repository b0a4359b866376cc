/*
 * Builds and normalises path strings in place, in buffers bounded by kPathMax. The two name
 * routines split components at '/' only, so backslashes have to go through slashes_forward first
 * to count as separators.
 */
#include "common/paths.h"

#include <cstring>

bool join_path(char* out, const char* a, const char* b) {
    size_t a_length = std::strlen(a), b_length = std::strlen(b);
    // Keeps at most kPathMax - 1 bytes, which leaves room for the terminator.
    size_t n = a_length + b_length < kPathMax ? a_length + b_length : kPathMax - 1;
    size_t from_a = a_length < n ? a_length : n;
    // memmove lets out be a itself, to append in place; b must not overlap the bytes written here.
    std::memmove(out, a, from_a);
    std::memmove(out + from_a, b, n - from_a);
    bool whole = n == a_length + b_length;
    if (!whole) {
        // A cut never leaves half a UTF-8 character: back to the start of the one cut.
        auto next = static_cast<unsigned char>(n < a_length ? a[n] : b[n - a_length]);
        while (n > 0 && (next & 0xC0) == 0x80) next = static_cast<unsigned char>(out[--n]);
    }
    out[n] = '\0';
    return whole;
}

char* slashes_forward(char* text) {
    for (char* p = text; *p; ++p)
        if (*p == '\\') *p = '/';
    return text;
}

void end_with_slash(char* directory) {
    size_t n = std::strlen(directory);
    // An empty directory stays empty; adding a slash would turn it into the root.
    if (n == 0) return;
    slashes_forward(directory);
    // Without room for both slash and terminator the text keeps its ending.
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
    // The terminator also closes a component, so a final ".." is caught. ".. " counts as climbing,
    // while "..a" and "." do not.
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

// Compacts in place, since out never gets ahead of p: "a//./b" becomes "a/b" and a leading slash
// disappears. A last component without a slash after it is kept even if it is ".".
void drop_empty_components(char* name) {
    char* out = name;
    for (const char* p = name; *p;) {
        const char* slash = std::strchr(p, '/');
        if (!slash) {
            std::memmove(out, p, std::strlen(p));
            out += std::strlen(p);
            break;
        }
        size_t length = static_cast<size_t>(slash - p);
        if (!(length == 0 || (length == 1 && *p == '.'))) {
            std::memmove(out, p, length + 1);
            out += length + 1;
        }
        p = slash + 1;
    }
    // When nothing was kept, as with "./", the name stays unchanged instead of becoming empty.
    if (out == name) return;
    *out = '\0';
}
