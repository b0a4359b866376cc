// The folder walk: what a packed folder holds, in a stable order (names sorted within
// each folder, a folder's entry before its contents).
//
// A link to a folder is not followed unless asked (--follow-links), and then only when
// it leads neither back into a folder it lies in (a loop, which would nest copies
// without end) nor to a folder packed already (a fan-out of links to one folder would
// pack it again for every link); every folder, linked or not, is known by its identity
// (volume and file number), so a name never hides a second visit. Links are followed
// after the whole tree of real folders is walked, so that a folder is packed under its
// own name rather than under a link's; their members come after the others. Named
// pipes, sockets and devices are skipped. What is skipped is said on standard error.
#include <algorithm>
#include <cstring>
#include <map>

#include "apps/qvsfx_make.h"
#include "platform/file_identity.h"

namespace make {

namespace {

// DOS attributes kept in a member: read-only, hidden, system, directory, archive.
constexpr uint32_t kKeptAttributes = 0x37;

class Walker {
public:
    Walker(const Settings& s, const OutputGuard& guard, FolderWalk& walk) : settings_(s), guard_(guard), walk_(walk) {}

    bool root(const std::string& dir) {
        fs::FileIdentity id;
        if (fs::fs_identity(dir.c_str(), &id) != 0) return fail("cannot read the folder %s", dir.c_str());
        packed_.emplace(id, dir);
        on_path_.push_back(id);
        if (!contents(dir, "")) return false;
        // Following a link may find more links: they join the end of the queue.
        for (size_t i = 0; i < links_.size(); ++i) {
            Link link = links_[i];
            on_path_ = link.on_path;
            if (!folder(link.entry)) return false;
        }
        return true;
    }

private:
    // Whether the folder dir, of identity id, is to be packed; says why not.
    bool enter(const std::string& dir, const fs::FileIdentity& id) {
        if (std::find(on_path_.begin(), on_path_.end(), id) != on_path_.end()) {
            note("skipped %s: it leads back into a folder that holds it (a loop)", dir.c_str());
            return false;
        }
        auto [seen, added] = packed_.emplace(id, dir);
        if (!added) {
            note("skipped %s: it leads to %s, packed already", dir.c_str(), seen->second.c_str());
            return false;
        }
        return true;
    }

    bool contents(const std::string& dir, const std::string& prefix) {
        std::vector<fs::FileInfo> found;
        fs::FileInfo info;
        std::string pattern = dir + "/*";
        fs::Handle search = fs::fs_find_first(pattern.c_str(), &info);
        if (search == fs::kInvalidHandle) return fail("cannot read the folder %s", dir.c_str());
        do {
            if (std::strcmp(info.name, ".") != 0 && std::strcmp(info.name, "..") != 0) found.push_back(info);
        } while (fs::fs_find_next(search, &info) == 0);
        fs::fs_find_close(search);
        std::sort(found.begin(), found.end(),
                  [](const fs::FileInfo& a, const fs::FileInfo& b) { return std::strcmp(a.name, b.name) < 0; });
        for (const fs::FileInfo& f : found)
            if (!entry(dir, prefix, f)) return false;
        return true;
    }

    bool entry(const std::string& dir, const std::string& prefix, const fs::FileInfo& f) {
        FolderEntry e;
        e.path = dir + "/" + f.name;
        e.name = prefix + f.name;
        e.directory = (f.attributes & fs::kAttrDirectory) != 0;
        // A member name as long as a Windows path (a folder's with its "/") can never be
        // extracted. On Windows the file's own path must fit one as well, or the system
        // would not open it; elsewhere the folder may lie as deep as it likes.
#ifdef _WIN32
        size_t limited = e.path.size();
#else
        size_t limited = e.name.size() + (e.directory ? 1 : 0);
#endif
        if (limited >= fs::kPathMax) return fail("the name %s is longer than Windows takes", e.path.c_str());
        e.dos_stamp = f.modified;
        e.attributes = f.attributes & kKeptAttributes;
        e.size = e.directory ? 0 : static_cast<uint64_t>(f.size_high) << 32 | f.size;
        if (!e.directory) {
            // Reading a named pipe waits for a writer, a device may never end: neither
            // is a file to pack.
            if (fs::fs_is_special_file(e.path.c_str())) {
                note("skipped %s: not a file (a named pipe, socket or device)", e.path.c_str());
                return true;
            }
            fs::FileIdentity id;
            if (guard_.exists && fs::fs_identity(e.path.c_str(), &id) == 0 && id == guard_.identity)
                return fail("the output %s is %s, a file of the folder being packed; write the self-extractor "
                            "outside the folder or under a name that is not taken",
                            settings_.output.c_str(), e.path.c_str());
            walk_.entries.push_back(e);
            walk_.bytes += e.size;
            return true;
        }
        if (fs::fs_is_link(e.path.c_str())) {
            if (!settings_.follow_links)
                note("skipped %s: a link to a folder (--follow-links packs what it leads to)", e.path.c_str());
            else
                links_.push_back(Link{e, on_path_});
            return true;
        }
        return folder(e);
    }

    // A folder below the root: its entry, then its contents, unless it is skipped.
    bool folder(FolderEntry e) {
        fs::FileIdentity id;
        if (fs::fs_identity(e.path.c_str(), &id) != 0) return fail("cannot read the folder %s", e.path.c_str());
        if (!enter(e.path, id)) return true;
        e.name += '/';
        walk_.entries.push_back(e);
        walk_.has_folders = true;
        on_path_.push_back(id);
        bool ok = contents(e.path, e.name);
        on_path_.pop_back();
        return ok;
    }

    const Settings& settings_;
    const OutputGuard& guard_;
    FolderWalk& walk_;
    std::vector<fs::FileIdentity> on_path_;             // the folders from the root down to here
    std::map<fs::FileIdentity, std::string> packed_;    // every folder entered, by identity
    struct Link {
        FolderEntry entry;
        std::vector<fs::FileIdentity> on_path;  // the folders that hold the link
    };
    std::vector<Link> links_;  // links to folders, followed once the real folders are walked
};

}  // namespace

bool walk_folder(const Settings& settings, const OutputGuard& guard, FolderWalk* walk) {
    Walker walker(settings, guard, *walk);
    if (!walker.root(settings.input)) return false;
    return true;
}

}  // namespace make
