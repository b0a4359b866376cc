#include "archive/member_bounds.h"

#include <algorithm>
#include <new>

#include "common/heap_sort.h"

bool MemberBounds::build(const CentralEntry* entries, uint32_t count, bool spanned, ArchivePlace directory,
                         uint64_t size) {
    clear();
    spanned_ = spanned;
    starts_.reset(new (std::nothrow) ArchivePlace[count + 1u]);
    if (!starts_) return false;
    for (uint32_t i = 0; i < count; ++i) starts_[i] = start_of(entries[i]);
    starts_[count] = directory;
    count_ = count + 1;
    heap_sort(starts_.get(), count_, [](const ArchivePlace& a, const ArchivePlace& b) { return a < b; });
    directory_ = directory;
    directory_end_ = directory.offset + size;
    return true;
}

void MemberBounds::clear() {
    starts_.reset();
    count_ = 0;
}

ArchivePlace MemberBounds::start_of(const CentralEntry& entry) const {
    // Outside a spanned set every offset is a position in the one file.
    return ArchivePlace{spanned_ ? entry.disk_start() : 0u, entry.local_offset()};
}

bool MemberBounds::fits(ArchivePlace start, uint64_t data_end) const {
    const ArchivePlace* begin = starts_.get();
    const ArchivePlace* end = begin + count_;
    const ArchivePlace* own = std::lower_bound(begin, end, start);
    if (own == end || *own != start) return false;  // not a member of this directory
    const ArchivePlace* next = own + 1;
    // Another member, or the directory, starts where this one does.
    if (next != end && *next == start) return false;
    if (next != end && next->disk == start.disk && data_end > next->offset) return false;
    // A member whose local header lies inside the directory.
    return !(start.disk == directory_.disk && start.offset > directory_.offset && start.offset < directory_end_);
}
