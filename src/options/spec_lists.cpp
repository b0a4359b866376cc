#include "options/spec_lists.h"

#include <cstring>
#include <new>

#include "engine/report.h"

namespace {

void push_front(std::unique_ptr<SpecNode>& head, const char* spec) {
    std::unique_ptr<SpecNode> node(new (std::nothrow) SpecNode);
    size_t n = std::strlen(spec);
    if (node) node->text.reset(new (std::nothrow) char[n + 1]);
    if (!node || !node->text) report_out_of_memory();
    std::memcpy(node->text.get(), spec, n + 1);
    node->next = std::move(head);
    head = std::move(node);
}

// Unlinks iteratively so that a long list cannot exhaust the stack.
void clear(std::unique_ptr<SpecNode>& head) {
    while (head) head = std::move(head->next);
}

}  // namespace

SpecLists::~SpecLists() { release_spec_lists(*this); }

void add_include_spec(SpecLists& lists, const char* spec) { push_front(lists.include, spec); }
void add_exclude_spec(SpecLists& lists, const char* spec) { push_front(lists.exclude, spec); }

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

void clear_include_list(SpecLists& lists) { clear(lists.include); }

void release_spec_lists(SpecLists& lists) {
    clear(lists.include);
    clear(lists.exclude);
}
