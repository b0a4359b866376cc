// File-system operations over the Win32 ANSI functions.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/fs.h"

namespace {

bool g_long_names = true;

HANDLE to_handle(fs::Handle h) { return reinterpret_cast<HANDLE>(h); }

uint32_t dos_stamp(const FILETIME& ft) {
    FILETIME local;
    WORD date = 0, time = 0;
    if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToDosDateTime(&local, &date, &time))
        return 0;
    return static_cast<uint32_t>(date) << 16 | time;
}

void fill_info(fs::FileInfo* info, const WIN32_FIND_DATAA& fd) {
    info->attributes = fd.dwFileAttributes;
    info->created = dos_stamp(fd.ftCreationTime);
    info->accessed = dos_stamp(fd.ftLastAccessTime);
    info->modified = dos_stamp(fd.ftLastWriteTime);
    info->size = fd.nFileSizeLow;
    info->size_high = fd.nFileSizeHigh;
    const char* name = fd.cFileName;
    if (!g_long_names && fd.cAlternateFileName[0]) name = fd.cAlternateFileName;
    std::snprintf(info->name, sizeof info->name, "%s", name);
    std::snprintf(info->short_name, sizeof info->short_name, "%s", fd.cAlternateFileName);
}

}  // namespace

namespace fs {

Handle fs_open(const char* name, uint32_t access, uint32_t share, uint32_t disposition,
               uint32_t flags_and_attributes) {
    // Most files an extraction creates are new: one exclusive create then does it all,
    // with no read-only check needed for a file that did not exist. Any failure takes
    // the general path below, which decides as it always has.
    if (disposition == CREATE_ALWAYS && (access & GENERIC_WRITE)) {
        HANDLE h = CreateFileA(name, access, share, nullptr, CREATE_NEW, flags_and_attributes, nullptr);
        if (h != INVALID_HANDLE_VALUE) return reinterpret_cast<Handle>(h);
    }
    // A read-only file is never opened for writing, whatever the system's own check
    // lets through (Wine run by root would): the attribute decides, as on Windows.
    if (access & GENERIC_WRITE) {
        DWORD attributes = GetFileAttributesA(name);
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
            (attributes & FILE_ATTRIBUTE_READONLY)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return kInvalidHandle;
        }
    }
    HANDLE h = CreateFileA(name, access, share, nullptr, disposition, flags_and_attributes, nullptr);
    return h == INVALID_HANDLE_VALUE ? kInvalidHandle : reinterpret_cast<Handle>(h);
}

int fs_read(Handle h, void* buffer, uint32_t count, uint32_t* bytes_read) {
    DWORD n = 0;
    BOOL ok = ReadFile(to_handle(h), buffer, count, &n, nullptr);
    *bytes_read = n;
    return ok ? 0 : 1;
}

int fs_write(Handle h, const void* buffer, uint32_t count, uint32_t* bytes_written) {
    DWORD n = 0;
    BOOL ok = WriteFile(to_handle(h), buffer, count, &n, nullptr);
    *bytes_written = n;
    return ok && n == count ? 0 : 1;
}

int fs_close(Handle h) { return CloseHandle(to_handle(h)) ? 0 : 1; }

int fs_truncate(Handle h) { return SetEndOfFile(to_handle(h)) ? 0 : 1; }

int fs_seek(Handle h, int64_t distance, uint64_t* new_offset, int origin) {
    // 64-bit positions also in the 32-bit build: members and archives past 4 GiB.
    LARGE_INTEGER move;
    LARGE_INTEGER pos;
    move.QuadPart = distance;
    if (!SetFilePointerEx(to_handle(h), move, &pos, static_cast<DWORD>(origin))) return 1;
    if (new_offset) *new_offset = static_cast<uint64_t>(pos.QuadPart);
    return 0;
}

uint32_t fs_last_error() { return GetLastError(); }

int fs_make_dir(const char* path) { return CreateDirectoryA(path, nullptr) ? 0 : 1; }

char* fs_full_path(char* buffer, const char* name) {
    char* file_part = nullptr;
    DWORD n = GetFullPathNameA(name, kPathMax, buffer, &file_part);
    if (n == 0 || n >= kPathMax) {
        std::snprintf(buffer, kPathMax, "%s", name);
        return nullptr;
    }
    return file_part;
}

char* fs_short_path(char* buffer, const char* long_name, uint32_t capacity) {
    DWORD n = GetShortPathNameA(long_name, buffer, capacity);
    if (n == 0 || n >= capacity) std::snprintf(buffer, capacity, "%s", long_name);
    return buffer;
}

int fs_get_cwd(char* buffer) {
    DWORD n = GetCurrentDirectoryA(kPathMax, buffer);
    return n == 0 || n >= kPathMax ? 1 : 0;
}

int fs_set_cwd(const char* path) { return SetCurrentDirectoryA(path) ? 0 : 1; }

Handle fs_find_first(const char* pattern, FileInfo* info) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(pattern, &fd);
    if (h == INVALID_HANDLE_VALUE) return kInvalidHandle;
    fill_info(info, fd);
    return reinterpret_cast<Handle>(h);
}

int fs_find_next(Handle search, FileInfo* info) {
    WIN32_FIND_DATAA fd;
    if (!FindNextFileA(to_handle(search), &fd)) return 1;
    fill_info(info, fd);
    return 0;
}

int fs_find_close(Handle search) { return FindClose(to_handle(search)) ? 0 : 1; }

void fs_set_long_names(bool on) { g_long_names = on; }
bool fs_long_names() { return g_long_names; }

int fs_set_attributes(const char* name, uint32_t attributes) {
    return SetFileAttributesA(name, attributes) ? 0 : 1;
}

int fs_set_time(Handle h, uint32_t dos_stamp) {
    FILETIME local, utc;
    if (!DosDateTimeToFileTime(static_cast<WORD>(dos_stamp >> 16), static_cast<WORD>(dos_stamp), &local) ||
        !LocalFileTimeToFileTime(&local, &utc))
        return 1;
    return SetFileTime(to_handle(h), nullptr, nullptr, &utc) ? 0 : 1;
}

int fs_delete(const char* name) { return DeleteFileA(name) ? 0 : 1; }

bool fs_reserves_device_names() { return true; }

int fs_rename(const char* from, const char* to) {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}

// A program file runs by its name; there are no permission bits to set.
int fs_make_executable(const char*) { return 0; }

uint32_t fs_module_file_name(char* buffer, uint32_t capacity) {
    DWORD n = GetModuleFileNameA(nullptr, buffer, capacity);
    return n >= capacity ? 0 : n;
}

uint32_t fs_temp_path(char* buffer, uint32_t capacity) {
    DWORD n = GetTempPathA(capacity, buffer);
    return n >= capacity ? 0 : n;
}

uint32_t fs_temp_file_name(const char* dir, const char* prefix, char* buffer) {
    return GetTempFileNameA(dir, prefix, 0, buffer);
}

}  // namespace fs
