// File identities from GetFileInformationByHandle; links are reparse points whose tag
// stands for another name (symbolic links, junctions).
#include <windows.h>

#include "platform/file_identity.h"

namespace fs {

int fs_identity(const char* name, FileIdentity* identity) {
    // Backup semantics open folders too; no access is asked, only the information.
    HANDLE h = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 1;
    BY_HANDLE_FILE_INFORMATION info;
    BOOL ok = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!ok) return 1;
    identity->volume = info.dwVolumeSerialNumber;
    identity->index = static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    return 0;
}

bool fs_is_link(const char* name) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(name, &fd);
    if (h == INVALID_HANDLE_VALUE) return false;
    FindClose(h);
    // For a reparse point the search reports its tag in dwReserved0; bit 29 of a tag
    // marks the kinds that stand for another name.
    return (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && (fd.dwReserved0 & 0x20000000u);
}

bool fs_is_special_file(const char*) { return false; }

}  // namespace fs
