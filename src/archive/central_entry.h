#pragma once
// One central file header as the reader keeps it: the header, its name, extra field and
// comment as stored (the reader checked that all of it lay inside the directory bytes
// before copying it; unless it keeps whole headers, the extra field lacks the subfields
// that only record times and owners, and its length says so), and beside it the member's name as the programs use
// it: UTF-8, not NUL-terminated, owned by the reader that read the directory. One
// pointer and nothing else, as a directory of many members keeps one entry each: a
// decoded name that differs from the stored bytes follows the reader's copy of the
// header (its 32-bit length, then the name), and that copy says so with
// kDecodedNameMark in place of the header's signature, which the reader checked.
#include <cstdint>

#include "archive/zip_records.h"

class CentralEntry {
public:
    CentralEntry() = default;
    // Stands for the signature in a reader's copy of a header that a decoded name follows.
    static constexpr uint32_t kDecodedNameMark = 0x6E014B50;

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
    const char* stored_name() const { return reinterpret_cast<const char*>(header() + zip::kCentralSize); }
    // The member's UTF-8 name (the stored bytes unless the reader sets another);
    // matching, sorting, messages, events and output paths use it.
    const char* name() const {
        return decoded() ? reinterpret_cast<const char*>(behind_header() + 4) : stored_name();
    }
    uint32_t name_length() const { return decoded() ? zip::load_le32(behind_header()) : stored_name_length(); }
    // Marks the copy of the header: the decoded name's length and bytes follow it.
    void mark_decoded_name() { zip::store_le32(header_, kDecodedNameMark); }
    const uint8_t* extra() const { return header() + zip::kCentralSize + stored_name_length(); }
    const uint8_t* comment() const { return extra() + extra_length(); }

    bool encrypted() const { return flags() & zip::kFlagEncrypted; }

private:
    uint16_t u16(size_t offset) const { return zip::load_le16(header() + offset); }
    uint32_t u32(size_t offset) const { return zip::load_le32(header() + offset); }
    uint64_t wide(size_t offset) const;
    bool decoded() const { return u32(0) == kDecodedNameMark; }
    const uint8_t* behind_header() const { return comment() + comment_length(); }

    uint8_t* header_ = nullptr;
};

// Finds the extra-field subfield with tag; returns its data and size, or null. The walk
// never passes the end of the extra field.
const uint8_t* find_extra_subfield(const CentralEntry& entry, uint16_t tag, uint16_t* size);
