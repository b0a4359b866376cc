#pragma once
// The orders in which a run visits the archive members, and the compression ratio that
// one of them uses.
#include <cstdint>

class CentralEntry;

// Sort keys (the SortExtract setting less 8 when it is 8 or more; the run walks the
// sorted list backwards then). Keys 0, 1 and any other value give the natural order.
enum SortKey : uint32_t {
    SortNatural = 0,
    SortName = 2,
    SortExtension = 3,
    SortDate = 4,
    SortSize = 5,
    SortRatio = 6,
    SortCrc = 7,
};

// Sorts the count members in place by key. The natural order is the order of the local
// headers: by starting disk, then offset, when the archive is spanned; by offset
// otherwise. Members whose keys compare equal come out in no fixed order.
void sort_members(uint32_t key, CentralEntry* entries, uint32_t count, bool spanned);

// The comparisons: negative when a comes first, 0 when equal, positive otherwise.
int compare_natural(const CentralEntry& a, const CentralEntry& b);
int compare_natural_spanned(const CentralEntry& a, const CentralEntry& b);
int compare_name(const CentralEntry& a, const CentralEntry& b);
int compare_extension(const CentralEntry& a, const CentralEntry& b);
int compare_date(const CentralEntry& a, const CentralEntry& b);
int compare_size(const CentralEntry& a, const CentralEntry& b);
int compare_ratio(const CentralEntry& a, const CentralEntry& b);
int compare_crc(const CentralEntry& a, const CentralEntry& b);

// Per mille of the uncompressed size saved, 0 to 1000; 0 when nothing was saved or the
// uncompressed size is 0.
int compression_ratio(uint64_t compressed, uint64_t uncompressed);
