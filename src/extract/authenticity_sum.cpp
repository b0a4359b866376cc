// The accumulator's sum over the marked entries.
#include "archive/central_entry.h"
#include "extract/authenticity.h"

void av_clear(AvAccumulator& acc) { acc = AvAccumulator{}; }

void av_add(AvAccumulator& acc, const CentralEntry& entry) {
    uint16_t marks = entry.internal_attributes();
    if (!(marks & kAvMarkBits) || entry.version_made_by() >= 256) return;
    acc.total += entry.crc();
    acc.total += (marks & kAvMarkAttributes) ? entry.external_attributes() : entry.dos_stamp();
    acc.marked = true;
    uint32_t length = entry.extra_length();
    const uint8_t* p = entry.extra();
    for (uint32_t at = 0; at + 4 <= length;) {
        uint32_t size = zip::load_le16(p + at + 2);
        // The walk ends with the extra field: a subfield running past it is no record.
        if (at + 4 + size > length) break;
        if (zip::load_le16(p + at) == kAvRecordTag) {
            acc.record_count += 1;
            acc.record = p + at;
        }
        at += size + 4;
    }
}

void av_crc_failed(AvAccumulator& acc, const CentralEntry& entry, uint32_t computed_crc) {
    if (entry.internal_attributes() & kAvMarkBits) acc.total += computed_crc - entry.crc();
}
