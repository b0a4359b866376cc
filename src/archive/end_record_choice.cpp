// Choosing the end record: the last candidate, scanning back from the end of the file,
// whose directory is really where it says (a central signature at its start), read
// through its Zip64 record when a locator stands before it. A candidate that fails is
// a signature inside a comment or inside a program image, not this archive's record.
#include "archive/end_record_scan.h"
#include "archive/zip_reader.h"
#include "platform/volumes.h"

#include <initializer_list>

namespace {

DirectoryPlace traditional_place(const uint8_t* record, uint64_t offset) {
    DirectoryPlace place;
    place.offset = zip::load_le32(record + zip::kEndDirectoryOffset);
    place.size = zip::load_le32(record + zip::kEndDirectorySize);
    place.count = zip::load_le16(record + zip::kEndEntriesTotal);
    place.record_at = offset;
    place.disk = zip::load_le16(record + zip::kEndDisk);
    place.directory_disk = zip::load_le16(record + zip::kEndDirectoryDisk);
    return place;
}

void take_zip64_record(const uint8_t* z64, uint64_t at, DirectoryPlace* place) {
    place->offset = zip::load_le64(z64 + zip::kZip64EndDirectoryOffset);
    place->size = zip::load_le64(z64 + zip::kZip64EndDirectorySize);
    place->count = zip::load_le64(z64 + zip::kZip64EndEntriesTotal);
    place->record_at = at;
    place->disk = zip::load_le32(z64 + zip::kZip64EndDisk);
    place->directory_disk = zip::load_le32(z64 + zip::kZip64EndDirectoryDisk);
    place->zip64 = true;
}

}  // namespace

Fault ZipReader::read_at(uint64_t position, void* buffer, uint32_t count, uint32_t* got) {
    *got = 0;
    if (position >= file_size_) return Fault();
    seek_to(position);
    return read_archive(buffer, count, got);
}

// Fills *place from the candidate at offset and tells whether it is this archive's
// record; *usable false sends the scan on below it. Only a failed read is a fault.
Fault ZipReader::judge_candidate(uint64_t offset, const uint8_t* record, DirectoryPlace* place, bool* usable) {
    *place = traditional_place(record, offset);
    *usable = false;
    uint32_t got = 0;
    if (offset >= zip::kZip64LocatorSize + zip::kZip64EndSize) {
        uint8_t locator[zip::kZip64LocatorSize];
        uint64_t locator_at = offset - zip::kZip64LocatorSize;
        if (Fault fault = read_at(locator_at, locator, sizeof locator, &got)) return fault;
        if (got == sizeof locator && zip::load_le32(locator) == zip::kZip64LocatorSignature) {
            // The recorded place of the Zip64 record, else right before the locator (an
            // archive whose offsets ignore data in front of it).
            uint64_t recorded = zip::load_le64(locator + zip::kZip64LocatorEndOffset);
            for (uint64_t at : {recorded, locator_at - zip::kZip64EndSize}) {
                if (at > locator_at - zip::kZip64EndSize) continue;
                uint8_t z64[zip::kZip64EndSize];
                if (Fault fault = read_at(at, z64, sizeof z64, &got)) return fault;
                if (got == sizeof z64 && zip::load_le32(z64) == zip::kZip64EndSignature) {
                    take_zip64_record(z64, at, place);
                    break;
                }
            }
        }
    }
    // An empty archive stands right behind its empty directory. The self-extractor's
    // program image carries an empty record of its own as a template for new archives;
    // taking it would turn a self-extractor whose own record is damaged or cut off into
    // an empty archive, a failure shown as success.
    if (place->count == 0) {
        *usable = place->disk == 0 && place->offset + place->size == place->record_at;
        shift_ = 0;
        return Fault();
    }
    // A spanned set's directory may lie on another volume; its record is taken as found.
    // Elsewhere a record that names another disk is checked like any other: on a hard
    // disk a set is not followed, and the bytes after an end signature in a program's
    // machine code name any disk at all.
    if (spanned_ || (place->disk != 0 && drive_type_of(drive_path()) == fs::kDriveRemovable)) {
        *usable = true;
        shift_ = 0;
        return Fault();
    }
    uint64_t recorded_end = place->offset + place->size;
    uint64_t shifts[2] = {0, place->record_at > recorded_end ? place->record_at - recorded_end : 0};
    int tries = options_.accept_shifted_start && shifts[1] != 0 ? 2 : 1;
    for (int i = 0; i < tries; ++i) {
        uint64_t start = place->offset + shifts[i];
        if (start >= place->record_at) continue;
        uint8_t signature[4];
        if (Fault fault = read_at(start, signature, sizeof signature, &got)) return fault;
        if (got == sizeof signature && zip::load_le32(signature) == zip::kCentralSignature) {
            shift_ = shifts[i];
            *usable = true;
            return Fault();
        }
    }
    return Fault();
}

Fault ZipReader::choose_end_record(uint64_t* offset, uint8_t record[zip::kEndSize]) {
    // A read that fails here ends the scan with the read's fault.
    Fault read_fault;
    auto scan_read = [this, &read_fault](uint64_t at, uint8_t* buffer, uint32_t count) {
        uint32_t got = 0;
        if (!read_fault) read_fault = read_at(at, buffer, count, &got);
        return read_fault ? 0u : got;
    };
    for (uint64_t limit = file_size_;;) {
        bool found = scan_for_end_record(limit, scan_read, offset, record);
        if (read_fault) return read_fault;
        if (!found) return Fault(ArchiveFault::NoEndRecord);
        bool usable = false;
        if (Fault fault = judge_candidate(*offset, record, &place_, &usable)) return fault;
        if (usable) return Fault();
        limit = *offset + zip::kEndSize - 1;  // go on below it
    }
}
