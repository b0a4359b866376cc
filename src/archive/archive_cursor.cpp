#include "archive/archive_cursor.h"

#include <cstring>
#include <new>

#include "archive/spanned_set.h"
#include "archive/zip_reader.h"

Fault ArchiveCursor::open_member(const CentralEntry& entry) {
    if (reader_.spanned() && entry.disk_start() != reader_.current_disk()) {
        if (Fault fault = switch_volume(reader_, entry.disk_start())) return fault;
        reset();
    }
    move_to(entry.local_offset() + reader_.offset_shift());
    member_end_ = 0;
    // The header of a member whose data fills a buffer comes alone: the data goes
    // straight to the caller.
    uint64_t header_guess = zip::kLocalSize + entry.stored_name_length() + entry.extra_length() + kHeaderSlack;
    if (entry.compressed_size() >= kBufferSize && header_guess < kBufferSize)
        refill_limit_ = static_cast<uint32_t>(header_guess);
    Fault fault = read_header(entry);
    refill_limit_ = kBufferSize;
    return fault;
}

Fault ArchiveCursor::read_header(const CentralEntry& entry) {
    uint8_t local[zip::kLocalSize];
    if (Fault fault = read_exact(local, sizeof local)) return fault;
    bool descriptor = zip::load_le16(local + zip::kLocalFlags) & zip::kFlagDataDescriptor;
    if (zip::load_le32(local) != zip::kLocalSignature ||
        (!descriptor && zip::load_le32(local + zip::kLocalCrc) != entry.crc()))
        return Fault(ArchiveFault::LocalHeaderCorrupt);
    uint32_t name_length = zip::load_le16(local + zip::kLocalNameLength);
    uint32_t extra = zip::load_le16(local + zip::kLocalExtraLength);
    // Header and data must stay clear of every other member and of the directory.
    const MemberBounds& bounds = reader_.bounds();
    ArchivePlace start = bounds.start_of(entry);
    uint64_t data_end = start.offset + zip::kLocalSize + name_length + extra + entry.compressed_size();
    if (!bounds.fits(start, data_end)) return Fault(ArchiveFault::LocalHeaderCorrupt);
    // The name is stepped over. In a spanned set it may run on into the next volume
    // (the fixed header took the last bytes of this one); it is then read through, so
    // that the data is taken from where the name ends on that volume.
    uint32_t pass = extra;
    if (reader_.spanned() && position_ + name_length > reader_.file_size()) pass += name_length;
    else position_ += name_length;
    // The local extra field must be present in full; its content is not used. Most
    // often it is in the buffer already, and this is a copy of a few bytes.
    uint8_t skip[1024];
    while (pass != 0) {
        uint32_t n = pass < sizeof skip ? pass : static_cast<uint32_t>(sizeof skip);
        if (Fault fault = read_exact(skip, n)) return fault;
        pass -= n;
    }
    member_end_ = position_ + entry.compressed_size();
    return Fault();
}

void ArchiveCursor::reset() {
    position_ = 0;
    buffer_fill_ = 0;
}

bool ArchiveCursor::buffer_current() const {
    return buffer_fill_ != 0 && buffer_volume_ == reader_.opened_count();
}

Fault ArchiveCursor::read_file(void* out, uint32_t count, uint32_t* got) {
    *got = 0;
    // Nothing is asked past the end of the volume: a read that ended there would be
    // followed by one more that finds nothing.
    uint64_t size = reader_.file_size();
    if (position_ >= size) return Fault();
    if (size - position_ < count) count = static_cast<uint32_t>(size - position_);
    FileStream* stream = reader_.stream();
    if (!stream || fs::fs_read_at(stream->handle(), position_, out, count, got) != 0) {
        WarningSink* warnings = own_warnings_ ? warnings_ : reader_.host();
        if (warnings) warnings->warning(WarningCode::ReadFailed, "");
        *got = 0;
        return Fault(ArchiveFault::ReadError);
    }
    return Fault();
}

Fault ArchiveCursor::read(void* buffer, uint32_t count, uint32_t* got) {
    auto* out = static_cast<uint8_t*>(buffer);
    *got = 0;
    // What the buffer holds from position_ on goes to out.
    auto take_buffered = [&] {
        if (!buffer_current() || position_ < buffer_start_ || position_ - buffer_start_ >= buffer_fill_) return;
        uint32_t at = static_cast<uint32_t>(position_ - buffer_start_);
        uint32_t n = buffer_fill_ - at < count - *got ? buffer_fill_ - at : count - *got;
        std::memcpy(out + *got, buffer_.get() + at, n);
        position_ += n;
        *got += n;
    };
    for (bool continued = false;; continued = true) {
        take_buffered();
        uint32_t want = count - *got;
        if (want == 0) return Fault();
        if (!buffer_ && !buffer_failed_ && want < kBufferSize) {
            buffer_.reset(new (std::nothrow) uint8_t[kBufferSize]);
            buffer_failed_ = !buffer_;
        }
        bool member_tail = position_ + want == member_end_ && want >= kDirectTail;
        if (want >= kBufferSize || member_tail || !buffer_) {
            uint32_t n = 0;
            if (Fault fault = read_file(out + *got, want, &n)) return fault;
            position_ += n;
            *got += n;
        } else {
            buffer_fill_ = 0;
            uint32_t n = 0;
            uint32_t size = want > refill_limit_ ? kBufferSize : refill_limit_;
            if (Fault fault = read_file(buffer_.get(), size, &n)) return fault;
            buffer_start_ = position_;
            buffer_fill_ = n;
            buffer_volume_ = reader_.opened_count();
            take_buffered();
        }
        if (*got == count) return Fault();
        // The volume ended first: a spanned member's data goes on at the start of the
        // next one, once.
        if (!reader_.spanned() || continued) return Fault();
        if (Fault fault = switch_volume(reader_, static_cast<uint16_t>(reader_.current_disk() + 1))) return fault;
        reset();
    }
}

Fault ArchiveCursor::read_exact(void* buffer, uint32_t count) {
    uint32_t got = 0;
    if (Fault fault = read(buffer, count, &got)) return fault;
    if (got < count) return Fault(ArchiveFault::PrematureEnd);
    return Fault();
}
