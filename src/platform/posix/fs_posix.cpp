// File-system operations over POSIX calls, behaving the way the engine expects the
// Win32 functions to behave.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/posix/posix_internal.h"
#include "platform/sys_errors.h"
#include "platform/temp_names.h"

namespace {

// Per thread, as the system's own last error is on Windows.
thread_local uint32_t g_last_error = 0;
bool g_long_names = true;

bool parent_exists(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return true;
    struct stat st;
    std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

mode_t process_umask() {
    static const mode_t mask = [] {
        mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return mask;
}

void fill_info(fs::FileInfo* info, const struct stat& st, const char* utf8_name) {
    *info = fs::FileInfo{};
    uint32_t attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= fs::kAttrDirectory;
    if ((st.st_mode & 0222) == 0) attributes |= fs::kAttrReadOnly;
    info->attributes = attributes ? attributes : fs::kAttrNormal;
    info->modified = posix::dos_from_unix(st.st_mtime);
    info->created = info->modified;  // no birth time in stat
    info->accessed = posix::dos_from_unix(st.st_atime);
    info->size = static_cast<uint32_t>(st.st_size);
    info->size_high = static_cast<uint32_t>(static_cast<uint64_t>(st.st_size) >> 32);
    posix::to_engine_name(info->name, sizeof info->name, utf8_name);
}

// Windows-style wildcard match, without regard to ASCII case: "*" any run, "?" one
// character, and "*.*" also matches names without a dot.
bool wildcard_match(const char* pat, const char* name) {
    if (std::strcmp(pat, "*.*") == 0) return true;
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pat == '*') {
            star = pat++;
            resume = name;
        } else if (*pat == '?' ||
                   (*pat && std::tolower(static_cast<unsigned char>(*pat)) ==
                                std::tolower(static_cast<unsigned char>(*name)))) {
            ++pat;
            ++name;
        } else if (star) {
            pat = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pat == '*') ++pat;
    return *pat == '\0';
}

struct Search {
    DIR* dir = nullptr;
    std::string dir_path;  // with trailing "/" unless empty
    std::string pattern;   // UTF-8
    std::string taken;     // a file of the pattern's own name, reported first
    ~Search() {
        if (dir) ::closedir(dir);
    }
};

// What a name in a folder is: what it leads to, or, for a link whose target is missing
// or a loop of links, the link itself. Windows lists such a name too, so a name check
// finds it taken and a caller that opens it hears why it cannot.
bool describe_name(const char* path, struct stat* st) { return ::stat(path, st) == 0 || ::lstat(path, st) == 0; }

// Advances the search to its next match; false when there is none.
bool next_match(Search* s, fs::FileInfo* info) {
    if (!s->dir) return false;
    while (dirent* e = ::readdir(s->dir)) {
        if (!wildcard_match(s->pattern.c_str(), e->d_name) || s->taken == e->d_name) continue;
        struct stat st;
        std::string full = s->dir_path + e->d_name;
        if (!describe_name(full.c_str(), &st)) continue;
        fill_info(info, st, e->d_name);
        return true;
    }
    return false;
}

}  // namespace

namespace posix {

void set_error(uint32_t code) { g_last_error = code; }

void set_error_from_errno(int err, const std::string& system_path, bool for_create_dir) {
    uint32_t code;
    switch (err) {
    case 0: code = sys::ERROR_SUCCESS_CODE; break;
    case ENOENT:
        code = !system_path.empty() && !parent_exists(system_path) ? sys::ERROR_PATH_NOT_FOUND_CODE
                                                                   : sys::ERROR_FILE_NOT_FOUND_CODE;
        break;
    case ENOTDIR: code = sys::ERROR_PATH_NOT_FOUND_CODE; break;
    case EACCES:
    case EPERM:
    case EISDIR: code = sys::ERROR_ACCESS_DENIED_CODE; break;
    case EROFS: code = sys::ERROR_WRITE_PROTECT_CODE; break;
    case EEXIST: code = for_create_dir ? sys::ERROR_ALREADY_EXISTS_CODE : sys::ERROR_FILE_EXISTS_CODE; break;
    case ENOSPC:
    case EDQUOT: code = sys::ERROR_DISK_FULL_CODE; break;
    case EMFILE:
    case ENFILE: code = sys::ERROR_TOO_MANY_OPEN_FILES_CODE; break;
    case ENOMEM: code = sys::ERROR_NOT_ENOUGH_MEMORY_CODE; break;
    case ENAMETOOLONG: code = sys::ERROR_FILENAME_EXCED_RANGE_CODE; break;
    case EBADF: code = sys::ERROR_INVALID_HANDLE_CODE; break;
    case ENOTEMPTY: code = sys::ERROR_DIR_NOT_EMPTY_CODE; break;
    case ENXIO:
    case ENOMEDIUM: code = sys::ERROR_NOT_READY_CODE; break;
    case EILSEQ: code = sys::ERROR_INVALID_NAME_CODE; break;
    default: code = sys::ERROR_INVALID_PARAMETER_CODE; break;
    }
    g_last_error = code;
}

}  // namespace posix

namespace fs {

// Names are case-sensitive bytes here: a name is its own key.
size_t fs_name_key(char* key, size_t capacity, const char* name) {
    std::string path = posix::to_system_path(name);
    posix::to_engine_name(key, capacity, path.c_str());
    return std::strlen(key);
}

Handle fs_open(const char* name, uint32_t access, uint32_t /*share*/, uint32_t disposition,
               uint32_t flags_and_attributes) {
    std::string path = posix::to_system_path(name);
    int flags = O_CLOEXEC;
    bool reads = access & kGenericRead, writes = access & kGenericWrite;
    flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    switch (disposition) {
    case kCreateNew: flags |= O_CREAT | O_EXCL; break;
    case kCreateAlways: flags |= O_CREAT | O_TRUNC; break;
    case kOpenExisting: break;
    case kOpenAlways: flags |= O_CREAT; break;
    case kTruncateExisting: flags |= O_TRUNC; break;
    default: posix::set_error(sys::ERROR_INVALID_PARAMETER_CODE); return kInvalidHandle;
    }
    mode_t mode = (flags_and_attributes & kAttrReadOnly) ? 0444 : 0666;
    // Most files an extraction creates are new: one exclusive create then does it all,
    // with no read-only or directory check needed for a file that did not exist. Any
    // failure of CREATE_ALWAYS takes the general path below, which decides as it always
    // has; CREATE_NEW has failed.
    bool replaces = false;
    if ((disposition == kCreateAlways || disposition == kCreateNew) && writes) {
        int fd = ::open(path.c_str(), flags | O_EXCL, mode);
        if (fd >= 0) {
            posix::set_error(sys::ERROR_SUCCESS_CODE);
            return fd;
        }
        if (disposition == kCreateNew) {
            posix::set_error_from_errno(errno, path);
            return kInvalidHandle;
        }
        replaces = errno == EEXIST;
    }
    // A symbolic link in the file's place is replaced by the new file, not written
    // through: an extraction makes its files where their names say, never at a link's
    // target, which may lie anywhere (a link someone left in the destination, or one
    // whose target does not exist yet, which the create would make).
    struct stat link;
    if (replaces && disposition == kCreateAlways && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        int fd = ::unlink(path.c_str()) == 0 ? ::open(path.c_str(), flags | O_EXCL, mode) : -1;
        if (fd < 0) {
            posix::set_error_from_errno(errno, path);
            return kInvalidHandle;
        }
        posix::set_error(sys::ERROR_ALREADY_EXISTS_CODE);
        return fd;
    }
    // Windows refuses write access to a read-only file whoever asks; root here would be
    // let in, so the file's mode decides, not only the open's result.
    struct stat existing;
    if (writes && ::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        (existing.st_mode & 0222) == 0) {
        posix::set_error(sys::ERROR_ACCESS_DENIED_CODE);
        return kInvalidHandle;
    }
    int fd = ::open(path.c_str(), flags, mode);
    if (fd < 0) {
        posix::set_error_from_errno(errno, path);
        return kInvalidHandle;
    }
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {  // Windows refuses to open a directory
        ::close(fd);
        posix::set_error(sys::ERROR_ACCESS_DENIED_CODE);
        return kInvalidHandle;
    }
    // As Windows reports a file that CREATE_ALWAYS replaced.
    posix::set_error(replaces ? sys::ERROR_ALREADY_EXISTS_CODE : sys::ERROR_SUCCESS_CODE);
    return fd;
}

namespace {

// Calls read_some(destination, count, bytes so far) until count bytes arrived or the
// file ended; an interrupted call is repeated.
template <typename ReadSome>
int read_fully(ReadSome read_some, void* buffer, uint32_t count, uint32_t* bytes_read) {
    *bytes_read = 0;
    auto* p = static_cast<char*>(buffer);
    while (*bytes_read < count) {
        ssize_t n = read_some(p + *bytes_read, count - *bytes_read, *bytes_read);
        if (n < 0) {
            if (errno == EINTR) continue;
            posix::set_error_from_errno(errno);
            return 1;
        }
        if (n == 0) break;
        *bytes_read += static_cast<uint32_t>(n);
    }
    return 0;
}

}  // namespace

int fs_read(Handle h, void* buffer, uint32_t count, uint32_t* bytes_read) {
    auto read_some = [h](char* p, uint32_t n, uint32_t) { return ::read(static_cast<int>(h), p, n); };
    return read_fully(read_some, buffer, count, bytes_read);
}

int fs_read_at(Handle h, uint64_t offset, void* buffer, uint32_t count, uint32_t* bytes_read) {
    auto read_some = [h, offset](char* p, uint32_t n, uint32_t done) {
        return ::pread(static_cast<int>(h), p, n, static_cast<off_t>(offset + done));
    };
    return read_fully(read_some, buffer, count, bytes_read);
}

int fs_write(Handle h, const void* buffer, uint32_t count, uint32_t* bytes_written) {
    *bytes_written = 0;
    const auto* p = static_cast<const char*>(buffer);
    while (*bytes_written < count) {
        ssize_t n = ::write(static_cast<int>(h), p + *bytes_written, count - *bytes_written);
        if (n < 0) {
            if (errno == EINTR) continue;
            posix::set_error_from_errno(errno);
            return 1;
        }
        *bytes_written += static_cast<uint32_t>(n);
    }
    return 0;
}

int fs_close(Handle h) {
    if (::close(static_cast<int>(h)) != 0) {
        posix::set_error_from_errno(errno);
        return 1;
    }
    return 0;
}

int fs_truncate(Handle h) {
    off_t here = ::lseek(static_cast<int>(h), 0, SEEK_CUR);
    if (here < 0 || ::ftruncate(static_cast<int>(h), here) != 0) {
        posix::set_error_from_errno(errno);
        return 1;
    }
    return 0;
}

int fs_seek(Handle h, int64_t distance, uint64_t* new_offset, int origin) {
    int whence = origin == kSeekBegin ? SEEK_SET : origin == kSeekCurrent ? SEEK_CUR : SEEK_END;
    static_assert(sizeof(off_t) == 8, "64-bit file positions");
    off_t pos = ::lseek(static_cast<int>(h), static_cast<off_t>(distance), whence);
    if (pos < 0) {
        posix::set_error_from_errno(errno);
        return 1;
    }
    if (new_offset) *new_offset = static_cast<uint64_t>(pos);
    return 0;
}

uint32_t fs_last_error() { return g_last_error; }

int fs_make_dir(const char* path) {
    std::string p = posix::to_system_path(path);
    if (::mkdir(p.c_str(), 0777) != 0) {
        posix::set_error_from_errno(errno, p, true);
        return 1;
    }
    return 0;
}

char* fs_full_path(char* buffer, const char* name) {
    std::string in(name);
    for (char& c : in)
        if (c == '\\') c = '/';
    std::string absolute;
    if (!in.empty() && in[0] == '/') {
        absolute = in;
    } else {
        char cwd[fs::kPathMax];
        if (fs_get_cwd(cwd) != 0 || in.empty()) {
            std::snprintf(buffer, kPathMax, "%s", name);
            return nullptr;
        }
        absolute = std::string(cwd) + "/" + in;
    }
    // Fold "." and ".." components and repeated separators.
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= absolute.size()) {
        size_t j = absolute.find('/', i);
        if (j == std::string::npos) j = absolute.size();
        std::string part = absolute.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const auto& part : parts) out += "/" + part;
    if (out.empty()) out.push_back('/');
    if (out.size() >= kPathMax) {
        std::snprintf(buffer, kPathMax, "%s", name);
        return nullptr;
    }
    std::memcpy(buffer, out.c_str(), out.size() + 1);
    char* file_part = std::strrchr(buffer, '/') + 1;
    return *file_part ? file_part : nullptr;
}

char* fs_short_path(char* buffer, const char* long_name, uint32_t capacity) {
    if (capacity) std::snprintf(buffer, capacity, "%s", long_name);
    return buffer;
}

int fs_get_cwd(char* buffer) {
    char raw[PATH_MAX];
    if (!::getcwd(raw, sizeof raw)) {
        posix::set_error_from_errno(errno);
        return 1;
    }
    // A folder whose name does not fit a path buffer is refused, as GetCurrentDirectory
    // refuses a buffer too small: a cut name is another folder, or none.
    if (std::strlen(raw) >= kPathMax) {
        posix::set_error(sys::ERROR_FILENAME_EXCED_RANGE_CODE);
        return 1;
    }
    posix::to_engine_name(buffer, kPathMax, raw);
    return 0;
}

int fs_set_cwd(const char* path) {
    std::string p = posix::to_system_path(path);
    if (::chdir(p.c_str()) != 0) {
        posix::set_error_from_errno(errno, p);
        return 1;
    }
    return 0;
}

Handle fs_find_first(const char* pattern, FileInfo* info) {
    std::string path = posix::to_system_path(pattern);
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    if (leaf.empty()) {
        posix::set_error(sys::ERROR_FILE_NOT_FOUND_CODE);
        return kInvalidHandle;
    }
    auto search = std::make_unique<Search>();
    // A plain name: the exact file first, then a match without regard to case, as the
    // names of Windows file systems compare. A name with "*" or "?" is a pattern, as
    // Windows (whose names cannot hold them) takes it; but here a file may have that
    // very name, and it comes first, then the other matches: the name that a user
    // gives is the file that opens.
    struct stat st;
    bool exact = ::stat(path.c_str(), &st) == 0;
    bool pattern_name = leaf.find_first_of("*?") != std::string::npos;
    if (exact && !pattern_name) {
        fill_info(info, st, leaf.c_str());
        return reinterpret_cast<Handle>(search.release());
    }
    search->dir = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!search->dir && !exact) {
        posix::set_error_from_errno(errno, path);
        return kInvalidHandle;
    }
    search->dir_path = dir;
    search->pattern = leaf;
    if (exact) {
        search->taken = leaf;
        fill_info(info, st, leaf.c_str());
        return reinterpret_cast<Handle>(search.release());
    }
    FileInfo found;
    if (!next_match(search.get(), &found)) {
        posix::set_error(sys::ERROR_FILE_NOT_FOUND_CODE);
        return kInvalidHandle;
    }
    *info = found;
    return reinterpret_cast<Handle>(search.release());
}

// A name that is not there is not looked for under other spellings, as fs_find_first
// does: on a file system that compares case, opening the name would not reach them.
// A link to nothing is found as the search lists it (describe_name): the name is taken,
// and -NEVER or the overwrite question must keep it.
bool fs_find_file(const char* name, FileInfo* info) {
    std::string path = posix::to_system_path(name);
    struct stat st;
    if (!describe_name(path.c_str(), &st)) {
        posix::set_error_from_errno(errno, path);
        return false;
    }
    size_t slash = path.find_last_of('/');
    fill_info(info, st, slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1);
    return true;
}

int fs_find_next(Handle search, FileInfo* info) {
    FileInfo found;
    if (!next_match(reinterpret_cast<Search*>(search), &found)) {
        posix::set_error(sys::ERROR_NO_MORE_FILES_CODE);
        return 1;
    }
    *info = found;
    return 0;
}

int fs_find_close(Handle search) {
    if (search == kInvalidHandle || search == 0) return 1;
    delete reinterpret_cast<Search*>(search);
    return 0;
}

void fs_set_long_names(bool on) { g_long_names = on; }
bool fs_long_names() { return g_long_names; }

int fs_set_attributes(const char* name, uint32_t attributes) {
    std::string p = posix::to_system_path(name);
    struct stat st;
    if (::stat(p.c_str(), &st) != 0) {
        posix::set_error_from_errno(errno, p);
        return 1;
    }
    // A directory's read-only attribute does not keep Windows from creating files in it
    // (Explorer uses it to mark customised folders); here it would, so a directory's
    // mode is left as it is.
    if (S_ISDIR(st.st_mode)) return 0;
    // Only read-only means something here; hidden, system and archive are accepted.
    mode_t mode = st.st_mode & 07777;
    if (attributes & kAttrReadOnly)
        mode &= ~static_cast<mode_t>(0222);
    else
        mode |= 0222 & ~process_umask();
    // Most often the mode is already right: no second system call.
    if (mode == (st.st_mode & 07777)) return 0;
    if (::chmod(p.c_str(), mode) != 0) {
        posix::set_error_from_errno(errno, p);
        return 1;
    }
    return 0;
}

// A new file's mode came from the read-only bit, the only one fs_set_attributes reads.
bool fs_new_file_has_attributes(uint32_t given, uint32_t wanted) {
    return (given & kAttrReadOnly) == (wanted & kAttrReadOnly);
}

int fs_set_time(Handle h, uint32_t dos_stamp) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;  // the access time is left alone
    times[1].tv_sec = posix::unix_from_dos(dos_stamp);
    times[1].tv_nsec = 0;
    if (::futimens(static_cast<int>(h), times) != 0) {
        posix::set_error_from_errno(errno);
        return 1;
    }
    return 0;
}

int fs_delete(const char* name) {
    std::string p = posix::to_system_path(name);
    if (::unlink(p.c_str()) != 0) {
        posix::set_error_from_errno(errno, p);
        return 1;
    }
    return 0;
}

// A POSIX system has no device names in a folder: NUL.TXT or COM1 is an ordinary file
// here, which refusing would only lose.
bool fs_reserves_device_names() { return false; }

int fs_rename(const char* from, const char* to) {
    std::string a = posix::to_system_path(from), b = posix::to_system_path(to);
    if (::rename(a.c_str(), b.c_str()) != 0) {
        posix::set_error_from_errno(errno, b);
        return 1;
    }
    return 0;
}

int fs_make_executable(const char* name) {
    std::string p = posix::to_system_path(name);
    struct stat st;
    if (::stat(p.c_str(), &st) != 0 || ::chmod(p.c_str(), (st.st_mode & 07777) | ((st.st_mode & 0444) >> 2)) != 0) {
        posix::set_error_from_errno(errno, p);
        return 1;
    }
    return 0;
}

uint32_t fs_module_file_name(char* buffer, uint32_t capacity) {
    char raw[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", raw, sizeof raw - 1);
    if (n <= 0 || capacity == 0) return 0;
    raw[n] = '\0';
    posix::to_engine_name(buffer, capacity, raw);
    return static_cast<uint32_t>(std::strlen(buffer));
}

uint32_t fs_temp_path(char* buffer, uint32_t capacity) {
    const char* dir = std::getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    std::string name(kPathMax, '\0');
    posix::to_engine_name(name.data(), kPathMax, dir);
    name.resize(std::strlen(name.c_str()));
    if (name.back() != '/') name += '/';
    if (name.size() + 1 > capacity) return 0;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return static_cast<uint32_t>(name.size());
}

uint32_t temp_number_seed() { return static_cast<uint32_t>(::getpid()) ^ static_cast<uint32_t>(::time(nullptr)); }

uint32_t fs_temp_file_name(const char* dir, const char* prefix, char* buffer) {
    std::string folder(dir);
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    for (uint32_t k = 0; k < 0x10000; ++k) {
        const uint32_t unique = next_temp_number();
        char name[kPathMax];
        if (!temp_name_candidate(name, folder.c_str(), prefix, unique)) return 0;
        Handle h = fs_open(name, kGenericWrite, 0, kCreateNew, kAttrNormal);
        if (h != kInvalidHandle) {
            fs_close(h);
            std::memcpy(buffer, name, std::strlen(name) + 1);
            return unique;
        }
        if (fs_last_error() != sys::ERROR_FILE_EXISTS_CODE) return 0;
    }
    return 0;
}

uint32_t fs_move_to_temp_name(const char* from, const char* folder, const char* prefix, char* buffer) {
    const std::string source = posix::to_system_path(from);
    for (uint32_t k = 0; k < 0x10000; ++k) {
        const uint32_t unique = next_temp_number();
        char name[kPathMax];
        if (!temp_name_candidate(name, folder, prefix, unique)) return 0;
        const std::string target = posix::to_system_path(name);
#ifdef RENAME_NOREPLACE
        if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            std::memcpy(buffer, name, std::strlen(name) + 1);
            return unique;
        }
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) {
            posix::set_error_from_errno(errno, target);
            return 0;
        }
#endif
        // A file system that cannot refuse to replace: the name is made first, so that
        // it was free, and then replaced.
        const uint32_t made = fs_temp_file_name(folder, prefix, name);
        if (made == 0) return 0;
        if (fs_rename(from, name) != 0) {
            fs_delete(name);
            return 0;
        }
        std::memcpy(buffer, name, std::strlen(name) + 1);
        return made;
    }
    return 0;
}

}  // namespace fs
