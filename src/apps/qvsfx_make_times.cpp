// Reproducible member times: what a folder's members are stamped with does not depend on
// when the folder was copied or touched, and newer times can be clamped to a given one
// (--source-date-epoch, SOURCE_DATE_EPOCH).
#include <algorithm>

#include "apps/qvsfx_make.h"
#include "platform/dos_time.h"

namespace make {

namespace {

// 1980-01-01 00:00, the first DOS stamp.
constexpr uint32_t kFirstDosDay = (1 << 5 | 1) << 16;

}  // namespace

// A file keeps its own time, clamped. A folder's own time changes whenever something in
// it is added, removed or copied, so it takes the newest time of the files below it
// instead, and the clamp or 1980-01-01 when it holds none. The walk lists a folder
// before its contents, and its contents' names begin with its own.
void settle_stamps(FolderWalk* walk, int64_t source_date_epoch) {
    uint32_t newest = source_date_epoch < 0 ? 0 : std::max(fs::dos_from_unix_time(source_date_epoch), kFirstDosDay);
    std::vector<FolderEntry>& entries = walk->entries;
    std::vector<size_t> folders;  // the open folders, outermost first
    auto raise = [&](uint32_t stamp) {
        if (!folders.empty()) entries[folders.back()].dos_stamp = std::max(entries[folders.back()].dos_stamp, stamp);
    };
    for (size_t i = 0; i <= entries.size(); ++i) {
        while (!folders.empty() && (i == entries.size() || entries[i].name.rfind(entries[folders.back()].name, 0) != 0)) {
            FolderEntry& folder = entries[folders.back()];
            folders.pop_back();
            raise(folder.dos_stamp);
            if (folder.dos_stamp == 0) folder.dos_stamp = newest ? newest : kFirstDosDay;
        }
        if (i == entries.size()) break;
        FolderEntry& e = entries[i];
        if (e.directory) {
            e.dos_stamp = 0;
            folders.push_back(i);
            continue;
        }
        if (newest && e.dos_stamp > newest) e.dos_stamp = newest;
        raise(e.dos_stamp);
    }
}

}  // namespace make
