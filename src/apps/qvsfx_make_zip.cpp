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

// The fields that local and central headers share, in the same order: version needed
// to extract, flags, method, time and date, CRC-32, sizes, name length, extra length.
void put_shared_fields(std::string& h, const Member& m) {
    put16(h, m.version_needed);
    put16(h, m.flags);
    put16(h, m.method);
    put32(h, m.dos_stamp);  // time, then date
    put32(h, m.crc);
    put32(h, m.compressed);
    put32(h, m.uncompressed);
    put16(h, static_cast<uint16_t>(m.name.size()));
    put16(h, 0);
}

}  // namespace

std::string local_header(const Member& m) {
    std::string h;
    put32(h, zip::kLocalSignature);
    put_shared_fields(h, m);
    return h + m.name;
}

std::string central_header(const Member& m) {
    std::string h;
    put32(h, zip::kCentralSignature);
    put16(h, m.version_made_by);
    put_shared_fields(h, m);
    put16(h, 0);  // comment
    put16(h, 0);  // disk
    put16(h, 0);  // internal attributes
    put32(h, m.external_attributes);
    put32(h, m.local_offset);
    return h + m.name;
}

std::string end_record(uint32_t entries, uint32_t directory_size, uint32_t directory_offset,
                       const std::string& comment) {
    std::string e;
    put32(e, zip::kEndSignature);
    put16(e, 0);
    put16(e, 0);
    put16(e, static_cast<uint16_t>(entries));
    put16(e, static_cast<uint16_t>(entries));
    put32(e, directory_size);
    put32(e, directory_offset);
    put16(e, static_cast<uint16_t>(comment.size()));
    return e + comment;
}

std::string stored_name(const std::string& name, bool* utf8) {
    *utf8 = !ascii_only(reinterpret_cast<const uint8_t*>(name.data()), name.size());
    return name;
}

}  // namespace make
