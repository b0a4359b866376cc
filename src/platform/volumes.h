#pragma once
// Drives and volume labels. On Windows these are the system's; elsewhere every drive
// is fixed unless a test installs its own provider to simulate removable disks.
#include <cstdint>

namespace fs {

constexpr uint32_t kDriveUnknown = 0;
constexpr uint32_t kDriveNoRootDir = 1;
constexpr uint32_t kDriveRemovable = 2;
constexpr uint32_t kDriveFixed = 3;
constexpr uint32_t kDriveRemote = 4;
constexpr uint32_t kDriveCdrom = 5;

// root is of the form "X:\".
uint32_t fs_drive_type(const char* root);
// Reads the volume label of root into label (capacity bytes); 0/1.
int fs_volume_label(const char* root, char* label, uint32_t capacity);
// Sets the volume label of root (null removes it); 0/1.
int fs_set_volume_label(const char* root, const char* label);
// Free bytes on the volume of root, saturated to 32 bits times the cluster factor;
// reported as kilobytes to avoid overflow; 0/1.
int fs_free_kilobytes(const char* root, uint64_t* kilobytes);

// The replaceable provider behind the functions above on systems without drives.
struct VolumeProvider {
    virtual ~VolumeProvider() = default;
    virtual uint32_t drive_type(const char* root) = 0;
    virtual int volume_label(const char* root, char* label, uint32_t capacity) = 0;
    virtual int set_volume_label(const char* root, const char* label) = 0;
};
// Installs provider (null restores the default); returns the previous one. Only the
// non-Windows layer consults it.
VolumeProvider* fs_set_volume_provider(VolumeProvider* provider);

}  // namespace fs
