#include "extract/crc32.h"

namespace {

struct Crc32Table {
    uint32_t entry[256];
    Crc32Table() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            entry[i] = c;
        }
    }
};

const Crc32Table& table() {
    static const Crc32Table t;
    return t;
}

}  // namespace

uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t length) {
    const uint32_t* t = table().entry;
    for (size_t i = 0; i < length; ++i) crc = t[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return crc;
}
