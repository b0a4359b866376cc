// Reproducible member times: what a folder's members are stamped with does not depend on
// when the folder was copied or touched, and newer times can be clamped to a given one
// (--source-date-epoch, SOURCE_DATE_EPOCH).
#include <algorithm>
#include <map>
#include <string>

#include "apps/qvsfx_make.h"
#include "platform/dos_time.h"

namespace make {

namespace {

// 1980-01-01 00:00, the first DOS stamp.
constexpr uint32_t kFirstDosDay = (1 << 5 | 1) << 16;

}  // namespace

// A file keeps its own time, clamped. A folder's own time changes whenever something in
// it is added, removed or copied, so it takes the newest time of the files below it
// instead, and the clamp or 1980-01-01 when it holds none. Every folder above a file is
// found by the file's name: the walk lists what links lead to after everything else, so
// a folder's contents need not follow its entry.
void settle_stamps(FolderWalk* walk, int64_t source_date_epoch) {
    uint32_t newest = source_date_epoch < 0 ? 0 : std::max(fs::dos_from_unix_time(source_date_epoch), kFirstDosDay);
    std::vector<FolderEntry>& entries = walk->entries;
    std::map<std::string, size_t> folders;  // by name, "/" at the end
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].directory) {
            entries[i].dos_stamp = 0;
            folders.emplace(entries[i].name, i);
        }
    for (FolderEntry& e : entries) {
        if (e.directory) continue;
        // A time that no DOS stamp holds (before 1980, as files with a time of 0 or 1
        // since 1970 have, or past 2107) comes from the walk as 0, which readers take for
        // month 0, day 0 and extract as a day of 1979: the first DOS day stands for it.
        if (e.dos_stamp == 0) e.dos_stamp = kFirstDosDay;
        if (newest && e.dos_stamp > newest) e.dos_stamp = newest;
        for (size_t cut = e.name.rfind('/'); cut != std::string::npos && cut > 0; cut = e.name.rfind('/', cut - 1)) {
            auto folder = folders.find(e.name.substr(0, cut + 1));
            if (folder != folders.end())
                entries[folder->second].dos_stamp = std::max(entries[folder->second].dos_stamp, e.dos_stamp);
        }
    }
    for (FolderEntry& e : entries)
        if (e.directory && e.dos_stamp == 0) e.dos_stamp = newest ? newest : kFirstDosDay;
}

}  // namespace make
