#pragma once
// The engine's file-system operations: Win32-shaped free functions that turn the
// system's success flags into the engine's convention, 0 for done and 1 for failed.
// Names are UTF-8 with "/" or "\" as separators.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/paths.h"

namespace fs {

using Handle = intptr_t;
constexpr Handle kInvalidHandle = -1;

// Access, share, disposition and attribute values, with the numbers Windows uses,
// so that the Win32 layer passes them through unchanged.
constexpr uint32_t kGenericRead = 0x80000000u;
constexpr uint32_t kGenericWrite = 0x40000000u;
constexpr uint32_t kShareRead = 0x1;
constexpr uint32_t kShareWrite = 0x2;
constexpr uint32_t kShareDelete = 0x4;  // Windows: the file may be deleted while open
constexpr uint32_t kCreateNew = 1;
constexpr uint32_t kCreateAlways = 2;
constexpr uint32_t kOpenExisting = 3;
constexpr uint32_t kOpenAlways = 4;
constexpr uint32_t kTruncateExisting = 5;

constexpr uint32_t kAttrReadOnly = 0x01;
constexpr uint32_t kAttrHidden = 0x02;
constexpr uint32_t kAttrSystem = 0x04;
constexpr uint32_t kAttrVolumeLabel = 0x08;
constexpr uint32_t kAttrDirectory = 0x10;
constexpr uint32_t kAttrArchive = 0x20;
constexpr uint32_t kAttrNormal = 0x80;

constexpr int kSeekBegin = 0;
constexpr int kSeekCurrent = 1;
constexpr int kSeekEnd = 2;

using ::kPathMax;

// What a directory lookup reports about one file. Times are DOS stamps in local time
// (date in the high 16 bits); a time that cannot be converted is 0.
struct FileInfo {
    // All zero. One clear rather than member initializers: with those the compiler kept
    // a 300-byte zero copy in the self-extractor's data and copied it at every lookup.
    FileInfo() { std::memset(this, 0, sizeof *this); }
    uint32_t attributes;
    uint32_t created;
    uint32_t accessed;
    uint32_t modified;
    uint32_t size;
    uint32_t size_high;  // the size's upper 32 bits
    char name[kPathMax];
    char short_name[14];
};

Handle fs_open(const char* name, uint32_t access, uint32_t share, uint32_t disposition,
               uint32_t flags_and_attributes);
int fs_read(Handle h, void* buffer, uint32_t count, uint32_t* bytes_read);
int fs_write(Handle h, const void* buffer, uint32_t count, uint32_t* bytes_written);
// Up to count bytes from a whole-file offset, in one call to the system where it can:
// fewer only at the end of the file (none past it, which is not a failure). It ignores
// the position fs_read and fs_seek use (Windows moves that position, POSIX does not),
// so several threads may read one handle this way at once.
int fs_read_at(Handle h, uint64_t offset, void* buffer, uint32_t count, uint32_t* bytes_read);
int fs_close(Handle h);
int fs_truncate(Handle h);
// Moves the file position by a 64-bit distance (from the start it is an offset);
// new_offset may be null.
int fs_seek(Handle h, int64_t distance, uint64_t* new_offset, int origin);
uint32_t fs_last_error();
int fs_make_dir(const char* path);
// Fills buffer (kPathMax) with the fully qualified name and returns the file-name part
// inside it; on failure copies name unchanged and returns null.
char* fs_full_path(char* buffer, const char* name);
char* fs_short_path(char* buffer, const char* long_name, uint32_t capacity);
int fs_get_cwd(char* buffer);
int fs_set_cwd(const char* path);
Handle fs_find_first(const char* pattern, FileInfo* info);
int fs_find_next(Handle search, FileInfo* info);
int fs_find_close(Handle search);
// The file or folder that opening `name` reaches, described in *info; false when there is
// none. Where the file system ignores case (Windows) any spelling of the name is found,
// and info->name is the file's own; elsewhere only the exact name, by one lookup without
// reading the folder, so that a lookup per member stays cheap in folders of many files.
bool fs_find_file(const char* name, FileInfo* info);

// Directory lookups report long names while this is on (start-up turns it on).
void fs_set_long_names(bool on);
bool fs_long_names();

// Sets the file's attribute bits; 0/1.
int fs_set_attributes(const char* name, uint32_t attributes);
// True when a file that fs_open has just made (kCreateAlways, and fs_last_error() then
// not ERROR_ALREADY_EXISTS: no file of that name was there) with the attributes given
// already has what fs_set_attributes(wanted) would give it: that call can be left out.
bool fs_new_file_has_attributes(uint32_t given, uint32_t wanted);
// Sets the last-write time of an open file from a DOS stamp (local time); 0/1.
int fs_set_time(Handle h, uint32_t dos_stamp);
// Removes a file; 0/1.
int fs_delete(const char* name);
// True where the system opens a device for a file name such as NUL or COM1.LOG
// (Windows); the extraction refuses such member names there.
bool fs_reserves_device_names();
// The form of name under which the file system finds one file: two names with the same
// key are the same file (on Windows, names that differ only in case or in a component's
// trailing dots and blanks). Writes at most capacity - 1 bytes and a terminator; returns
// the length.
size_t fs_name_key(char* key, size_t capacity, const char* name);
// Renames a file, replacing the target if present; 0/1.
int fs_rename(const char* from, const char* to);

// Lets a file that holds a program be run: on systems with permission bits, execute
// permission wherever there is read permission; elsewhere nothing to do. 0/1.
int fs_make_executable(const char* name);

// The running program's own file name; returns its length (0 on failure).
uint32_t fs_module_file_name(char* buffer, uint32_t capacity);
// The system's temporary directory, with a trailing separator; returns its length.
uint32_t fs_temp_path(char* buffer, uint32_t capacity);
// Creates a new empty file with a unique name "<dir>/<prefix>XXXX.TMP" in buffer
// (kPathMax); returns the unique number, 0 on failure.
uint32_t fs_temp_file_name(const char* dir, const char* prefix, char* buffer);
// Moves the file `from` to a name "<folder><prefix>XXXX.TMP" that no file had, in one
// step that never replaces a file; folder (on from's volume) ends in its separator, or
// is empty for the current folder. The name in buffer (kPathMax; it may be where folder
// is). Returns its number, 0 when the file was not moved.
uint32_t fs_move_to_temp_name(const char* from, const char* folder, const char* prefix, char* buffer);

}  // namespace fs
