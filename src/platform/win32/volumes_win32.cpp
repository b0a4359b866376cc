// Drives and volume labels through the system.
#include <windows.h>

#include "platform/volumes.h"
#include "platform/win32/wide_text.h"

using win32::WideText;

namespace fs {

VolumeProvider* fs_set_volume_provider(VolumeProvider* provider) {
    (void)provider;  // Windows has real drives; the provider is for other systems
    return nullptr;
}

uint32_t fs_drive_type(const char* root) { return GetDriveTypeW(WideText(root)); }

int fs_volume_label(const char* root, char* label, uint32_t capacity) {
    wchar_t wide[MAX_PATH + 1];
    // A null root stands for the root of the current directory. The temporary WideText lives to
    // the end of the full expression, so its pointer holds for the whole call.
    if (!GetVolumeInformationW(root ? WideText(root).get() : nullptr, wide, MAX_PATH + 1, nullptr, nullptr, nullptr,
                               nullptr, 0))
        return 1;
    win32::to_utf8(label, capacity, wide);
    return 0;
}

int fs_set_volume_label(const char* root, const char* label) {
    // Built even for a null root, since the conversion needs a string to measure; the call below
    // then gets null instead.
    WideText wide_root(root ? root : "");
    return SetVolumeLabelW(root ? wide_root.get() : nullptr, WideText(label)) ? 0 : 1;
}

// Returns 0 on success, 1 on failure with kilobytes untouched. The cast makes the product 64-bit:
// 1,000 free clusters of 8 sectors of 512 bytes give 4,000.
int fs_free_kilobytes(const char* root, uint64_t* kilobytes) {
    DWORD sectors = 0, bytes = 0, free_clusters = 0, clusters = 0;
    if (!GetDiskFreeSpaceW(root ? WideText(root).get() : nullptr, &sectors, &bytes, &free_clusters, &clusters)) return 1;
    *kilobytes = static_cast<uint64_t>(free_clusters) * sectors * bytes / 1024;
    return 0;
}

}  // namespace fs
