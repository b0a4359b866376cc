// The ZIP records qvsfx-make writes, and the stored form of member names.
#include "apps/qvsfx_make.h"
#include "archive/zip_records.h"
#include "common/name_text.h"

namespace make {

namespace {

void put16(std::string& out, uint16_t v) {
    uint8_t b[2];
    zip::store_le16(b, v);
    out.append(reinterpret_cast<char*>(b), 2);
}

void put32(std::string& out, uint32_t v) {
    uint8_t b[4];
    zip::store_le32(b, v);
    out.append(reinterpret_cast<char*>(b), 4);
}

void put64(std::string& out, uint64_t v) {
    uint8_t b[8];
    zip::store_le64(b, v);
    out.append(reinterpret_cast<char*>(b), 8);
}

uint32_t field32(uint64_t v) { return v >= kZip64Threshold ? zip::kZip64Marker32 : static_cast<uint32_t>(v); }

// The Zip64 extra field of a central header: the values that do not fit, in the order
// uncompressed size, compressed size, local offset; empty when all fit.
std::string central_zip64_extra(const Member& m) {
    std::string data;
    if (m.uncompressed >= kZip64Threshold) put64(data, m.uncompressed);
    if (m.compressed >= kZip64Threshold) put64(data, m.compressed);
    if (m.local_offset >= kZip64Threshold) put64(data, m.local_offset);
    if (data.empty()) return data;
    std::string extra;
    put16(extra, zip::kZip64ExtraTag);
    put16(extra, static_cast<uint16_t>(data.size()));
    return extra + data;
}

std::string local_zip64_extra(const Member& m) {
    std::string extra;
    if (!m.zip64_local) return extra;
    put16(extra, zip::kZip64ExtraTag);
    put16(extra, 16);
    put64(extra, m.uncompressed);
    put64(extra, m.compressed);
    return extra;
}

// The fields that local and central headers share, in the same order: version needed
// to extract, flags, method, time and date, CRC-32, sizes, name length, extra length.
// A header with Zip64 values needs version 4.5.
void put_shared_fields(std::string& h, const Member& m, bool local, size_t extra_length) {
    put16(h, extra_length != 0 || m.zip64_local ? 45 : m.version_needed);
    put16(h, m.flags);
    put16(h, m.method);
    put32(h, m.dos_stamp);  // time, then date
    put32(h, m.crc);
    put32(h, local && m.zip64_local ? zip::kZip64Marker32 : field32(m.compressed));
    put32(h, local && m.zip64_local ? zip::kZip64Marker32 : field32(m.uncompressed));
    put16(h, static_cast<uint16_t>(m.name.size()));
    put16(h, static_cast<uint16_t>(extra_length));
}

}  // namespace

std::string local_header(const Member& m) {
    std::string h;
    std::string extra = local_zip64_extra(m);
    put32(h, zip::kLocalSignature);
    put_shared_fields(h, m, true, extra.size());
    return h + m.name + extra;
}

std::string central_header(const Member& m) {
    std::string h;
    std::string extra = central_zip64_extra(m);
    put32(h, zip::kCentralSignature);
    put16(h, static_cast<uint16_t>((m.version_made_by & 0xFF00) | (extra.empty() && !m.zip64_local ? m.version_made_by & 0xFF : 45)));
    put_shared_fields(h, m, false, extra.size());
    put16(h, 0);  // comment
    put16(h, 0);  // disk
    put16(h, 0);  // internal attributes
    put32(h, m.external_attributes);
    put32(h, field32(m.local_offset));
    return h + m.name + extra;
}

std::string end_record(uint64_t entries, uint64_t directory_size, uint64_t directory_offset,
                       const std::string& comment, bool zip64) {
    std::string e;
    zip64 = zip64 || entries >= kZip64CountThreshold || directory_size >= kZip64Threshold ||
            directory_offset >= kZip64Threshold;
    if (zip64) {
        // Written right behind the directory, so it starts where the directory ends.
        put32(e, zip::kZip64EndSignature);
        put64(e, zip::kZip64EndSize - 12);  // what follows this field
        put16(e, 45);                        // made by
        put16(e, 45);                        // needed
        put32(e, 0);                         // this disk
        put32(e, 0);                         // the directory's disk
        put64(e, entries);
        put64(e, entries);
        put64(e, directory_size);
        put64(e, directory_offset);
        put32(e, zip::kZip64LocatorSignature);
        put32(e, 0);
        put64(e, directory_offset + directory_size);
        put32(e, 1);  // disks in all
    }
    put32(e, zip::kEndSignature);
    put16(e, 0);
    put16(e, 0);
    uint16_t count = entries >= kZip64CountThreshold ? zip::kZip64Marker16 : static_cast<uint16_t>(entries);
    put16(e, count);
    put16(e, count);
    put32(e, field32(directory_size));
    put32(e, field32(directory_offset));
    put16(e, static_cast<uint16_t>(comment.size()));
    return e + comment;
}

std::string stored_name(const std::string& name, bool* utf8) {
    *utf8 = !ascii_only(reinterpret_cast<const uint8_t*>(name.data()), name.size());
    return name;
}

}  // namespace make
