// The string list: strings one after another, each NUL-terminated, ended by an empty one.
#include "options/string_list.h"

#include <new>

size_t string_list_size(const char* list) {
    if (!list) return 0;
    size_t size = 0;
    string_list_walk(list, [&](const char* s) { size += std::strlen(s) + 1; });
    return size + 1;
}

StringList string_list_append(StringList list, const char* text) {
    size_t old_size = string_list_size(list.get());
    // The old strings without their final NUL; with no list there are none.
    size_t kept = old_size ? old_size - 1 : 0;
    size_t length = std::strlen(text);
    StringList grown(new (std::nothrow) char[kept + length + 2]);
    if (!grown) return list;
    if (kept) std::memcpy(grown.get(), list.get(), kept);
    std::memcpy(grown.get() + kept, text, length + 1);
    grown[kept + length + 1] = '\0';
    return grown;
}

StringList string_list_copy(const char* list) {
    size_t size = string_list_size(list);
    if (!size) return nullptr;
    StringList copy(new (std::nothrow) char[size]);
    if (copy) std::memcpy(copy.get(), list, size);
    return copy;
}
