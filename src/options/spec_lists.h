#pragma once
// File specs: the wildcard matcher, the include and exclude lists of the
// archive session, and the test that decides by name whether a run touches a member.
#include <cstdint>
#include <memory>

#include "common/paths.h"

struct SpecNode {
    std::unique_ptr<SpecNode> next;
    std::unique_ptr<char[]> text;
};

// Each list is built by adding at its head, so it holds its file specs in the
// reverse order of addition until reverse_include_list runs.
struct SpecLists {
    std::unique_ptr<SpecNode> include;
    std::unique_ptr<SpecNode> exclude;
    uint32_t include_count = 0;
    uint32_t exclude_count = 0;
    SpecLists() = default;
    SpecLists(const SpecLists&) = delete;
    SpecLists& operator=(const SpecLists&) = delete;
    ~SpecLists();
};

// Copy text, turn its backslashes into "/", put it at the head of the list and count
// it. False, and the list unchanged, when there is no memory for the copy (ErrorCode 50
// for the caller).
bool add_include_spec(SpecLists& lists, const char* text);
bool add_exclude_spec(SpecLists& lists, const char* text);
void reverse_include_list(SpecLists& lists);
void clear_include_list(SpecLists& lists);
void release_spec_lists(SpecLists& lists);

// The size of a match-name buffer: a stored name is matched by its first 259 bytes.
constexpr uint32_t kMatchNameSize = 260;

// True when the member whose stored name is name (length bytes, not NUL-terminated)
// passes the exclude and include lists.
bool member_selected_by_name(const SpecLists& lists, const char* name, uint32_t length);
// The wildcard matcher: "*" runs up to the first byte equal to the next file spec
// character (no backtracking), "?" takes one character other than ".", "/" or the
// end, "." also matches the end of the name; other characters ignore ASCII case.
bool match_spec(const char* spec, const char* name);
// Copies at most the first 259 bytes of name into buffer (kMatchNameSize), terminated,
// backslashes turned into "/"; returns buffer.
char* make_match_name(char* buffer, const char* name, uint32_t length);
