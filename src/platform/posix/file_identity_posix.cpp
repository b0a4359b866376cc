// File identities and links over stat and lstat.
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/file_identity.h"
#include "platform/posix/posix_internal.h"

namespace fs {

// Device and inode together identify a file: hard links compare equal, and so does a symbolic link
// with its target, since stat follows it.
int fs_identity(const char* name, FileIdentity* identity) {
    std::string p = posix::to_system_path(name);
    struct stat st;
    if (::stat(p.c_str(), &st) != 0) {
        posix::set_error_from_errno(errno, p);
        return 1;
    }
    identity->volume = static_cast<uint64_t>(st.st_dev);
    identity->index = static_cast<uint64_t>(st.st_ino);
    return 0;
}

// stat would follow the link, so lstat is needed to see it.
bool fs_is_link(const char* name) {
    std::string p = posix::to_system_path(name);
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A link counts as its target; a failed stat gives false.
bool fs_is_special_file(const char* name) {
    std::string p = posix::to_system_path(name);
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

}  // namespace fs
