#pragma once
// The string list: NUL-terminated strings followed by one more NUL (an empty string
// ends the list), in one owned block. A null block stands for no list. Option values
// with several file specs and the stored include and exclude settings use it.
#include <cstddef>
#include <cstring>
#include <memory>

using StringList = std::unique_ptr<char[]>;

// Bytes the list occupies: length + 1 for each string, plus 1 for the final NUL;
// 0 for no list.
size_t string_list_size(const char* list);

// A new block holding the old strings, then text, then the final NUL; the old block is
// released. When memory cannot be obtained the old list comes back unchanged (text is
// not added).
StringList string_list_append(StringList list, const char* text);

// An owned copy of the whole list (no list for no list or when memory is short).
StringList string_list_copy(const char* list);

// Calls visit(string) for each string of the list in order.
template <typename Visit>
void string_list_walk(const char* list, Visit visit) {
    if (!list) return;
    for (const char* s = list; *s; s += std::strlen(s) + 1) visit(s);
}
