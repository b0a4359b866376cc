#pragma once
// A place in the open archive with a read buffer of its own. Reads are positional (no
// seek and no shared file position), and each refill takes a whole buffer: a member's
// local header, name, extra field and the first bytes of its data arrive in one system
// call, and a run of small members needs about one call per buffer rather than four per
// member. Large data is not copied twice: a request of a buffer or more, or one that
// takes the last 8 KiB or more of a member, goes straight into the caller's memory, and
// the header of a member whose data fills a buffer is read on its own.
//
// The reader keeps one cursor for its own reads. Others may be made on the same reader,
// one per thread, each reading independently through the reader's handle: the reader's
// directory and bounds are only read. A spanned set switches volumes through the reader
// (and asks for disks), so it is read with the reader's own cursor, on one thread.
#include <cstdint>
#include <memory>

#include "common/fault.h"
#include "common/messages.h"

class CentralEntry;
class ZipReader;

class ArchiveCursor {
public:
    // Bytes per refill: a run of small members, or a local header with the start of its data.
    static constexpr uint32_t kBufferSize = 32768;
    // A member's last bytes from this many on are read straight into the caller's memory.
    static constexpr uint32_t kDirectTail = 8192;
    // Read with a large member's header, beyond its name and the central extra field's
    // length (a local extra field is often a little longer).
    static constexpr uint32_t kHeaderSlack = 64;

    // The failed read's warning goes to the reader's host unless set_warnings names
    // another sink (a worker thread's own).
    explicit ArchiveCursor(ZipReader& reader) : reader_(reader) {}
    ArchiveCursor(const ArchiveCursor&) = delete;
    ArchiveCursor& operator=(const ArchiveCursor&) = delete;

    void set_warnings(WarningSink* warnings) {
        warnings_ = warnings;
        own_warnings_ = true;
    }

    // Checks the member's local header and positions on its data (ArchiveFault 65, 61,
    // 64): a header or data that reaches into another member or the directory is
    // refused as a corrupt local header (65).
    Fault open_member(const CentralEntry& entry);
    // A whole-file position on the current volume; no system call.
    void move_to(uint64_t position) { position_ = position; }
    uint64_t position() const { return position_; }
    // Up to count bytes, continuing once on the next volume of a spanned set; *got tells
    // how many arrived (61 on a failed read).
    Fault read(void* buffer, uint32_t count, uint32_t* got);
    // Exactly count bytes, or ArchiveFault 64.
    Fault read_exact(void* buffer, uint32_t count);
    // Forgets the buffered bytes and goes to the start (a volume was opened).
    void reset();

private:
    Fault read_header(const CentralEntry& entry);
    // One positional read at position_ into out; *got short of count only at the end.
    Fault read_file(void* out, uint32_t count, uint32_t* got);
    // The buffered bytes belong to the volume the reader has open now.
    bool buffer_current() const;

    ZipReader& reader_;
    WarningSink* warnings_ = nullptr;
    bool own_warnings_ = false;
    std::unique_ptr<uint8_t[]> buffer_;
    bool buffer_failed_ = false;  // no memory for it: every read goes to the file
    uint64_t position_ = 0;
    uint64_t buffer_start_ = 0;  // the file position of buffer_[0]
    uint32_t buffer_fill_ = 0;
    uint32_t buffer_volume_ = 0;  // the reader's open count when it was filled
    uint32_t refill_limit_ = kBufferSize;  // bytes per refill
    uint64_t member_end_ = 0;  // where the open member's data ends (0: none open)
};
