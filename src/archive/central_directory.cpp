// Reading the end record and the whole central directory into memory.
#include <cstring>
#include <new>

#include "archive/archive_session.h"
#include "archive/end_record_scan.h"
#include "archive/spanned_set.h"
#include "engine/front_end.h"
#include "engine/program_state.h"
#include "engine/report.h"
#include "platform/codepage.h"
#include "platform/volumes.h"

namespace {

// 16,383 entries or more is "Too many files".
constexpr uint32_t kEntryLimit = 16383;
// Spare bytes after a block's data, so a signature test near its end stays inside.
constexpr uint32_t kBlockSpare = 4;

uint32_t header_total(const uint8_t* header) {
    return static_cast<uint32_t>(zip::kCentralSize) + zip::load_le16(header + zip::kCentralNameLength) +
           zip::load_le16(header + zip::kCentralExtraLength) +
           zip::load_le16(header + zip::kCentralCommentLength);
}

// True when every subfield of the extra field lies inside it. Fewer than 4 bytes left
// at the end are padding, not a subfield.
bool extra_field_sound(const uint8_t* extra, uint32_t length) {
    uint32_t at = 0;
    while (at + 4 <= length) {
        uint32_t size = zip::load_le16(extra + at + 2);
        if (at + 4 + size > length) return false;
        at += 4 + size;
    }
    return true;
}

FrontEnd& questions() {
    static FrontEnd neutral;
    FrontEnd* fe = front_end();
    return fe ? *fe : neutral;
}

}  // namespace

int ArchiveSession::read_end_record() {
    if (file_size_ < zip::kEndSize) report_archive_fault(ArchiveFault::FileTooSmall, "");
    int span = check_spanned_set(*this);
    if (span != kNotSpanned) {
        drop_stream();
        spanned_ = true;
        if (span == kFirstVolume && questions().ask_last_disk() == kAnswerAbandon)
            report_fatal(ErrorCode::Aborted, "");
        reopen_archive();
        if (file_size_ < zip::kEndSize) report_archive_fault(ArchiveFault::FileTooSmall, "");
    }
    auto read_at = [this](uint32_t offset, uint8_t* buffer, uint32_t count) {
        stream_->seek(static_cast<int32_t>(offset), fs::kSeekBegin);
        return read_archive(buffer, count);
    };
    uint32_t offset = 0;
    uint8_t record[zip::kEndSize];
    if (!scan_for_end_record(file_size_, read_at, &offset, record))
        report_archive_fault(ArchiveFault::NoEndRecord, "");

    free_directory();
    uint32_t comment_length = zip::load_le16(record + zip::kEndCommentLength);
    // Zeroed, so that a comment cut short by the end of the file leaves nothing undefined.
    end_record_.reset(new (std::nothrow) uint8_t[zip::kEndSize + comment_length + 1]());
    if (!end_record_) report_out_of_memory();
    std::memcpy(end_record_.get(), record, zip::kEndSize);
    if (comment_length != 0) {
        stream_->seek(static_cast<int32_t>(offset + zip::kEndSize), fs::kSeekBegin);
        comment_read_ = read_archive(end_record_.get() + zip::kEndSize, comment_length);
    }
    return read_central_directory();
}

int ArchiveSession::read_central_directory() {
    const uint8_t* end = end_record_.get();
    entry_count_ = zip::load_le16(end + zip::kEndEntriesTotal);
    if (entry_count_ == 0) return 0;
    if (entry_count_ >= kEntryLimit) report_archive_fault(ArchiveFault::TooManyFiles, full_path_);
    entries_.reset(new (std::nothrow) CentralEntry[entry_count_]);
    if (!entries_) report_archive_fault(ArchiveFault::DirectoryMemory, "");

    uint16_t end_disk = zip::load_le16(end + zip::kEndDisk);
    uint16_t directory_disk = zip::load_le16(end + zip::kEndDirectoryDisk);
    if (end_disk != 0 && drive_type_of(full_path_) == fs::kDriveRemovable) spanned_ = true;
    if (spanned_) {
        if (end_disk != directory_disk) switch_volume(*this, directory_disk);
        current_disk_ = directory_disk;
    }

    stream_->seek(static_cast<int32_t>(zip::load_le32(end + zip::kEndDirectoryOffset)), fs::kSeekBegin);
    uint32_t remaining = zip::load_le32(end + zip::kEndDirectorySize);
    uint32_t previous_offset = 0;
    uint32_t taken = 0;
    sorted_ = true;
    // The sum covers every header of the directory, however many blocks it takes.
    av_clear(authenticity_);
    while (remaining != 0) {
        uint32_t size = read_directory_block(remaining);
        taken = parse_block(*blocks_, taken, &previous_offset);
        remaining -= size;
    }
    if (taken < entry_count_) report_archive_fault(ArchiveFault::NoEndRecord, "");
    return 0;
}

// Reads the next block of at most 65,368 directory bytes and links it at the head of
// the list. Unless it is the directory's last block, it is trimmed to whole headers and
// the stream moved back so that a cut header is read whole with the next block.
// Returns the directory bytes the block consumed.
uint32_t ArchiveSession::read_directory_block(uint32_t remaining) {
    uint32_t size = remaining < zip::kDirectoryBlockMax ? remaining : zip::kDirectoryBlockMax;
    bool volume_limited = false;
    if (spanned_) {
        uint32_t left = file_size_ > stream_->position() ? file_size_ - stream_->position() : 0;
        if (left < size) {
            size = left;
            volume_limited = true;
        }
    }
    if (size == 0) report_archive_fault(ArchiveFault::PrematureEnd, "");

    auto* block = new (std::nothrow) DirectoryBlock;
    if (block) block->bytes.reset(new (std::nothrow) uint8_t[size + kBlockSpare]());
    if (!block || !block->bytes) {
        delete block;
        free_directory();
        report_archive_fault(ArchiveFault::DirectoryMemory, "");
    }
    block->link = blocks_;
    blocks_ = block;
    uint8_t* data = block->bytes.get();
    read_archive_exact(data, size);

    if (size < remaining) {
        const uint8_t* last = find_signature_backward(zip::kCentralSignature, data + 1, size - 1);
        uint32_t k = last ? static_cast<uint32_t>(last - data) : 0;
        bool whole = size - k >= zip::kCentralSize + 1 && header_total(data + k) == size - k;
        if (whole) {
            if (spanned_ && volume_limited && current_disk_ != zip::load_le16(end_record_.get() + zip::kEndDisk))
                switch_volume(*this, static_cast<uint16_t>(current_disk_ + 1));
        } else {
            // Without a header boundary inside the block (one header longer than a block,
            // or one split across volumes) no progress is possible.
            if (k == 0) report_archive_fault(ArchiveFault::NoEndRecord, "");
            stream_->seek(-static_cast<int32_t>(size - k), fs::kSeekCurrent);
            std::memset(data + k, 0, size - k);
            size = k;
        }
    }
    block->length = size;
    return size;
}

// Takes the headers of a block into the entry array; returns the count taken so far.
// Bytes between headers that are not a signature are skipped one at a time; headers
// beyond the end record's count are ignored.
uint32_t ArchiveSession::parse_block(const DirectoryBlock& block, uint32_t taken, uint32_t* previous_offset) {
    uint8_t* data = block.bytes.get();
    uint32_t length = block.length;
    for (uint32_t pos = 0; pos < length && taken < entry_count_;) {
        if (length - pos < 4 || zip::load_le32(data + pos) != zip::kCentralSignature) {
            ++pos;
            continue;
        }
        // A header whose recorded lengths run past the directory bytes is damaged.
        if (length - pos < zip::kCentralSize || header_total(data + pos) > length - pos)
            report_archive_fault(ArchiveFault::PrematureEnd, "");
        uint8_t* header = data + pos;
        uint32_t total = header_total(header);
        CentralEntry entry(header);
        if (!extra_field_sound(entry.extra(), entry.extra_length()))
            report_archive_fault(ArchiveFault::PrematureEnd, "");
        take_header(header, taken++);
        if (entry.local_offset() < *previous_offset) sorted_ = false;
        *previous_offset = entry.local_offset();
        pos += total;
    }
    return taken;
}

// Stores the header in its entry slot, feeds it to the authenticity sum, and converts
// its name to ANSI in place. A name flagged as UTF-8 (general-purpose bit 11) is
// converted from UTF-8; it may shrink, in which case the extra field and comment move
// down behind it and the recorded name length follows, so the header stays consistent.
void ArchiveSession::take_header(uint8_t* header, uint32_t slot) {
    CentralEntry entry(header);
    entries_[slot] = entry;
    av_add(authenticity_, entry);
    char* name = reinterpret_cast<char*>(header + zip::kCentralSize);
    uint32_t length = entry.name_length();
    if (convert_names_ && (entry.flags() & zip::kFlagUtf8Name)) {
        uint32_t converted = static_cast<uint32_t>(cp::utf8_to_ansi(name, length, name, length));
        if (converted < length) {
            uint32_t tail = entry.extra_length() + entry.comment_length();
            std::memmove(name + converted, name + length, tail);
            std::memset(name + converted + tail, 0, length - converted);
            zip::store_le16(header + zip::kCentralNameLength, static_cast<uint16_t>(converted));
        }
    } else {
        convert_name(convert_names_ ? kConvertOem : 0, name, name, length);
    }
}
