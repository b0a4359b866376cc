#include "actions/placeholder.h"

#include <cstring>
#include <new>

#include "engine/report.h"

std::unique_ptr<char[]> replace_placeholder(const char* text, const char* replacement, const char* placeholder) {
    size_t text_length = std::strlen(text), with = std::strlen(replacement), what = std::strlen(placeholder);
    size_t count = 0;
    if (what != 0)
        for (const char* p = std::strstr(text, placeholder); p; p = std::strstr(p + 1, placeholder)) ++count;
    std::unique_ptr<char[]> out(new (std::nothrow) char[count * with + text_length + 1]);
    if (!out) report_out_of_memory();
    char* o = out.get();
    for (const char* p = text; *p;) {
        if (what != 0 && std::strncmp(p, placeholder, what) == 0) {
            std::memcpy(o, replacement, with);
            o += with;
            p += what;
        } else {
            *o++ = *p++;
        }
    }
    *o = '\0';
    return out;
}
