// A wrapped archive's central header with its local-header offset moved. Only the
// offset changes; where it lives follows the Zip64 rules: the 32-bit field while the
// value fits, else all ones there and the value in the Zip64 extra field (tag 0x0001),
// whose data holds only the values whose 32-bit (or, for the disk, 16-bit) form is all
// ones, in the order uncompressed size, compressed size, local offset, disk.
#include <initializer_list>

#include "apps/qvsfx_make.h"
#include "archive/zip_records.h"

namespace make {

namespace {

// The version that Zip64 values need.
constexpr uint16_t kZip64Version = 45;

uint32_t header_total(const CentralEntry& e) {
    return static_cast<uint32_t>(zip::kCentralSize) + e.stored_name_length() + e.extra_length() + e.comment_length();
}

// Eight bytes of a 64-bit value, little-endian.
std::string le64(uint64_t value) {
    uint8_t b[8];
    zip::store_le64(b, value);
    return std::string(reinterpret_cast<char*>(b), sizeof b);
}

}  // namespace

const char* offset_move_text(OffsetMove result) {
    switch (result) {
    case OffsetMove::Moved: return "moved";
    case OffsetMove::Zip64FieldShort: return "its Zip64 extra field lacks a value that its header marks as stored there";
    case OffsetMove::ExtraFieldFull: return "its extra field has no room for a Zip64 offset";
    }
    return "?";
}

OffsetMove moved_central_header(const CentralEntry& entry, uint64_t offset, std::string* header) {
    const uint8_t* h = entry.header();
    header->assign(reinterpret_cast<const char*>(h), header_total(entry));
    auto* out = reinterpret_cast<uint8_t*>(header->data());

    // Where the offset stands in the Zip64 data: behind the sizes that are stored there.
    uint32_t offset_at = 0;
    for (size_t field : {zip::kCentralUncompressedSize, zip::kCentralCompressedSize})
        if (entry.stored_u32(field) == zip::kZip64Marker32) offset_at += 8;
    uint16_t zip64_size = 0;
    const uint8_t* zip64 = find_extra_subfield(entry, zip::kZip64ExtraTag, &zip64_size);
    if (offset_at != 0 && (!zip64 || zip64_size < offset_at)) return OffsetMove::Zip64FieldShort;
    size_t zip64_data = zip64 ? static_cast<size_t>(zip64 - h) : 0;  // in the header

    if (entry.stored_u32(zip::kCentralLocalOffset) == zip::kZip64Marker32) {
        // The offset is kept in the Zip64 field, even where it would now fit 32 bits.
        if (!zip64 || zip64_size < offset_at + 8u) return OffsetMove::Zip64FieldShort;
        zip::store_le64(out + zip64_data + offset_at, offset);
        return OffsetMove::Moved;
    }
    if (offset < kZip64Threshold) {
        zip::store_le32(out + zip::kCentralLocalOffset, static_cast<uint32_t>(offset));
        return OffsetMove::Moved;
    }

    // The offset moves into the Zip64 field: the field grows by its eight bytes (in front
    // of a disk number it may hold), or a field of its own is put in front of the other
    // subfields, where every reader's walk finds it.
    uint32_t growth = zip64 ? 8u : 12u;
    if (entry.extra_length() + growth > 0xFFFFu) return OffsetMove::ExtraFieldFull;
    if (zip64) {
        header->insert(zip64_data + offset_at, le64(offset));
        out = reinterpret_cast<uint8_t*>(header->data());
        zip::store_le16(out + zip64_data - 2, static_cast<uint16_t>(zip64_size + 8));
    } else {
        uint8_t field[4];
        zip::store_le16(field, zip::kZip64ExtraTag);
        zip::store_le16(field + 2, 8);
        header->insert(zip::kCentralSize + entry.stored_name_length(),
                       std::string(reinterpret_cast<char*>(field), sizeof field) + le64(offset));
        out = reinterpret_cast<uint8_t*>(header->data());
    }
    zip::store_le16(out + zip::kCentralExtraLength, static_cast<uint16_t>(entry.extra_length() + growth));
    zip::store_le32(out + zip::kCentralLocalOffset, zip::kZip64Marker32);
    // A reader that goes by the version learns that the header needs Zip64; a higher
    // version stays (the versions are cumulative), as does the byte beside it.
    uint16_t needed = entry.version_needed();
    if ((needed & 0xFF) < kZip64Version)
        zip::store_le16(out + zip::kCentralVersionNeeded, static_cast<uint16_t>((needed & 0xFF00) | kZip64Version));
    return OffsetMove::Moved;
}

}  // namespace make
