// Sorting the member list by one of the eight keys.
#include "options/sort_members.h"

#include <algorithm>
#include <utility>

#include "archive/central_entry.h"
#include "common/heap_sort.h"

namespace {

using Comparison = int (*)(const CentralEntry&, const CentralEntry&);

int compare_unsigned(uint64_t a, uint64_t b) { return (a > b) - (a < b); }

unsigned char lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

// Compares over the shorter length ignoring ASCII case; then the shorter text first.
int compare_texts(const char* a, uint32_t a_length, const char* b, uint32_t b_length) {
    uint32_t n = std::min(a_length, b_length);
    for (uint32_t i = 0; i < n; ++i) {
        int d = lower(static_cast<unsigned char>(a[i])) - lower(static_cast<unsigned char>(b[i]));
        if (d) return d;
    }
    return static_cast<int>(a_length) - static_cast<int>(b_length);
}

// The text after the name's last "." when no "/" comes after it; null for none.
const char* find_extension(const CentralEntry& e, uint32_t* length) {
    const char* name = e.name();
    for (uint32_t i = e.name_length(); i > 0; --i) {
        char c = name[i - 1];
        if (c == '/') return nullptr;
        if (c == '.') {
            *length = e.name_length() - i;
            return name + i;
        }
    }
    return nullptr;
}

// Keys 10 to 15 choose the same comparisons as 2 to 7.
Comparison comparison_for(uint32_t key, bool spanned) {
    switch (key >= 10 && key <= 15 ? key - 8 : key) {
    case SortName: return compare_name;
    case SortExtension: return compare_extension;
    case SortDate: return compare_date;
    case SortSize: return compare_size;
    case SortRatio: return compare_ratio;
    case SortCrc: return compare_crc;
    default: return spanned ? compare_natural_spanned : compare_natural;
    }
}

}  // namespace

int compression_ratio(uint64_t compressed, uint64_t uncompressed) {
    if (uncompressed == 0 || uncompressed < compressed) return 0;
    // Halve both until 1000 times the compressed size and the uncompressed size fit in
    // 32 bits: the same figure as before for sizes below 4 GiB, and a 32-bit division.
    while (compressed > 4294967u || uncompressed > UINT32_MAX) {
        compressed >>= 1;
        uncompressed >>= 1;
    }
    uint32_t kept = static_cast<uint32_t>(compressed) * 1000u / static_cast<uint32_t>(uncompressed);
    return kept > 1000u ? 0 : 1000 - static_cast<int>(kept);
}

int compare_natural(const CentralEntry& a, const CentralEntry& b) {
    return compare_unsigned(a.local_offset(), b.local_offset());
}

int compare_natural_spanned(const CentralEntry& a, const CentralEntry& b) {
    if (a.disk_start() != b.disk_start()) return static_cast<int>(a.disk_start()) - static_cast<int>(b.disk_start());
    return compare_natural(a, b);
}

int compare_name(const CentralEntry& a, const CentralEntry& b) {
    return compare_texts(a.name(), a.name_length(), b.name(), b.name_length());
}

int compare_extension(const CentralEntry& a, const CentralEntry& b) {
    uint32_t a_length = 0, b_length = 0;
    const char* a_ext = find_extension(a, &a_length);
    const char* b_ext = find_extension(b, &b_length);
    if (!a_ext && !b_ext) return compare_name(a, b);
    if (!a_ext) return -1;
    if (!b_ext) return 1;
    int d = compare_texts(a_ext, a_length, b_ext, b_length);
    return d ? d : compare_name(a, b);
}

int compare_date(const CentralEntry& a, const CentralEntry& b) { return compare_unsigned(a.dos_stamp(), b.dos_stamp()); }

int compare_size(const CentralEntry& a, const CentralEntry& b) {
    return compare_unsigned(a.uncompressed_size(), b.uncompressed_size());
}

int compare_ratio(const CentralEntry& a, const CentralEntry& b) {
    return compression_ratio(a.compressed_size(), a.uncompressed_size()) -
           compression_ratio(b.compressed_size(), b.uncompressed_size());
}

int compare_crc(const CentralEntry& a, const CentralEntry& b) { return compare_unsigned(a.crc(), b.crc()); }

// The pre-shuffle exchanges the first half with the second along a stride of 32749,
// so that an archive already in key order does not meet the sort in its worst case.
// The sort is a heap sort (common/heap_sort.h): every comparison above is a strict weak
// ordering (each compares keys of a total preorder), and the order of equal keys is left
// open.
void sort_members(uint32_t key, CentralEntry* entries, uint32_t count, bool spanned) {
    uint32_t half = count / 2;
    uint32_t x = 0;
    for (uint32_t i = 0; i < half; ++i) {
        x = (x + 32749u) % half;
        std::swap(entries[x], entries[half + i]);
    }
    Comparison compare = comparison_for(key, spanned);
    heap_sort(entries, count, [compare](const CentralEntry& a, const CentralEntry& b) { return compare(a, b) < 0; });
}
