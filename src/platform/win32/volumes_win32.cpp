// Drives and volume labels through the system.
#include <windows.h>

#include "platform/volumes.h"

namespace fs {

VolumeProvider* fs_set_volume_provider(VolumeProvider* provider) {
    (void)provider;  // Windows has real drives; the provider is for other systems
    return nullptr;
}

uint32_t fs_drive_type(const char* root) { return GetDriveTypeA(root); }

int fs_volume_label(const char* root, char* label, uint32_t capacity) {
    return GetVolumeInformationA(root, label, capacity, nullptr, nullptr, nullptr, nullptr, 0) ? 0 : 1;
}

int fs_set_volume_label(const char* root, const char* label) {
    return SetVolumeLabelA(root, label) ? 0 : 1;
}

int fs_free_kilobytes(const char* root, uint64_t* kilobytes) {
    DWORD sectors = 0, bytes = 0, free_clusters = 0, clusters = 0;
    if (!GetDiskFreeSpaceA(root, &sectors, &bytes, &free_clusters, &clusters)) return 1;
    *kilobytes = static_cast<uint64_t>(free_clusters) * sectors * bytes / 1024;
    return 0;
}

}  // namespace fs
