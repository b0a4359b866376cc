/*
 * Puts the members' starts and the directory's start into one sorted table, then judges a member
 * by the slot after its own. build and fits both work with places made by start_of, so an exact
 * comparison finds a member's slot. start_at hides which of the two arrays is in use. Until build
 * succeeds the table is empty and fits refuses every start.
 */
#include "archive/member_bounds.h"

#include <algorithm>
#include <new>

#include "common/heap_sort.h"

bool MemberBounds::build(const CentralEntry* entries, uint32_t count, bool spanned, ArchivePlace directory,
                         uint64_t size) {
    clear();
    spanned_ = spanned;
    // The narrow table has no room for volume numbers, so a spanned set takes the wide one, as
    // does a single offset above UINT32_MAX.
    bool narrow = !spanned && directory.offset <= UINT32_MAX;
    for (uint32_t i = 0; narrow && i < count; ++i) narrow = entries[i].local_offset() <= UINT32_MAX;
    if (narrow) {
        narrow_.reset(new (std::nothrow) uint32_t[count + 1u]);
        if (!narrow_) return false;
        for (uint32_t i = 0; i < count; ++i) narrow_[i] = static_cast<uint32_t>(entries[i].local_offset());
        narrow_[count] = static_cast<uint32_t>(directory.offset);
        heap_sort(narrow_.get(), count + 1u, [](uint32_t a, uint32_t b) { return a < b; });
    } else {
        wide_.reset(new (std::nothrow) ArchivePlace[count + 1u]);
        if (!wide_) return false;
        for (uint32_t i = 0; i < count; ++i) wide_[i] = start_of(entries[i]);
        wide_[count] = directory;
        heap_sort(wide_.get(), count + 1u, [](const ArchivePlace& a, const ArchivePlace& b) { return a < b; });
    }
    // Set only after the allocation succeeded; a failed build leaves the 0 from clear().
    count_ = count + 1;
    directory_ = directory;
    directory_end_ = directory.offset + size;
    return true;
}

void MemberBounds::clear() {
    narrow_.reset();
    wide_.reset();
    count_ = 0;
}

ArchivePlace MemberBounds::start_of(const CentralEntry& entry) const {
    // Outside a spanned set every offset is a position in the one file.
    return ArchivePlace{spanned_ ? entry.disk_start() : 0u, entry.local_offset()};
}

ArchivePlace MemberBounds::start_at(uint32_t i) const {
    return narrow_ ? ArchivePlace{0, narrow_[i]} : wide_[i];
}

// With starts 0 and 100 and the directory at 250, the member at 100 may have a data_end of 250,
// but 251 is refused.
bool MemberBounds::fits(ArchivePlace start, uint64_t data_end) const {
    // The first start not below this member's.
    uint32_t low = 0, high = count_;
    while (low < high) {
        uint32_t mid = low + (high - low) / 2;
        if (start_at(mid) < start) low = mid + 1;
        else high = mid;
    }
    if (low == count_ || start_at(low) != start) return false;  // not a member of this directory
    if (low + 1 < count_) {
        // The search stops at the first of several equal starts, so a duplicate must be in the
        // very next slot.
        ArchivePlace next = start_at(low + 1);
        // Another member, or the directory, starts where this one does.
        if (next == start) return false;
        if (next.disk == start.disk && data_end > next.offset) return false;
    }
    // A member whose local header lies inside the directory.
    return !(start.disk == directory_.disk && start.offset > directory_.offset && start.offset < directory_end_);
}
