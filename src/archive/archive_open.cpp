// Finding and opening the archive file.
#include <cstdio>
#include <cstring>

#include "archive/zip_reader.h"
#include "platform/sys_errors.h"
#include "platform/volumes.h"

// Turns a given name, which may be a pattern, into an open stream. A setter stores the name,
// open_archive takes the next match from a lookup that lives across calls, and reopen_archive
// opens that match. Reopening leaves the lookup where it is, so the end record's reader can use it
// after a disk change. Closing drops the directory with the stream, and release_archive ends the
// lookup too.
ZipReader::~ZipReader() { release_archive(); }

void ZipReader::set_archive_name(const char* name) {
    std::snprintf(given_name_, kPathMax, "%s", name);
    slashes_forward(given_name_);
    const char* slash = std::strrchr(given_name_, '/');
    // Only a dot after the last slash counts as an extension: "v1.2/data" becomes "v1.2/data.zip".
    // The five bytes copied include the NUL.
    const char* dot = std::strrchr(slash ? slash : given_name_, '.');
    size_t n = std::strlen(given_name_);
    if (!dot && n + 4 < kPathMax) std::memcpy(given_name_ + n, ".zip", 5);
}

void ZipReader::set_archive_path(const char* path) {
    std::snprintf(given_name_, kPathMax, "%s", path);
    slashes_forward(given_name_);
}

Fault ZipReader::find_archive(bool* found) {
    fs::FileInfo info;
    *found = false;
    // The first call starts the lookup and later ones continue it. Once it runs out,
    // search_started_ stays set, so further calls report nothing found.
    if (!search_started_) {
        search_started_ = true;
        search_ = fs::fs_find_first(given_name_, &info);
        if (search_ == fs::kInvalidHandle) {
            if (fs::fs_last_error() == sys::ERROR_NOT_READY_CODE) return Fault(ErrorCode::DeviceNotReady, given_name_);
            return Fault();
        }
    } else {
        if (search_ == fs::kInvalidHandle) return Fault();
        if (fs::fs_find_next(search_, &info) != 0) {
            fs::fs_find_close(search_);
            search_ = fs::kInvalidHandle;
            return Fault();
        }
    }
    // The directory part of the given name, then the name the lookup found.
    const char* cut = std::strrchr(given_name_, '/');
    if (!cut) cut = std::strrchr(given_name_, ':');
    size_t prefix = cut ? static_cast<size_t>(cut - given_name_) + 1 : 0;
    // Both parts fit a path buffer on their own; a longer combination is cut.
    size_t leaf = std::strlen(info.name);
    // prefix is at most kPathMax - 1, so this cannot wrap below zero.
    if (prefix + leaf >= kPathMax) leaf = kPathMax - 1 - prefix;
    std::memcpy(name_, given_name_, prefix);
    std::memcpy(name_ + prefix, info.name, leaf);
    name_[prefix + leaf] = '\0';
    fs::fs_full_path(full_path_, name_);
    *found = true;
    return Fault();
}

Fault ZipReader::open_archive() {
    file_size_ = 0;
    bool found = false;
    if (Fault fault = find_archive(&found)) return fault;
    if (!found) return Fault(ErrorCode::ArchiveNotFound, given_name_);
    return reopen_archive();
}

Fault ZipReader::reopen_archive() {
    // The old stream goes first; otherwise the new one would be constructed while the old still
    // existed.
    stream_.reset();
    stream_.reset(new (std::nothrow) FileStream(name_, fs::kGenericRead, fs::kShareRead,
                                                fs::kOpenExisting, fs::kAttrNormal));
    if (!stream_ || !stream_->is_open()) {
        // The error is taken before the reset, as closing a handle may change it.
        bool denied = fs::fs_last_error() == sys::ERROR_ACCESS_DENIED_CODE;
        stream_.reset();
        return Fault(denied ? ErrorCode::CannotOpenForWrite : ErrorCode::ArchiveOpenFailed, name_);
    }
    stream_->set_warnings(host_);
    file_size_ = stream_->seek(0, fs::kSeekEnd);
    stream_->seek(0, fs::kSeekBegin);
    // A new count marks bytes that cursors buffered from the previous volume as stale.
    ++opened_count_;
    cursor_.reset();
    return Fault();
}

void ZipReader::release_archive() {
    if (search_ != fs::kInvalidHandle) {
        fs::fs_find_close(search_);
        search_ = fs::kInvalidHandle;
    }
    close_archive();
}

void ZipReader::close_archive() {
    if (stream_ && stream_->is_open()) {
        free_directory();
        stream_.reset();
    }
}

// The entries point into directory_'s storage, so both are dropped together.
void ZipReader::free_directory() {
    end_record_.reset();
    comment_read_ = 0;
    entries_.reset();
    directory_.clear();
    bounds_.clear();
}

// The text is NUL-terminated by the record's zeroed spare byte and lasts until free_directory.
const char* ZipReader::archive_comment() const {
    return end_record_ ? reinterpret_cast<const char*>(end_record_.get() + zip::kEndSize) : "";
}

const uint8_t* find_signature_backward(uint32_t signature, const uint8_t* buffer, uint32_t length) {
    if (length < 4) return nullptr;
    // The decrement comes before the body: with length 10, i runs from 6 down to 0, so the last
    // match wins.
    for (uint32_t i = length - 4 + 1; i-- > 0;)
        if (zip::load_le32(buffer + i) == signature) return buffer + i;
    return nullptr;
}

uint32_t drive_type_of(const char* path) {
    char root[4] = {path[0], ':', '\\', '\0'};
    return fs::fs_drive_type(root);
}
