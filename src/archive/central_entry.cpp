#include "archive/central_entry.h"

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
