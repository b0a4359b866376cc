#pragma once
// The file object that the archive reader, the output writer and the configuration
// reader use. Its operations return 0 for done and 1 for failed; a failed read also
// raises warning 9 itself, through the warning sink its owner gives it (none: silent).
#include <cstdint>

#include "common/messages.h"
#include "platform/fs.h"

class FileStream {
public:
    // extra is accepted for the callers' sake and ignored. Without look_up_info the
    // directory lookup that fills info() is left out (an output file needs no size or
    // times from it, and the lookup is one more system call per file).
    FileStream(const char* name, uint32_t access, uint32_t share, uint32_t disposition,
               uint32_t flags_and_attributes, uint32_t extra = 0, bool look_up_info = true);
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    virtual int read(void* buffer, uint32_t count, uint32_t* bytes_read);
    virtual int write(const void* buffer, uint32_t count, uint32_t* bytes_written, uint32_t ignored = 0);
    virtual int is_open() const;
    virtual uint32_t size() const;
    // Returns the new offset; a refused move leaves the position as it was.
    virtual uint64_t seek(int64_t distance, int origin);
    virtual int rewind();
    virtual int truncate();
    virtual void close();
    virtual ~FileStream();

    uint64_t position() const { return position_; }
    const char* name() const { return name_; }
    fs::Handle handle() const { return handle_; }
    const fs::FileInfo& info() const { return info_; }
    void set_warnings(WarningSink* warnings) { warnings_ = warnings; }

private:
    uint64_t position_ = 0;
    char name_[fs::kPathMax] = {};
    fs::Handle handle_ = fs::kInvalidHandle;
    fs::FileInfo info_;
    WarningSink* warnings_ = nullptr;
};
