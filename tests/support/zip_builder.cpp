/*
 * Writes an archive in memory from front to back: each local header with its data, the central
 * directory, an optional Zip64 end record with its locator, and the end record with the comment.
 * The offsets noted while the members are written are used again in the directory, which may
 * therefore list them in another order. Overrides are written as given, without a check that the
 * records still agree.
 */
#include "zip_builder.h"

#include <initializer_list>

namespace test {

uint32_t crc32_of(const std::string& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied only then, without a branch. The text "123456789" gives CBF43926.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void put32(std::string& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v));
    put16(out, static_cast<uint16_t>(v >> 16));
}

// The reference points into a vector, so the next add() may invalidate it; finish changing a
// member before adding another.
ZipMember& ZipBuilder::add(const std::string& name, const std::string& data) {
    members.push_back(ZipMember{});
    members.back().name = name;
    members.back().data = data;
    return members.back();
}

std::string ZipBuilder::build(const std::string& prefix, bool whole_file_offsets) const {
    std::string out = prefix;
    // Subtracted from every recorded position. Behind a 1200-byte prefix the first member is
    // recorded at 1200 with whole-file offsets, else at 0.
    uint32_t bias = whole_file_offsets ? 0 : static_cast<uint32_t>(prefix.size());
    std::vector<uint32_t> offsets;
    for (const auto& m : members) {
        uint32_t crc = m.crc_set ? m.crc : crc32_of(m.data);
        uint32_t size = m.uncompressed_size == UINT32_MAX ? static_cast<uint32_t>(m.data.size()) : m.uncompressed_size;
        offsets.push_back(static_cast<uint32_t>(out.size()) - bias);
        put32(out, 0x04034B50);
        put16(out, m.version_needed);
        put16(out, m.flags);
        put16(out, m.method);
        put32(out, m.dos_stamp);
        // Only the local header takes the override; the directory keeps crc, so the two can be
        // made to disagree.
        put32(out, m.local_crc_override ? m.local_crc_override : crc);
        put32(out, static_cast<uint32_t>(m.data.size()));
        put32(out, size);
        put16(out, static_cast<uint16_t>(m.name.size()));
        put16(out, static_cast<uint16_t>(m.local_extra.size()));
        out += m.name;
        out += m.local_extra;
        out += m.data;
        out += m.data_descriptor;
    }
    uint32_t directory_start = static_cast<uint32_t>(out.size()) - bias;
    // The order may leave out or repeat members, and the recorded counts follow its length. Its
    // indexes are not checked and must be below members.size().
    size_t headers = directory_order.empty() ? members.size() : directory_order.size();
    for (size_t n = 0; n < headers; ++n) {
        size_t i = directory_order.empty() ? n : directory_order[n];
        const auto& m = members[i];
        uint32_t crc = m.crc_set ? m.crc : crc32_of(m.data);
        uint32_t size = m.uncompressed_size == UINT32_MAX ? static_cast<uint32_t>(m.data.size()) : m.uncompressed_size;
        put32(out, 0x02014B50);
        put16(out, m.version_made_by);
        put16(out, m.version_needed);
        put16(out, m.flags);
        put16(out, m.method);
        put32(out, m.dos_stamp);
        put32(out, crc);
        std::string extra = m.central_extra;
        if (m.zip64_central) {
            std::string z;
            put16(z, 1);
            // Three values of 8 bytes, each written as a low half and a zero high half. The
            // uncompressed size comes first here, while the header's own fields start with the
            // compressed one.
            put16(z, 24);
            for (uint32_t v : {size, static_cast<uint32_t>(m.data.size()), offsets[i]}) {
                put32(z, v);
                put32(z, 0);
            }
            extra = z + extra;
        }
        put32(out, m.zip64_central ? 0xFFFFFFFFu : static_cast<uint32_t>(m.data.size()));
        put32(out, m.zip64_central ? 0xFFFFFFFFu : size);
        put16(out, static_cast<uint16_t>(m.name.size()));
        put16(out, static_cast<uint16_t>(extra.size()));
        put16(out, static_cast<uint16_t>(m.comment.size()));
        put16(out, 0);
        put16(out, m.internal_attributes);
        put32(out, m.external_attributes);
        put32(out, m.zip64_central ? 0xFFFFFFFFu : offsets[i]);
        out += m.name;
        out += extra;
        out += m.comment;
    }
    uint32_t directory_size = static_cast<uint32_t>(out.size()) - bias - directory_start;
    if (zip64_end) {
        uint32_t record_at = static_cast<uint32_t>(out.size()) - bias;
        put32(out, 0x06064B50);
        // The length leaves out the signature and this 8-byte field itself: 56 - 12 = 44.
        put32(out, 44);
        put32(out, 0);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        for (int k = 0; k < 2; ++k) {
            put32(out, static_cast<uint32_t>(headers));
            put32(out, 0);
        }
        put32(out, directory_size);
        put32(out, 0);
        put32(out, directory_start);
        put32(out, 0);
        put32(out, 0x07064B50);
        put32(out, 0);
        put32(out, record_at);
        put32(out, 0);
        put32(out, 1);
    }
    // Adjusted only after the Zip64 record is written, so that one keeps the true values. The
    // result wraps to 16 bits: no headers and an adjustment of -1 give 0xFFFF.
    uint16_t count = static_cast<uint16_t>(static_cast<int32_t>(headers) + entry_count_adjust);
    directory_size += static_cast<uint32_t>(directory_size_adjust);
    put32(out, 0x06054B50);
    put16(out, end_disk);
    put16(out, directory_disk);
    put16(out, traditional_all_ones ? 0xFFFF : count);
    put16(out, traditional_all_ones ? 0xFFFF : count);
    put32(out, traditional_all_ones ? 0xFFFFFFFFu : directory_size);
    put32(out, traditional_all_ones ? 0xFFFFFFFFu : directory_start);
    put16(out, comment_length_override != 0xFFFF ? comment_length_override
                                                 : static_cast<uint16_t>(archive_comment.size()));
    out += archive_comment;
    return out;
}

}  // namespace test
