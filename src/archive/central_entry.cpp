#include "archive/central_entry.h"

#include <initializer_list>

const uint8_t* find_extra_subfield(const CentralEntry& entry, uint16_t tag, uint16_t* size) {
    const uint8_t* p = entry.extra();
    uint32_t length = entry.extra_length();
    for (uint32_t at = 0; at + 4 <= length;) {
        uint16_t data_size = zip::load_le16(p + at + 2);
        if (zip::load_le16(p + at) == tag && at + 4 + data_size <= length) {
            if (size) *size = data_size;
            return p + at + 4;
        }
        at += 4u + data_size;
    }
    return nullptr;
}

// The Zip64 extra field holds only the fields whose 32-bit form is all ones, in header
// order; the value of one of them is found by counting those before it.
uint64_t CentralEntry::wide(size_t offset) const {
    uint32_t stored = u32(offset);
    if (stored != zip::kZip64Marker32) return stored;
    uint16_t size = 0;
    const uint8_t* data = find_extra_subfield(*this, zip::kZip64ExtraTag, &size);
    if (!data) return stored;
    uint32_t at = 0;
    for (size_t field : {zip::kCentralUncompressedSize, zip::kCentralCompressedSize, zip::kCentralLocalOffset}) {
        if (u32(field) != zip::kZip64Marker32) continue;
        if (at + 8 > size) return stored;
        if (field == offset) return zip::load_le64(data + at);
        at += 8;
    }
    return stored;
}

bool CentralEntry::is_directory() const {
    uint16_t n = name_length();
    if (n != 0 && (name()[n - 1] == '/' || name()[n - 1] == '\\')) return true;
    // MS-DOS attributes live in the low byte for the hosts that keep them (FAT, NTFS,
    // VFAT, OS/2, and Unix writers that add them); bit 4 marks a directory.
    return (external_attributes() & 0x10) != 0 && uncompressed_size() == 0;
}
