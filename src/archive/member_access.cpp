// Positioning on a member's data and reading from the archive.
#include "archive/archive_session.h"
#include "archive/spanned_set.h"
#include "engine/report.h"

void ArchiveSession::open_member(const CentralEntry& entry) {
    if (spanned_ && entry.disk_start() != current_disk_) switch_volume(*this, entry.disk_start());
    stream_->seek(static_cast<int32_t>(entry.local_offset()), fs::kSeekBegin);
    uint8_t local[zip::kLocalSize];
    read_archive_exact(local, sizeof local);
    bool descriptor = zip::load_le16(local + zip::kLocalFlags) & zip::kFlagDataDescriptor;
    if (zip::load_le32(local) != zip::kLocalSignature ||
        (!descriptor && zip::load_le32(local + zip::kLocalCrc) != entry.crc()))
        report_archive_fault(ArchiveFault::LocalHeaderCorrupt, "");
    stream_->seek(zip::load_le16(local + zip::kLocalNameLength), fs::kSeekCurrent);
    // The local extra field must be present in full; its content is not used.
    uint32_t extra = zip::load_le16(local + zip::kLocalExtraLength);
    uint8_t skip[1024];
    while (extra != 0) {
        uint32_t n = extra < sizeof skip ? extra : static_cast<uint32_t>(sizeof skip);
        read_archive_exact(skip, n);
        extra -= n;
    }
}

uint32_t ArchiveSession::read_archive(void* buffer, uint32_t count) {
    uint32_t got = 0;
    if (stream_->read(buffer, count, &got) != 0) report_archive_fault(ArchiveFault::ReadError, "");
    if (spanned_ && got < count) {
        // The data continues on the next volume; one continuation only.
        switch_volume(*this, static_cast<uint16_t>(current_disk_ + 1));
        uint32_t more = 0;
        if (stream_->read(static_cast<uint8_t*>(buffer) + got, count - got, &more) != 0)
            report_archive_fault(ArchiveFault::ReadError, "");
        got += more;
    }
    return got;
}

uint32_t ArchiveSession::read_archive_exact(void* buffer, uint32_t count) {
    uint32_t got = read_archive(buffer, count);
    if (got < count) report_archive_fault(ArchiveFault::PrematureEnd, "");
    return got;
}
