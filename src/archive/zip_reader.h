#pragma once
// The open archive: its names, stream, end record and central directory in memory.
// One exists for the whole program run.
#include <cstdint>
#include <memory>

#include "archive/central_entry.h"
#include "archive/file_stream.h"
#include "extract/authenticity.h"
#include "options/spec_lists.h"
#include "platform/fs.h"

// A block of directory bytes; blocks chain newest first. Each ends on a header
// boundary (except possibly the last one read) and has 4 spare zero bytes after its
// data, so that a signature test at its last positions stays inside it.
struct DirectoryBlock {
    DirectoryBlock* link = nullptr;
    uint32_t length = 0;
    std::unique_ptr<uint8_t[]> bytes;
};

class ArchiveSession {
public:
    ArchiveSession();
    ArchiveSession(const ArchiveSession&) = delete;
    ArchiveSession& operator=(const ArchiveSession&) = delete;
    ~ArchiveSession();

    void set_archive_name(const char* name);
    int find_archive();
    int open_archive();
    void reopen_archive();
    int read_end_record();
    int read_central_directory();
    void open_member(const CentralEntry& entry);
    uint32_t read_archive(void* buffer, uint32_t count);
    uint32_t read_archive_exact(void* buffer, uint32_t count);
    void release_archive();
    void close_archive();

    // Accessors for the rest of the engine.
    const char* name() const { return name_; }
    const char* full_path() const { return full_path_; }
    const char* given_name() const { return given_name_; }
    uint32_t file_size() const { return file_size_; }
    bool sorted() const { return sorted_; }
    uint32_t entry_count() const { return entry_count_; }
    CentralEntry* entries() { return entries_.get(); }
    const CentralEntry* entries() const { return entries_.get(); }
    FileStream* stream() { return stream_.get(); }
    bool spanned() const { return spanned_; }
    uint16_t current_disk() const { return current_disk_; }

    // The end record's 22 bytes as stored, and the comment bytes that were present.
    const uint8_t* end_record() const { return end_record_.get(); }
    const char* archive_comment() const;
    uint32_t archive_comment_length() const { return comment_read_; }

    // Used by the spanned-set code when volumes change.
    void drop_stream() { stream_.reset(); }
    void set_current_disk(uint16_t disk) { current_disk_ = disk; }
    void set_spanned() { spanned_ = true; }

    // The directory every output path is relative to; empty for the current directory.
    char* destination() { return destination_; }

    AvAccumulator& authenticity() { return authenticity_; }
    SpecLists& specs() { return specs_; }

private:
    void free_directory();
    uint32_t locate_end_record(uint32_t size);
    uint32_t read_directory_block(uint32_t remaining);
    uint32_t parse_block(const DirectoryBlock& block, uint32_t taken, uint32_t* previous_offset);
    void take_header(uint8_t* header, uint32_t slot);
    void convert_header_name(uint8_t* header);

    char name_[fs::kPathMax] = {};
    char full_path_[fs::kPathMax] = {};
    char given_name_[fs::kPathMax] = {};
    fs::Handle search_ = fs::kInvalidHandle;
    bool search_started_ = false;
    uint32_t file_size_ = 0;
    bool convert_names_ = true;
    bool sorted_ = false;
    uint32_t entry_count_ = 0;
    DirectoryBlock* blocks_ = nullptr;
    std::unique_ptr<uint8_t[]> end_record_;
    uint32_t comment_read_ = 0;
    std::unique_ptr<CentralEntry[]> entries_;
    AvAccumulator authenticity_;
    bool spanned_ = false;
    uint16_t current_disk_ = 0;
    std::unique_ptr<FileStream> stream_;
    SpecLists specs_;
    char destination_[fs::kPathMax] = {};
};

// The last position p (p + 4 <= buffer + length) whose four bytes are signature, or null.
const uint8_t* find_signature_backward(uint32_t signature, const uint8_t* buffer, uint32_t length);
// The system drive type of the root "X:\" built from path's first character.
uint32_t drive_type_of(const char* path);
// Mode 2 converts from the OEM code page; any other mode copies. Returns destination.
char* convert_name(int mode, char* destination, const char* source, uint32_t length);
constexpr int kConvertOem = 2;
