#pragma once
// Which file a name leads to, and whether a name is a link: what a folder walk needs to
// notice that two names lead to the same file, or that a folder comes back into itself.
#include <cstdint>

namespace fs {

// A file's identity on this machine: its volume (device) and its number there (inode,
// or the file index on Windows). Two names with the same identity are one file.
struct FileIdentity {
    uint64_t volume = 0;
    uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
    bool operator<(const FileIdentity& other) const {
        return volume != other.volume ? volume < other.volume : index < other.index;
    }
};

// The identity of the file or folder that name leads to, links followed; 0/1.
int fs_identity(const char* name, FileIdentity* identity);

// True when name is itself a symbolic link (on Windows also a junction or another
// reparse point that stands for a different name), whatever it points to.
bool fs_is_link(const char* name);

// True when name leads (links followed) to something that is neither a file nor a
// folder: a named pipe, a socket or a device, whose reading could wait for ever or never
// end. Windows folders hold no such things: always false there.
bool fs_is_special_file(const char* name);

}  // namespace fs
