// Names at the system-call boundary: the engine's names are UTF-8, as the system's are,
// so only the separator changes.
#include <cstring>
#include <string>

#include "common/name_text.h"
#include "platform/posix/posix_internal.h"

namespace posix {

std::string to_system_path(const char* name) {
    std::string out(name);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

void to_engine_name(char* dst, size_t capacity, const char* system_name) {
    if (capacity == 0) return;
    size_t n = utf8_cut(system_name, std::strlen(system_name), capacity - 1);
    std::memcpy(dst, system_name, n);
    dst[n] = '\0';
}

}  // namespace posix
