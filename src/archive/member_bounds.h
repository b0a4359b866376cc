#pragma once
// Where each member's data may end: at the next thing the directory places in the file
// (another member's local header, or the central directory itself). An archive whose
// members overlap (one local header shared by many entries, or each member's data
// quoting the headers of the members after it, the known "zip bomb" constructions)
// claims far more data than it holds; a member that overlaps is refused.
//
// The table is made once per archive when the directory has been read: every member's
// start and the directory's start, sorted (n log n); each member's check when it is
// opened is one binary search, made once its local header's lengths are known. The table
// holds 32-bit offsets when every start fits them (any archive under 4 GiB that is not a
// spanned set), else volume and 64-bit offset.
#include <cstdint>
#include <memory>

#include "archive/central_entry.h"

// A place in the archive: the volume (0 unless the set is spanned) and the recorded
// offset on it.
struct ArchivePlace {
    uint32_t disk = 0;
    uint64_t offset = 0;
    auto operator<=>(const ArchivePlace&) const = default;
};

class MemberBounds {
public:
    // Records where the count entries start and where the directory (size bytes) starts.
    // False when there is no memory for the table.
    bool build(const CentralEntry* entries, uint32_t count, bool spanned, ArchivePlace directory, uint64_t size);
    void clear();
    // The place the reader takes the entry's local header from.
    ArchivePlace start_of(const CentralEntry& entry) const;
    // True when a member whose local header is at start and whose data ends before
    // data_end (an offset on the same volume) shares no byte with another member's
    // header or data or with the directory. A member's data may run on into the next
    // volume; only what lies on its own volume is compared.
    bool fits(ArchivePlace start, uint64_t data_end) const;

private:
    ArchivePlace start_at(uint32_t i) const;

    // Every member's start and the directory's, ascending: one of the two tables.
    std::unique_ptr<uint32_t[]> narrow_;
    std::unique_ptr<ArchivePlace[]> wide_;
    uint32_t count_ = 0;
    bool spanned_ = false;
    ArchivePlace directory_;
    uint64_t directory_end_ = 0;
};
