#pragma once
// Builds ZIP archives byte by byte, so that a test can make exactly the record it
// needs, malformed ones included. Members are stored (method 0) unless told otherwise.
#include <cstdint>
#include <string>
#include <vector>

namespace test {

uint32_t crc32_of(const std::string& data);

struct ZipMember {
    std::string name;
    std::string data;           // the bytes stored in the archive (already compressed if method != 0)
    uint32_t uncompressed_size = UINT32_MAX;  // UINT32_MAX: data.size()
    uint32_t crc = 0;           // computed from data when crc_set is false
    bool crc_set = false;
    uint16_t method = 0;
    uint16_t flags = 0;
    uint16_t version_needed = 20;
    uint16_t version_made_by = 20;
    uint32_t dos_stamp = 0x5A8C6000;  // 2025-04-12 12:00:00
    uint16_t internal_attributes = 0;
    uint32_t external_attributes = 0x20;
    std::string central_extra;
    std::string local_extra;
    std::string comment;
    uint32_t local_crc_override = 0;  // non-zero: written into the local header instead
    // The central header's sizes and offset stored as all ones, their values in a Zip64
    // extra field (tag 1) in front of central_extra.
    bool zip64_central = false;
    std::string data_descriptor;  // written right after the data, not counted in it
};

class ZipBuilder {
public:
    ZipMember& add(const std::string& name, const std::string& data);
    // The archive with prefix in front of it; offsets count from the start of the
    // whole file when whole_file_offsets is set, else from the archive's own start.
    std::string build(const std::string& prefix = {}, bool whole_file_offsets = true) const;

    std::vector<ZipMember> members;
    std::string archive_comment;
    uint16_t comment_length_override = 0xFFFF;  // not 0xFFFF: written instead of the real length
    int32_t entry_count_adjust = 0;             // added to the recorded entry counts
    // Directory order as indexes into members (empty: the members' order).
    std::vector<size_t> directory_order;
    uint16_t end_disk = 0;
    uint16_t directory_disk = 0;
    // A Zip64 end record and locator in front of the end record, with the true count,
    // size and offset; entry_count_adjust then changes only the traditional record.
    bool zip64_end = false;
    // The traditional record's count, size and offset all ones, as Zip64 writers leave
    // them when the values do not fit.
    bool traditional_all_ones = false;
    int32_t directory_size_adjust = 0;  // added to the recorded directory size
};

// Little-endian appenders for building records by hand.
void put16(std::string& out, uint16_t v);
void put32(std::string& out, uint32_t v);

}  // namespace test
