#pragma once
// One central file header as held in a directory block: the header, its name, extra
// field and comment exactly as stored (the reader checked that all of it lies inside the
// block before making the entry), and beside it the member's name as the programs use
// it: UTF-8, not NUL-terminated, owned by the reader that read the directory.
#include <cstdint>

#include "archive/zip_records.h"

class CentralEntry {
public:
    CentralEntry() = default;
    explicit CentralEntry(uint8_t* header) : header_(header) {}

    uint8_t* header() const { return header_; }

    uint16_t version_made_by() const { return u16(zip::kCentralVersionMadeBy); }
    uint16_t version_needed() const { return u16(zip::kCentralVersionNeeded); }
    uint16_t flags() const { return u16(zip::kCentralFlags); }
    uint16_t method() const { return u16(zip::kCentralMethod); }
    uint16_t dos_time() const { return u16(zip::kCentralTime); }
    uint16_t dos_date() const { return u16(zip::kCentralDate); }
    // Date in the high 16 bits, time in the low 16 bits.
    uint32_t dos_stamp() const { return static_cast<uint32_t>(dos_date()) << 16 | dos_time(); }
    uint32_t crc() const { return u32(zip::kCentralCrc); }
    // Sizes and the local offset in full: a field stored as all ones takes its 64-bit
    // value from the Zip64 extra field (as stored when that field lacks it).
    uint64_t compressed_size() const { return wide(zip::kCentralCompressedSize); }
    uint64_t uncompressed_size() const { return wide(zip::kCentralUncompressedSize); }
    // The stored name's length in the header.
    uint16_t stored_name_length() const { return u16(zip::kCentralNameLength); }
    uint16_t extra_length() const { return u16(zip::kCentralExtraLength); }
    uint16_t comment_length() const { return u16(zip::kCentralCommentLength); }
    uint16_t disk_start() const { return u16(zip::kCentralDiskStart); }
    uint16_t internal_attributes() const { return u16(zip::kCentralInternalAttributes); }
    uint32_t external_attributes() const { return u32(zip::kCentralExternalAttributes); }
    uint64_t local_offset() const { return wide(zip::kCentralLocalOffset); }
    // The 32-bit fields exactly as stored.
    uint32_t stored_u32(size_t offset) const { return u32(offset); }
    // A directory member: a name ending in "/", or the MS-DOS directory attribute.
    bool is_directory() const;

    // The name's bytes as stored, in whatever encoding the writer used.
    const char* stored_name() const { return reinterpret_cast<const char*>(header_ + zip::kCentralSize); }
    // The member's UTF-8 name (the stored bytes until the reader sets it); matching,
    // sorting, messages, events and output paths use it.
    const char* name() const { return name_ ? name_ : stored_name(); }
    uint32_t name_length() const { return name_ ? name_length_ : stored_name_length(); }
    void set_name(const char* name, uint32_t length) {
        name_ = name;
        name_length_ = length;
    }
    const uint8_t* extra() const { return header_ + zip::kCentralSize + stored_name_length(); }
    const uint8_t* comment() const { return extra() + extra_length(); }

    bool encrypted() const { return flags() & zip::kFlagEncrypted; }

private:
    uint16_t u16(size_t offset) const { return zip::load_le16(header_ + offset); }
    uint32_t u32(size_t offset) const { return zip::load_le32(header_ + offset); }
    uint64_t wide(size_t offset) const;

    uint8_t* header_ = nullptr;
    const char* name_ = nullptr;
    uint32_t name_length_ = 0;
};

// Finds the extra-field subfield with tag; returns its data and size, or null. The walk
// never passes the end of the extra field.
const uint8_t* find_extra_subfield(const CentralEntry& entry, uint16_t tag, uint16_t* size);
