// Positioning on a member's data and reading from the archive.
#include "archive/spanned_set.h"
#include "archive/zip_reader.h"

Fault ZipReader::open_member(const CentralEntry& entry) {
    if (spanned_ && entry.disk_start() != current_disk_)
        if (Fault fault = switch_volume(*this, entry.disk_start())) return fault;
    seek_to(entry.local_offset() + shift_);
    uint8_t local[zip::kLocalSize];
    if (Fault fault = read_archive_exact(local, sizeof local)) return fault;
    bool descriptor = zip::load_le16(local + zip::kLocalFlags) & zip::kFlagDataDescriptor;
    if (zip::load_le32(local) != zip::kLocalSignature ||
        (!descriptor && zip::load_le32(local + zip::kLocalCrc) != entry.crc()))
        return Fault(ArchiveFault::LocalHeaderCorrupt);
    uint32_t name_length = zip::load_le16(local + zip::kLocalNameLength);
    uint32_t extra = zip::load_le16(local + zip::kLocalExtraLength);
    // Header and data must stay clear of every other member and of the directory.
    ArchivePlace start = bounds_.start_of(entry);
    uint64_t data_end = start.offset + zip::kLocalSize + name_length + extra + entry.compressed_size();
    if (!bounds_.fits(start, data_end)) return Fault(ArchiveFault::LocalHeaderCorrupt);
    stream_->seek(static_cast<int32_t>(name_length), fs::kSeekCurrent);
    // The local extra field must be present in full; its content is not used.
    uint8_t skip[1024];
    while (extra != 0) {
        uint32_t n = extra < sizeof skip ? extra : static_cast<uint32_t>(sizeof skip);
        if (Fault fault = read_archive_exact(skip, n)) return fault;
        extra -= n;
    }
    return Fault();
}

Fault ZipReader::read_archive(void* buffer, uint32_t count, uint32_t* got) {
    *got = 0;
    if (stream_->read(buffer, count, got) != 0) return Fault(ArchiveFault::ReadError);
    if (spanned_ && *got < count) {
        // The data continues on the next volume; one continuation only.
        if (Fault fault = switch_volume(*this, static_cast<uint16_t>(current_disk_ + 1))) return fault;
        uint32_t more = 0;
        if (stream_->read(static_cast<uint8_t*>(buffer) + *got, count - *got, &more) != 0)
            return Fault(ArchiveFault::ReadError);
        *got += more;
    }
    return Fault();
}

Fault ZipReader::read_archive_exact(void* buffer, uint32_t count) {
    uint32_t got = 0;
    if (Fault fault = read_archive(buffer, count, &got)) return fault;
    if (got < count) return Fault(ArchiveFault::PrematureEnd);
    return Fault();
}
