// The configuration record: defaults, validation, item texts and the flags word.
#include "sfxconfig/sfx_config.h"

#include <cstring>

#include "common/byte_order.h"

using namespace sfxblock;

SfxConfig::SfxConfig() : signature(block_signature()) { set_config_defaults(); }

// Also resets signature, version and capacity, which the block scan and the length check compare
// against.
void SfxConfig::set_config_defaults() {
    signature = block_signature();
    version = kBlockVersion;
    capacity = kBodySize;
    store_le16(body + kFormatOffset, kFormatNumber);
    store_le16(body + kFlagsOffset, 0);
    for (const ItemLayout& item : kItems) {
        uint8_t* p = body + item.offset;
        // The size leaves out its own 4 bytes and the padding byte: an area of 261 gives 263, and
        // the item at offset 4 ends where the next starts, at 4 + 4 + 263 + 1 = 272.
        store_le32(p + kItemSizeField, item_size(item));
        store_le16(p + kItemIdField, item.id);
        for (uint32_t i = 0; i < item.area; ++i) p[kItemTextField + i] = 0;
    }
    store_le32(body + kEndOfItemsOffset, 0);
}

bool SfxConfig::config_is_valid() const {
    if (load_le16(body + kFormatOffset) != kFormatNumber) return false;
    for (const ItemLayout& item : kItems) {
        const uint8_t* p = body + item.offset;
        // Sizes must match exactly, because the other methods reach the items at the fixed offsets
        // of kItems and never walk by the stored sizes.
        if (load_le32(p + kItemSizeField) != item_size(item)) return false;
        if (load_le16(p + kItemIdField) != item.id) return false;
    }
    return load_le32(body + kEndOfItemsOffset) == 0;
}

char* SfxConfig::item_text(uint16_t id) {
    return const_cast<char*>(static_cast<const SfxConfig*>(this)->item_text(id));
}

// The id must be one of those in kItems.
const char* SfxConfig::item_text(uint16_t id) const {
    const ItemLayout* item = find_item(id);
    const char* text = reinterpret_cast<const char*>(body + item->offset + kItemTextField);
    return *text ? text : nullptr;
}

bool SfxConfig::set_item_text(uint16_t id, const char* text) {
    const ItemLayout* item = find_item(id);
    size_t length = std::strlen(text);
    // With an area of 261, a plain item takes up to 260 bytes and a split one up to 259.
    if (length > item_text_limit(*item)) return false;
    uint8_t* area = body + item->offset + kItemTextField;
    // Clearing the whole area removes the rest of a longer earlier text and supplies the
    // terminators.
    std::memset(area, 0, item->area);
    std::memcpy(area, text, length);
    return true;
}

void SfxConfig::terminate_items() {
    for (const ItemLayout& item : kItems) {
        uint8_t* text = body + item.offset + kItemTextField;
        // For an area of 261 this clears byte 260, and in a split item byte 259 too.
        for (uint32_t i = item_text_limit(item); i < item.area; ++i) text[i] = 0;
    }
}

uint16_t SfxConfig::flags() const { return load_le16(body + kFlagsOffset); }

void SfxConfig::set_flags(uint16_t flags) { store_le16(body + kFlagsOffset, flags); }

void SfxConfig::adjust_flags_at_load() {
    // The run-after option always starts unchecked; the groups and extensions options
    // only start checked when there is something for them to do.
    uint16_t f = flags() & ~SFX_RUN_AFTER;
    // An empty text reads as null here: flags 0x0141 without groups end as 0x0001.
    if (!program_groups()) f &= ~SFX_CREATE_GROUPS;
    if (!extension_list()) f &= ~SFX_REGISTER_EXTENSIONS;
    set_flags(static_cast<uint16_t>(f));
}

// "A|B" becomes "A", "B" and an empty field. The loop stops at the first NUL, so a second call on
// the same text sees only the first field.
void split_bar_list(char* text) {
    for (; *text; ++text)
        if (*text == '|') *text = '\0';
}
