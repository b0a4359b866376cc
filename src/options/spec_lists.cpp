// The include and exclude lists and the selection of members by name.
#include "options/spec_lists.h"

#include <cstring>
#include <new>

namespace {

bool push_front(std::unique_ptr<SpecNode>& head, uint32_t& count, const char* text) {
    std::unique_ptr<SpecNode> node(new (std::nothrow) SpecNode);
    size_t n = std::strlen(text);
    if (node) node->text.reset(new (std::nothrow) char[n + 1]);
    if (!node || !node->text) return false;
    std::memcpy(node->text.get(), text, n + 1);
    slashes_forward(node->text.get());
    node->next = std::move(head);
    head = std::move(node);
    ++count;
    return true;
}

// Unlinks iteratively so that a long list cannot exhaust the stack.
void clear(std::unique_ptr<SpecNode>& head, uint32_t& count) {
    while (head) head = std::move(head->next);
    count = 0;
}

bool any_matches(const SpecNode* node, const char* name) {
    for (; node; node = node->next.get())
        if (match_spec(node->text.get(), name)) return true;
    return false;
}

// Two characters compare equal when their low seven bits agree (so 0x41 and 0xC1 are
// one letter) or when their ASCII upper-case forms do. The end of either text only
// matches the end of the other: a file spec does not match a longer name whose
// next byte is 0x80, and the matcher never steps past the name's terminator.
bool same_character(unsigned char s, unsigned char n) {
    if (s == 0 || n == 0) return s == n;
    if ((s & 0x7F) == (n & 0x7F)) return true;
    if (s >= 'a' && s <= 'z') s = static_cast<unsigned char>(s - 'a' + 'A');
    if (n >= 'a' && n <= 'z') n = static_cast<unsigned char>(n - 'a' + 'A');
    return s == n;
}

}  // namespace

SpecLists::~SpecLists() { release_spec_lists(*this); }

bool add_include_spec(SpecLists& lists, const char* text) { return push_front(lists.include, lists.include_count, text); }
bool add_exclude_spec(SpecLists& lists, const char* text) { return push_front(lists.exclude, lists.exclude_count, text); }

void reverse_include_list(SpecLists& lists) {
    std::unique_ptr<SpecNode> reversed;
    while (lists.include) {
        std::unique_ptr<SpecNode> node = std::move(lists.include);
        lists.include = std::move(node->next);
        node->next = std::move(reversed);
        reversed = std::move(node);
    }
    lists.include = std::move(reversed);
}

void clear_include_list(SpecLists& lists) { clear(lists.include, lists.include_count); }

void release_spec_lists(SpecLists& lists) {
    clear(lists.include, lists.include_count);
    clear(lists.exclude, lists.exclude_count);
}

bool member_selected_by_name(const SpecLists& lists, const char* name, uint32_t length) {
    char match_name[kMatchNameSize];
    make_match_name(match_name, name, length);
    if (lists.exclude && any_matches(lists.exclude.get(), match_name)) return false;
    if (!lists.include) return true;
    return any_matches(lists.include.get(), match_name);
}

bool match_spec(const char* spec, const char* name) {
    const auto* s = reinterpret_cast<const unsigned char*>(spec);
    const auto* n = reinterpret_cast<const unsigned char*>(name);
    for (;;) {
        switch (*s) {
        case '*':
            // Runs until the name byte equals the next file spec byte exactly.
            if (*n && *n != s[1])
                ++n;
            else
                ++s;
            break;
        case '?':
            if (*n != '.' && *n != '/' && *n) ++n;
            ++s;
            break;
        case '.':
            if (*n == '.')
                ++n;
            else if (*n)
                return false;
            ++s;
            break;
        default:
            if (!same_character(*s, *n)) return false;
            if (!*s) return true;
            ++s;
            ++n;
        }
    }
}

char* make_match_name(char* buffer, const char* name, uint32_t length) {
    uint32_t n = length < kMatchNameSize - 1 ? length : kMatchNameSize - 1;
    std::memcpy(buffer, name, n);
    buffer[n] = '\0';
    return slashes_forward(buffer);
}
