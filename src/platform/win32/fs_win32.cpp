// File-system operations over the Win32 wide-character functions: the engine's UTF-8
// names become UTF-16 here, so they reach the disk right on every Windows version.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/fs.h"
#include "platform/temp_names.h"
#include "platform/win32/wide_text.h"

using win32::WideText;
using win32::to_utf8;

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

void fill_info(fs::FileInfo* info, const WIN32_FIND_DATAW& fd) {
    info->attributes = fd.dwFileAttributes;
    info->created = dos_stamp(fd.ftCreationTime);
    info->accessed = dos_stamp(fd.ftLastAccessTime);
    info->modified = dos_stamp(fd.ftLastWriteTime);
    info->size = fd.nFileSizeLow;
    info->size_high = fd.nFileSizeHigh;
    const wchar_t* name = fd.cFileName;
    if (!g_long_names && fd.cAlternateFileName[0]) name = fd.cAlternateFileName;
    to_utf8(info->name, sizeof info->name, name);
    to_utf8(info->short_name, sizeof info->short_name, fd.cAlternateFileName);
}

}  // namespace

namespace fs {

Handle fs_open(const char* name, uint32_t access, uint32_t share, uint32_t disposition,
               uint32_t flags_and_attributes) {
    // Most files an extraction creates are new: one exclusive create then does it all,
    // with no read-only check needed for a file that did not exist. Any failure takes
    // the general path below, which decides as it always has.
    WideText wide(name);
    if (disposition == CREATE_ALWAYS && (access & GENERIC_WRITE)) {
        HANDLE h = CreateFileW(wide, access, share, nullptr, CREATE_NEW, flags_and_attributes, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            SetLastError(ERROR_SUCCESS);
            return reinterpret_cast<Handle>(h);
        }
    }
    // A read-only file is never opened for writing, whatever the system's own check
    // lets through (Wine run by root would): the attribute decides, as on Windows.
    if (access & GENERIC_WRITE) {
        DWORD attributes = GetFileAttributesW(wide);
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
            (attributes & FILE_ATTRIBUTE_READONLY)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return kInvalidHandle;
        }
    }
    HANDLE h = CreateFileW(wide, access, share, nullptr, disposition, flags_and_attributes, nullptr);
    return h == INVALID_HANDLE_VALUE ? kInvalidHandle : reinterpret_cast<Handle>(h);
}

int fs_read(Handle h, void* buffer, uint32_t count, uint32_t* bytes_read) {
    DWORD n = 0;
    BOOL ok = ReadFile(to_handle(h), buffer, count, &n, nullptr);
    *bytes_read = n;
    return ok ? 0 : 1;
}

int fs_read_at(Handle h, uint64_t offset, void* buffer, uint32_t count, uint32_t* bytes_read) {
    // A synchronous handle reads at the offset the OVERLAPPED record names.
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD n = 0;
    BOOL ok = ReadFile(to_handle(h), buffer, count, &n, &at);
    *bytes_read = ok ? n : 0;
    return ok || GetLastError() == ERROR_HANDLE_EOF ? 0 : 1;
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

int fs_make_dir(const char* path) { return CreateDirectoryW(WideText(path), nullptr) ? 0 : 1; }

char* fs_full_path(char* buffer, const char* name) {
    wchar_t full[kPathMax];
    wchar_t* file_part = nullptr;
    DWORD n = GetFullPathNameW(WideText(name), kPathMax, full, &file_part);
    size_t length = n == 0 || n >= kPathMax ? 0 : to_utf8(buffer, kPathMax, full);
    if (length == 0) {
        std::snprintf(buffer, kPathMax, "%s", name);
        return nullptr;
    }
    if (!file_part) return nullptr;
    // The file part's place in the UTF-8 text: the length of what comes before it.
    char head[kPathMax];
    return buffer + to_utf8(head, sizeof head, full, static_cast<int>(file_part - full));
}

char* fs_short_path(char* buffer, const char* long_name, uint32_t capacity) {
    wchar_t short_name[kPathMax];
    DWORD n = GetShortPathNameW(WideText(long_name), short_name, kPathMax);
    if (n == 0 || n >= kPathMax || to_utf8(buffer, capacity, short_name) == 0)
        std::snprintf(buffer, capacity, "%s", long_name);
    return buffer;
}

int fs_get_cwd(char* buffer) {
    wchar_t cwd[kPathMax];
    DWORD n = GetCurrentDirectoryW(kPathMax, cwd);
    if (n == 0 || n >= kPathMax) return 1;
    // A name whose UTF-8 form does not fit (with its terminator) is refused, not cut: a
    // cut name is another folder, or none.
    int whole = WideCharToMultiByte(CP_UTF8, 0, cwd, -1, nullptr, 0, nullptr, nullptr);
    if (whole <= 0 || whole > static_cast<int>(kPathMax)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 1;
    }
    return to_utf8(buffer, kPathMax, cwd) == 0 ? 1 : 0;
}

int fs_set_cwd(const char* path) { return SetCurrentDirectoryW(WideText(path)) ? 0 : 1; }

Handle fs_find_first(const char* pattern, FileInfo* info) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(WideText(pattern), &fd);
    if (h == INVALID_HANDLE_VALUE) return kInvalidHandle;
    fill_info(info, fd);
    return reinterpret_cast<Handle>(h);
}

int fs_find_next(Handle search, FileInfo* info) {
    WIN32_FIND_DATAW fd;
    if (!FindNextFileW(to_handle(search), &fd)) return 1;
    fill_info(info, fd);
    return 0;
}

int fs_find_close(Handle search) { return FindClose(to_handle(search)) ? 0 : 1; }

bool fs_find_file(const char* name, FileInfo* info) {
    Handle h = fs_find_first(name, info);
    if (h == kInvalidHandle) return false;
    fs_find_close(h);
    return true;
}

void fs_set_long_names(bool on) { g_long_names = on; }
bool fs_long_names() { return g_long_names; }

int fs_set_attributes(const char* name, uint32_t attributes) {
    return SetFileAttributesW(WideText(name), attributes) ? 0 : 1;
}

// A file made new carries the attributes it was created with, and the archive bit,
// which the system adds: the same when they are read-only, hidden, system and archive
// only, archive among them.
bool fs_new_file_has_attributes(uint32_t given, uint32_t wanted) {
    constexpr uint32_t kPlain = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_ARCHIVE;
    return given == wanted && (wanted & FILE_ATTRIBUTE_ARCHIVE) && (wanted & ~kPlain) == 0;
}

int fs_set_time(Handle h, uint32_t dos_stamp) {
    FILETIME local, utc;
    if (!DosDateTimeToFileTime(static_cast<WORD>(dos_stamp >> 16), static_cast<WORD>(dos_stamp), &local) ||
        !LocalFileTimeToFileTime(&local, &utc))
        return 1;
    return SetFileTime(to_handle(h), nullptr, nullptr, &utc) ? 0 : 1;
}

int fs_delete(const char* name) { return DeleteFileW(WideText(name)) ? 0 : 1; }

bool fs_reserves_device_names() { return true; }

// The file system ignores case (as NTFS and FAT compare it: upper-cased, whatever the
// language) and drops a component's trailing dots and blanks.
size_t fs_name_key(char* key, size_t capacity, const char* name) {
    WideText wide(name);
    wchar_t folded[1024];
    int n = 0;
    for (const wchar_t* p = wide.get(); *p && n < 1023; ++p) {
        if (*p == L'\\' || *p == L'/') {
            while (n > 0 && (folded[n - 1] == L'.' || folded[n - 1] == L' ')) --n;
            folded[n++] = L'/';
        } else {
            folded[n++] = *p;
        }
    }
    while (n > 0 && (folded[n - 1] == L'.' || folded[n - 1] == L' ')) --n;
    if (n > 0) CharUpperBuffW(folded, static_cast<DWORD>(n));
    return to_utf8(key, capacity, folded, n);
}

int fs_rename(const char* from, const char* to) {
    return MoveFileExW(WideText(from), WideText(to), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}

// A program file runs by its name; there are no permission bits to set.
int fs_make_executable(const char*) { return 0; }

// A path of up to 259 UTF-16 units may take three times as many bytes in UTF-8 (most
// scripts outside Europe): one that may not have fitted whole is taken in its short
// form, which the file system keeps for every long name, else the name is refused
// rather than cut.
uint32_t fs_module_file_name(char* buffer, uint32_t capacity) {
    wchar_t name[kPathMax];
    DWORD n = GetModuleFileNameW(nullptr, name, kPathMax);
    if (n == 0 || n >= kPathMax) return 0;
    size_t length = to_utf8(buffer, capacity, name);
    if (length + 4 > capacity) {
        GetShortPathNameW(name, name, kPathMax);  // in place: a short form is never longer
        length = to_utf8(buffer, capacity, name);
    }
    return length + 4 > capacity ? 0 : static_cast<uint32_t>(length);
}

uint32_t fs_temp_path(char* buffer, uint32_t capacity) {
    wchar_t path[kPathMax];
    DWORD n = GetTempPathW(kPathMax, path);
    if (n == 0 || n >= kPathMax) return 0;
    size_t length = to_utf8(buffer, capacity, path);
    return length + 1 >= capacity ? 0 : static_cast<uint32_t>(length);
}

uint32_t fs_temp_file_name(const char* dir, const char* prefix, char* buffer) {
    wchar_t name[MAX_PATH];
    UINT unique = GetTempFileNameW(WideText(dir), WideText(prefix), 0, name);
    if (unique == 0) return 0;
    to_utf8(buffer, kPathMax, name);
    return unique;
}

uint32_t temp_number_seed() { return (GetCurrentProcessId() << 16) ^ GetTickCount(); }

// MoveFileExW without MOVEFILE_REPLACE_EXISTING refuses a name in use, so the name needs
// no empty file made first (GetTempFileNameW's way, two more opens per name).
uint32_t fs_move_to_temp_name(const char* from, const char* folder, const char* prefix, char* buffer) {
    WideText source(from);
    for (uint32_t k = 0; k < 0x10000; ++k) {
        const uint32_t unique = next_temp_number();
        char name[kPathMax];
        if (!temp_name_candidate(name, folder, prefix, unique)) return 0;
        if (MoveFileExW(source, WideText(name), 0)) {
            std::memcpy(buffer, name, std::strlen(name) + 1);
            return unique;
        }
        // A name in use is ERROR_ALREADY_EXISTS; anything else ends the tries.
        if (GetLastError() != ERROR_ALREADY_EXISTS) return 0;
    }
    return 0;
}

}  // namespace fs
