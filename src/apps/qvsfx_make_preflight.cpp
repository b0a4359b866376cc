// What qvsfx-make checks before it packs a folder, so that a run that cannot succeed
// stops at once and not after an hour of compressing: every file opens for reading, and
// the output's volume has room for what the archive needs at the least.
#include <cinttypes>

#include "apps/qvsfx_make.h"
#include "platform/volumes.h"

namespace make {

namespace {

// Deflate shrinks data by at most about 1,032 to 1: the least the members can take.
constexpr uint64_t kDeflateBestRatio = 1032;

bool every_file_opens(const FolderWalk& walk) {
    for (const FolderEntry& e : walk.entries) {
        if (e.directory) continue;
        fs::Handle h = fs::fs_open(e.path.c_str(), fs::kGenericRead, fs::kShareRead, fs::kOpenExisting, fs::kAttrNormal);
        if (h == fs::kInvalidHandle) return fail("cannot read %s; nothing was written", e.path.c_str());
        fs::fs_close(h);
    }
    return true;
}

// The root whose free space the output takes: its drive ("X:\") on Windows, its folder
// elsewhere.
std::string volume_root(const std::string& output) {
    char full[fs::kPathMax];
    fs::fs_full_path(full, output.c_str());
    if (full[0] && full[1] == ':') return std::string(full, 2) + "\\";
    return directory_of(full);
}

}  // namespace

bool check_before_packing(const Settings& settings, const FolderWalk& walk) {
    if (!every_file_opens(walk)) return false;
    uint64_t free_kb = 0;
    if (fs::fs_free_kilobytes(volume_root(settings.output).c_str(), &free_kb) != 0) return true;  // cannot tell
    // Headers: 30 + 46 bytes and the name twice for each member.
    uint64_t headers = 0;
    for (const FolderEntry& e : walk.entries) headers += 76 + 2 * e.name.size();
    bool stored = settings.level == 0;
    uint64_t least = headers + (stored ? walk.bytes : walk.bytes / kDeflateBestRatio);
    // The temporary file and the stub come on top; a few MB of margin for them.
    if (free_kb < least / 1024 + 4096)
        return fail("%s needs at least %" PRIu64 " KB on its volume, which has %" PRIu64 " KB free; nothing was written",
                    settings.output.c_str(), least / 1024 + 4096, free_kb);
    if (!stored && free_kb < (headers + walk.bytes) / 1024)
        note("%s: %" PRIu64 " KB free for up to %" PRIu64 " KB of data; enough only if the files compress",
             settings.output.c_str(), free_kb, walk.bytes / 1024);
    return true;
}

}  // namespace make
