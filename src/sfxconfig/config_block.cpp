/*
 * Rebuilds the signature at run time, looks up item layouts and scrambles bytes in place.
 */
#include "sfxconfig/config_block.h"

namespace sfxblock {

uint32_t block_signature() {
    volatile uint32_t mask = kSignatureMask;
    return kSignatureMasked ^ mask;
}

const ItemLayout* find_item(uint16_t id) {
    for (const ItemLayout& item : kItems)
        if (item.id == id) return &item;
    return nullptr;
}

void unscramble(uint8_t* bytes, uint32_t count, uint8_t key_start) {
    uint8_t key = key_start;
    for (uint32_t i = 0; i < count; ++i) {
        // The key wraps from 255 to 0, as the low byte of a file offset does.
        ++key;
        bytes[i] ^= key;
    }
}

}  // namespace sfxblock
