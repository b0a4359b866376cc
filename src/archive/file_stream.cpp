/*
 * Keeps one platform file handle together with its own count of the file offset, which read,
 * write, seek and rewind update. The constructor reports a failed open only through the invalid
 * handle, so is_open is the check to make before using the object. close resets the handle to
 * invalid, which makes a second close, or the destructor after it, do nothing.
 */
#include "archive/file_stream.h"

#include <cstdio>

FileStream::FileStream(const char* name, uint32_t access, uint32_t share, uint32_t disposition,
                       uint32_t flags_and_attributes, uint32_t /*extra*/, bool look_up_info) {
    std::snprintf(name_, sizeof name_, "%s", name);
    handle_ = fs::fs_open(name_, access, share, disposition, flags_and_attributes);
    if (handle_ == fs::kInvalidHandle || !look_up_info) return;
    fs::FileInfo found;
    fs::Handle search = fs::fs_find_first(name_, &found);
    if (search != fs::kInvalidHandle) {
        info_ = found;
        fs::fs_find_close(search);
    }
}

int FileStream::read(void* buffer, uint32_t count, uint32_t* bytes_read) {
    uint32_t n = 0;
    int failed = fs::fs_read(handle_, buffer, count, &n);
    // Bytes that arrived before a failure still count, in position_ and in *bytes_read.
    position_ += n;
    if (bytes_read) *bytes_read = n;
    if (failed) {
        if (warnings_) warnings_->warning(WarningCode::ReadFailed, "");
        return 1;
    }
    return 0;
}

int FileStream::write(const void* buffer, uint32_t count, uint32_t* bytes_written, uint32_t) {
    uint32_t n = 0;
    int failed = fs::fs_write(handle_, buffer, count, &n);
    position_ += n;
    if (bytes_written) *bytes_written = n;
    // A short write is a failure too: 10 of 16 bytes returns 1, with position_ advanced by 10.
    return failed || n != count ? 1 : 0;
}

int FileStream::is_open() const { return handle_ != fs::kInvalidHandle ? 1 : 0; }

// Taken from the directory lookup at construction; later writes and truncation do not change it.
uint32_t FileStream::size() const { return info_.size; }

uint64_t FileStream::seek(int64_t distance, int origin) {
    // The reader moves to each member's local header, most often where the last member's
    // data ended: no system call then (the position follows every read, write and move).
    if (origin == fs::kSeekBegin && static_cast<uint64_t>(distance) == position_ && handle_ != fs::kInvalidHandle)
        return position_;
    uint64_t offset = 0;
    if (fs::fs_seek(handle_, distance, &offset, origin) == 0) position_ = offset;
    return position_;
}

int FileStream::rewind() {
    fs::fs_seek(handle_, 0, nullptr, fs::kSeekBegin);
    position_ = 0;
    return 1;
}

int FileStream::truncate() { return fs::fs_truncate(handle_); }

void FileStream::close() {
    if (handle_ != fs::kInvalidHandle) {
        fs::fs_close(handle_);
        handle_ = fs::kInvalidHandle;
    }
}

// Inside a destructor the virtual call reaches this class's close, not an override.
FileStream::~FileStream() { close(); }
