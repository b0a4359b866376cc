// Reading the end record and the whole central directory into memory.
#include <cstring>
#include <new>

#include "archive/end_record_scan.h"
#include "archive/spanned_set.h"
#include "archive/zip_reader.h"
#include "archive/member_names.h"
#include "platform/volumes.h"

namespace {

// Spare bytes after a block's data, so a signature test near its end stays inside.
constexpr uint32_t kBlockSpare = 4;

// Subfields that only record times and owners (the forms today's writers use): nothing
// here reads them, and they are most of a typical extra field (Info-ZIP's zip writes
// two per member).
bool only_times_or_owner(uint16_t tag) {
    switch (tag) {
    case 0x000A:  // NTFS times
    case 0x5455:  // extended timestamp
    case 0x7855:  // Info-ZIP Unix owner
    case 0x7875:  // Info-ZIP Unix owner, newer form
        return true;
    default: return false;
    }
}

// The length of the extra field without the subfields that only record times and
// owners, and the kept subfields copied to out unless it is null. A field with a
// subfield that runs past its end is kept whole (and not copied).
uint32_t keep_subfields(const uint8_t* extra, uint32_t length, uint8_t* out) {
    uint32_t at = 0, kept = 0;
    while (at + 4 <= length) {
        uint32_t size = 4u + zip::load_le16(extra + at + 2);
        if (at + size > length) return length;
        if (!only_times_or_owner(zip::load_le16(extra + at))) {
            if (out) std::memcpy(out + kept, extra + at, size);
            kept += size;
        }
        at += size;
    }
    return at == length ? kept : length;
}

uint32_t header_total(const uint8_t* header) {
    return static_cast<uint32_t>(zip::kCentralSize) + zip::load_le16(header + zip::kCentralNameLength) +
           zip::load_le16(header + zip::kCentralExtraLength) +
           zip::load_le16(header + zip::kCentralCommentLength);
}

// How many of the block's first bytes hold whole headers: the headers are walked from
// the block's start as the parser takes them (bytes that start no header are skipped),
// up to the first header that the block cuts, or to the last bytes that may be the
// start of a cut signature. size when nothing is cut. A signature inside a header's
// name, extra field or comment is stepped over with its header.
uint32_t whole_headers_length(const uint8_t* data, uint32_t size) {
    uint32_t pos = 0;
    while (pos < size) {
        uint32_t left = size - pos;
        if (left < 4) {
            uint8_t signature[4];
            zip::store_le32(signature, zip::kCentralSignature);
            return std::memcmp(data + pos, signature, left) == 0 ? pos : size;
        }
        if (zip::load_le32(data + pos) != zip::kCentralSignature) {
            ++pos;
            continue;
        }
        if (left < zip::kCentralSize || header_total(data + pos) > left) return pos;
        pos += header_total(data + pos);
    }
    return size;
}

}  // namespace

Fault ZipReader::read_end_record() {
    if (file_size_ < zip::kEndSize) return Fault(ArchiveFault::FileTooSmall);
    int span = check_spanned_set(*this);
    if (span != kNotSpanned) {
        drop_stream();
        spanned_ = true;
        if (span == kFirstVolume && host_ && !host_->ask_last_disk()) return Fault(ErrorCode::Aborted);
        if (Fault fault = reopen_archive()) return fault;
        if (file_size_ < zip::kEndSize) return Fault(ArchiveFault::FileTooSmall);
    }
    free_directory();
    uint64_t offset = 0;
    uint8_t record[zip::kEndSize];
    if (Fault fault = choose_end_record(&offset, record)) return fault;

    end_offset_ = offset;
    uint32_t comment_length = zip::load_le16(record + zip::kEndCommentLength);
    // Zeroed, so that a comment cut short by the end of the file leaves nothing undefined.
    end_record_.reset(new (std::nothrow) uint8_t[zip::kEndSize + comment_length + 1]());
    if (!end_record_) return Fault(ErrorCode::OutOfMemory);
    std::memcpy(end_record_.get(), record, zip::kEndSize);
    // Only the comment bytes the file holds are read: in a spanned set a longer read
    // would go on to another volume and ask for its disk.
    uint64_t present = file_size_ - (offset + zip::kEndSize);
    if (present < comment_length) comment_length = static_cast<uint32_t>(present);
    if (comment_length != 0) {
        seek_to(offset + zip::kEndSize);
        if (Fault fault = read_archive(end_record_.get() + zip::kEndSize, comment_length, &comment_read_)) return fault;
    }
    return read_central_directory();
}

Fault ZipReader::read_central_directory() {
    const DirectoryPlace& place = place_;
    entry_count_ = 0;
    if (place.disk != 0 && drive_type_of(drive_path()) == fs::kDriveRemovable) spanned_ = true;
    uint64_t start = place.offset + shift_;
    // Headers take 46 bytes at least: a count that the whole file cannot hold is a lying
    // record, and one that the directory cannot hold means headers are missing. So the
    // entry array never grows beyond what the directory's bytes could describe. (Products
    // rather than quotients: no 64-bit division routine in the 32-bit self-extractor.)
    // A spanned set's directory may lie across volumes: its recorded size is the bound.
    uint64_t whole = spanned_ ? place.size : file_size_;
    if (place.count > UINT32_MAX / sizeof(CentralEntry) || place.count * zip::kCentralSize > whole)
        return Fault(ArchiveFault::TooManyFiles, full_path_);
    if (!spanned_ && start + place.size > file_size_) return Fault(ArchiveFault::PrematureEnd);
    // The directory runs up to the record behind it, also where its recorded size is too
    // small for the headers it counts (7-Zip and Go read those headers too).
    uint64_t room = place.size;
    if (!spanned_ && place.record_at > start && place.record_at - start > room) room = place.record_at - start;
    // A traditional end record keeps the count in 16 bits, and writers without Zip64
    // (Java before version 7, among others) store there the low 16 bits of a larger
    // count, 0 for a multiple of 65,536. The array has room for as many headers as the
    // directory's bytes could hold; a count that they cannot hold means headers are
    // missing (found once they are read).
    entry_count_ = static_cast<uint32_t>(room < UINT32_MAX ? room : UINT32_MAX) / 46u;
    entries_.reset(new (std::nothrow) CentralEntry[entry_count_]);
    if (!entries_) return Fault(ArchiveFault::DirectoryMemory);

    if (spanned_) {
        if (place.disk != place.directory_disk)
            if (Fault fault = switch_volume(*this, static_cast<uint16_t>(place.directory_disk))) return fault;
        current_disk_ = static_cast<uint16_t>(place.directory_disk);
    }

    // Blocks are read into one buffer in turn; the headers are copied out of it.
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[zip::kDirectoryBlockMax + kBlockSpare]);
    if (!block) return Fault(ArchiveFault::DirectoryMemory);
    seek_to(start);
    uint64_t remaining = room;
    uint64_t previous_offset = 0;
    uint32_t taken = 0;
    uint32_t counted = static_cast<uint32_t>(place.count);
    sorted_ = true;
    while (remaining != 0) {
        uint32_t size = 0;
        if (Fault fault = read_directory_block(block.get(), remaining, &size)) return fault;
        // A damaged header right after the counted ones is a stray signature in the bytes
        // between the directory and the end record, which are not read as members: the
        // walk ends there. (The array has room for every header the bytes can hold: the
        // walk goes on to their end.)
        if (Fault fault = parse_block(block.get(), size, &taken, &previous_offset)) {
            if (taken != counted) return fault;
            break;
        }
        remaining -= size;
    }
    block.reset();
    if (taken < counted) return Fault(ArchiveFault::NoEndRecord);
    // Headers past the count are members when they make it up to a whole multiple of
    // 65,536 more; any other surplus is ignored.
    if ((taken - counted) & 0xFFFF) taken = counted;
    entry_count_ = taken;
    // The directory as read: its headers may run past a recorded size that is too small.
    ArchivePlace directory{spanned_ ? place.directory_disk : 0u, place.offset};
    if (!bounds_.build(entries_.get(), entry_count_, spanned_, directory, room))
        return Fault(ArchiveFault::DirectoryMemory);
    return Fault();
}

// Reads the next block of at most 65,368 directory bytes into block. Unless it is the
// directory's last block, it is trimmed to whole headers and the cursor moved back so
// that a cut header is read whole with the next block. *consumed tells the directory
// bytes the block took.
Fault ZipReader::read_directory_block(uint8_t* block, uint64_t remaining, uint32_t* consumed) {
    uint32_t size = remaining < zip::kDirectoryBlockMax ? static_cast<uint32_t>(remaining) : zip::kDirectoryBlockMax;
    bool volume_limited = false;
    if (spanned_) {
        uint64_t left = file_size_ > cursor_.position() ? file_size_ - cursor_.position() : 0;
        // A block that takes the volume's last byte ends there, also when it is a whole
        // block (65,368 bytes) that the volume happens to end with.
        if (left <= size) {
            size = static_cast<uint32_t>(left);
            volume_limited = true;
        }
    }
    if (size == 0) return Fault(ArchiveFault::PrematureEnd);

    uint8_t* data = block;
    if (Fault fault = read_archive_exact(data, size)) return fault;
    std::memset(data + size, 0, kBlockSpare);

    if (size < remaining) {
        uint32_t k = whole_headers_length(data, size);
        if (k == size) {
            if (spanned_ && volume_limited && current_disk_ != zip::load_le16(end_record_.get() + zip::kEndDisk))
                if (Fault fault = switch_volume(*this, static_cast<uint16_t>(current_disk_ + 1))) return fault;
        } else {
            // Without a header boundary inside the block (one header longer than a block,
            // or one split across volumes) no progress is possible.
            if (k == 0) return Fault(ArchiveFault::NoEndRecord);
            cursor_.move_to(cursor_.position() - (size - k));
            std::memset(data + k, 0, size - k);
            size = k;
        }
    }
    *consumed = size;
    return Fault();
}

// Takes the headers of a block into the entry array; *taken counts the entries so far.
// Bytes between headers that are not a signature are skipped one at a time; headers
// beyond the array are ignored.
Fault ZipReader::parse_block(const uint8_t* data, uint32_t length, uint32_t* taken, uint64_t* previous_offset) {
    for (uint32_t pos = 0; pos < length && *taken < entry_count_;) {
        if (length - pos < 4 || zip::load_le32(data + pos) != zip::kCentralSignature) {
            ++pos;
            continue;
        }
        // A header whose recorded lengths run past the directory bytes is damaged.
        if (length - pos < zip::kCentralSize || header_total(data + pos) > length - pos)
            return Fault(ArchiveFault::PrematureEnd);
        const uint8_t* header = data + pos;
        // A subfield whose size runs past the extra field is not damage: every walk over
        // the subfields stops at the field's end (find_extra_subfield, the authenticity sum).
        uint32_t slot = (*taken)++;
        if (Fault fault = take_header(header, slot)) return fault;
        const CentralEntry& entry = entries_[slot];
        if (entry.local_offset() < *previous_offset) sorted_ = false;
        *previous_offset = entry.local_offset();
        pos += header_total(header);
    }
    return Fault();
}

// Copies the header into the reader's directory storage, without the subfields that
// only record times and owners unless whole headers are kept, and sets its entry, with
// the member's UTF-8 name behind the copy when it differs from the stored bytes (the
// copy's signature then says so).
Fault ZipReader::take_header(const uint8_t* header, uint32_t slot) {
    uint32_t head = static_cast<uint32_t>(zip::kCentralSize) + zip::load_le16(header + zip::kCentralNameLength);
    uint32_t extra_length = zip::load_le16(header + zip::kCentralExtraLength);
    uint32_t comment_length = zip::load_le16(header + zip::kCentralCommentLength);
    const uint8_t* extra = header + head;
    uint32_t kept = options_.keep_whole_headers ? extra_length : keep_subfields(extra, extra_length, nullptr);
    size_t total = head + kept + comment_length;
    // Room for the decoded name too, so that it follows the copy; the copy keeps the
    // subfield a Unicode path comes from, so the room is the same for both.
    size_t capacity = options_.convert_names ? decoded_name_capacity(CentralEntry(const_cast<uint8_t*>(header))) : 0;
    size_t room = options_.convert_names ? total + 4 + capacity : total;
    auto* copy = reinterpret_cast<uint8_t*>(directory_.allocate(room));
    if (!copy) return Fault(ArchiveFault::DirectoryMemory);
    std::memcpy(copy, header, head);
    if (kept == extra_length) std::memcpy(copy + head, extra, extra_length);
    else keep_subfields(extra, extra_length, copy + head);
    std::memcpy(copy + head + kept, extra + extra_length, comment_length);
    zip::store_le16(copy + zip::kCentralExtraLength, static_cast<uint16_t>(kept));

    CentralEntry& entry = entries_[slot];
    entry = CentralEntry(copy);
    if (!options_.convert_names) return Fault();
    uint8_t* behind = copy + total;
    size_t length = decode_member_name(entry, reinterpret_cast<char*>(behind + 4));
    // Most names decode to their stored bytes: the entry then uses those, and the store
    // keeps nothing more (a quarter of a megabyte over 16,000 members).
    if (length == entry.stored_name_length() && std::memcmp(behind + 4, entry.stored_name(), length) == 0) {
        directory_.give_back(room - total);
        return Fault();
    }
    zip::store_le32(behind, static_cast<uint32_t>(length));
    directory_.give_back(capacity - length);
    entry.mark_decoded_name();
    return Fault();
}
