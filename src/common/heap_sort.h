#pragma once
// An in-place heap sort for the program's two sorts (the member list, the members' start
// places). At most about 2 n log2 n comparisons whatever the order of the input, no
// memory, and a few hundred bytes of code per element type: std::sort's introsort is
// about a kilobyte per type, which the self-extractor carries in every copy. The order
// of elements that compare equal is not fixed, as with std::sort.
#include <cstddef>
#include <utility>

// Sorts items[0, count) ascending by less(a, b), a strict weak ordering.
template <typename T, typename Less>
void heap_sort(T* items, size_t count, Less less) {
    // Moves items[root] down the max-heap items[0, end) until both children are smaller.
    auto sift_down = [items, &less](size_t root, size_t end) {
        for (size_t child; (child = 2 * root + 1) < end; root = child) {
            if (child + 1 < end && less(items[child], items[child + 1])) ++child;
            if (!less(items[root], items[child])) return;
            std::swap(items[root], items[child]);
        }
    };
    for (size_t i = count / 2; i > 0; --i) sift_down(i - 1, count);
    for (size_t end = count; end > 1; --end) {
        std::swap(items[0], items[end - 1]);
        sift_down(0, end - 1);
    }
}
