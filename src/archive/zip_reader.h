#pragma once
// The ZIP reader: finds and opens the archive file, locates the end record, reads the
// whole central directory into memory, positions on members and reads their data,
// following a spanned set from volume to volume. Every program that reads an archive
// uses it: the self-extractor and qvsfx-cli (through the engine's ArchiveSession),
// qvsfx-make when it wraps a .zip and checks what it wrote, and the fuzz targets.
//
// Each step returns a Fault: success, or the fatal error or damaged-archive fault (with
// its argument) that the caller reports. The reader never ends the process and keeps no
// process-wide state, so several readers can be open at once.
#include <cstdint>
#include <memory>

#include "archive/archive_cursor.h"
#include "archive/central_entry.h"
#include "archive/end_record_scan.h"
#include "archive/file_stream.h"
#include "archive/member_bounds.h"
#include "archive/member_names.h"
#include "common/fault.h"
#include "common/paths.h"
#include "platform/fs.h"

// What the reader asks of the program that uses it: where a failed read's warning goes,
// and the disks of a spanned set. Each question returns true once the disk is in the
// drive, false when the user abandons (ErrorCode 43).
class ReaderHost : public WarningSink {
public:
    virtual bool ask_last_disk() = 0;
    // number counts from 1.
    virtual bool ask_disk(int number) = 0;

protected:
    ~ReaderHost() = default;
};

// Where an end record puts the directory, from the traditional record or, when a
// Zip64 locator and record stand before it, from the Zip64 record (whose 64-bit counts,
// sizes and offsets hold also where the traditional fields are all ones or lie).
struct DirectoryPlace {
    uint64_t offset = 0;     // as recorded
    uint64_t size = 0;       // as recorded
    uint64_t count = 0;      // total entries
    uint64_t record_at = 0;  // where the record that follows the directory starts
    uint32_t disk = 0;
    uint32_t directory_disk = 0;
    bool zip64 = false;
};

// How a reader takes the archive. qvsfx-make reads the stored bytes as they are.
struct ReaderOptions {
    // Each member's UTF-8 name is decoded beside its entry as the directory is read
    // (the stored name never changes; the copy's signature marks a decoded name behind
    // it). Off: the names are the stored bytes.
    bool convert_names = true;
    // An archive whose recorded offsets count from its own start although data lies in
    // front of it (a .zip appended to another file, `cat stub a.zip`) is read at the
    // shifted positions: the directory where the end record says it ends, every member
    // by the same amount, as unzip does. Offsets that are whole-file positions are
    // tried first. Off: only whole-file positions.
    bool accept_shifted_start = true;
    // Each header is kept with every extra subfield as stored. Off: the subfields that
    // only record times and owners (which no program here reads) are left out of the
    // copy the reader keeps, and its extra length says so; the name, the comment and
    // every other subfield stay as stored.
    bool keep_whole_headers = false;
};

class ZipReader {
public:
    ZipReader() = default;
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;
    ~ZipReader();

    // The host answers the disk questions and takes the warnings of failed reads; null:
    // no warnings, and every disk counts as inserted.
    void set_host(ReaderHost* host) { host_ = host; }
    ReaderHost* host() const { return host_; }
    void set_options(const ReaderOptions& options) { options_ = options; }

    // The name as given, backslashes turned into "/", ".zip" added without an extension.
    void set_archive_name(const char* name);
    // The name exactly as given (backslashes turned into "/"), for a file that exists.
    void set_archive_path(const char* path);
    // Finds the given name (ErrorCode 34, 39) and opens the file found (35, 38).
    Fault open_archive();
    Fault reopen_archive();
    // The end record, then the whole directory (ArchiveFault 53, 61 to 64, 66; ErrorCode
    // 43 and 50).
    Fault read_end_record();
    // Positions the reader's cursor on the member's data behind its local header (65,
    // 61, 64); a member whose header or data overlaps another member's or the directory
    // is refused as a corrupt local header (65).
    Fault open_member(const CentralEntry& entry) { return cursor_.open_member(entry); }
    // Moves the reader's cursor to a whole-file position (no system call).
    void seek_to(uint64_t position) { cursor_.move_to(position); }
    // Up to count bytes from the cursor, continuing on the next volume of a spanned set;
    // *got tells how many arrived (61 on a failed read).
    Fault read_archive(void* buffer, uint32_t count, uint32_t* got) { return cursor_.read(buffer, count, got); }
    // Exactly count bytes, or ArchiveFault 64.
    Fault read_archive_exact(void* buffer, uint32_t count) { return cursor_.read_exact(buffer, count); }
    // The reader's own cursor; a thread of its own reads through an ArchiveCursor made
    // on this reader.
    ArchiveCursor& cursor() { return cursor_; }
    void release_archive();
    void close_archive();

    const char* name() const { return name_; }
    const char* full_path() const { return full_path_; }
    const char* given_name() const { return given_name_; }
    // A path whose first character is the archive's drive letter: the name when it
    // begins with a drive ("A:"), else its full form (a name relative to the current
    // drive or folder).
    const char* drive_path() const { return name_[0] != '\0' && name_[1] == ':' ? name_ : full_path_; }
    uint64_t file_size() const { return file_size_; }
    bool sorted() const { return sorted_; }
    uint32_t entry_count() const { return entry_count_; }
    CentralEntry* entries() { return entries_.get(); }
    const CentralEntry* entries() const { return entries_.get(); }
    FileStream* stream() { return stream_.get(); }
    // How many times the archive (or a volume of it) was opened: buffered bytes belong
    // to one opening.
    uint32_t opened_count() const { return opened_count_; }
    // Where each member may end; made once the directory is read.
    const MemberBounds& bounds() const { return bounds_; }
    bool spanned() const { return spanned_; }
    uint16_t current_disk() const { return current_disk_; }

    // The end record's 22 bytes as stored, and the comment bytes that were present.
    const uint8_t* end_record() const { return end_record_.get(); }
    const char* archive_comment() const;
    uint32_t archive_comment_length() const { return comment_read_; }
    // Where the end record starts in the file.
    uint64_t end_record_offset() const { return end_offset_; }
    // What every recorded offset falls short of the file position (0 unless
    // accept_shifted_start found data in front of an archive that ignores it).
    uint64_t offset_shift() const { return shift_; }
    // The directory as the chosen end record (or its Zip64 record) places it.
    const DirectoryPlace& directory_place() const { return place_; }

    // Used by the spanned-set code when volumes change.
    void drop_stream() { stream_.reset(); }
    void set_current_disk(uint16_t disk) { current_disk_ = disk; }
    void set_spanned() { spanned_ = true; }

private:
    Fault find_archive(bool* found);
    void free_directory();
    Fault read_central_directory();
    Fault choose_end_record(uint64_t* offset, uint8_t record[zip::kEndSize]);
    Fault judge_candidate(uint64_t offset, const uint8_t* record, DirectoryPlace* place, bool* usable);
    Fault read_at(uint64_t position, void* buffer, uint32_t count, uint32_t* got);
    Fault read_directory_block(uint8_t* block, uint64_t remaining, uint32_t* consumed);
    Fault parse_block(const uint8_t* block, uint32_t length, uint32_t* taken, uint64_t* previous_offset);
    Fault take_header(const uint8_t* header, uint32_t slot);

    ReaderHost* host_ = nullptr;
    ReaderOptions options_;
    char name_[kPathMax] = {};
    char full_path_[kPathMax] = {};
    char given_name_[kPathMax] = {};
    fs::Handle search_ = fs::kInvalidHandle;
    bool search_started_ = false;
    uint64_t file_size_ = 0;
    bool sorted_ = false;
    uint32_t entry_count_ = 0;
    std::unique_ptr<uint8_t[]> end_record_;
    uint32_t comment_read_ = 0;
    uint64_t end_offset_ = 0;
    uint64_t shift_ = 0;
    DirectoryPlace place_;
    std::unique_ptr<CentralEntry[]> entries_;
    NameStore directory_;  // the headers as kept, each followed by its decoded name if it differs
    MemberBounds bounds_;
    bool spanned_ = false;
    uint16_t current_disk_ = 0;
    std::unique_ptr<FileStream> stream_;
    uint32_t opened_count_ = 0;
    ArchiveCursor cursor_{*this};
};

// The system drive type of the root "X:\" built from path's first character.
uint32_t drive_type_of(const char* path);
