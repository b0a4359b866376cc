// Drives and volumes where the system has none: every drive is fixed and unlabelled
// unless a provider is installed (tests use one to simulate removable disks).
#include <sys/statvfs.h>

#include <cstring>
#include <string>

#include "platform/posix/posix_internal.h"
#include "platform/volumes.h"

namespace {

fs::VolumeProvider* g_provider = nullptr;

}  // namespace

namespace fs {

VolumeProvider* fs_set_volume_provider(VolumeProvider* provider) {
    VolumeProvider* previous = g_provider;
    g_provider = provider;
    return previous;
}

uint32_t fs_drive_type(const char* root) {
    return g_provider ? g_provider->drive_type(root) : kDriveFixed;
}

int fs_volume_label(const char* root, char* label, uint32_t capacity) {
    if (g_provider) return g_provider->volume_label(root, label, capacity);
    if (capacity) label[0] = '\0';
    return 0;
}

int fs_set_volume_label(const char* root, const char* label) {
    return g_provider ? g_provider->set_volume_label(root, label) : 0;
}

int fs_free_kilobytes(const char* root, uint64_t* kilobytes) {
    std::string p = posix::to_system_path(root && *root ? root : ".");
    // A drive-letter root means nothing here; ask about the current directory's file system.
    if (p.size() >= 2 && p[1] == ':') p = ".";
    struct statvfs st;
    if (::statvfs(p.c_str(), &st) != 0) return 1;
    *kilobytes = static_cast<uint64_t>(st.f_bavail) * st.f_frsize / 1024;
    return 0;
}

}  // namespace fs
