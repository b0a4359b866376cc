#pragma once
// The include and exclude lists of file specifications that a run selects by.
// Each list is built by adding at its head.
#include <memory>

struct SpecNode {
    std::unique_ptr<SpecNode> next;
    std::unique_ptr<char[]> text;
};

struct SpecLists {
    std::unique_ptr<SpecNode> include;
    std::unique_ptr<SpecNode> exclude;
    SpecLists() = default;
    SpecLists(const SpecLists&) = delete;
    SpecLists& operator=(const SpecLists&) = delete;
    ~SpecLists();
};

void add_include_spec(SpecLists& lists, const char* spec);
void add_exclude_spec(SpecLists& lists, const char* spec);
void reverse_include_list(SpecLists& lists);
void clear_include_list(SpecLists& lists);
void release_spec_lists(SpecLists& lists);
