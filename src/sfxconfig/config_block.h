#pragma once
// The configuration block that a self-extractor carries behind its program image: the
// header, the layout of the body, the scrambling and the signature. The reader and the
// builder that writes blocks share everything here, so the two cannot drift apart.
//
// File layout: program image, zero filler up to a multiple of 12, the 12-byte header,
// the scrambled body, then the ZIP archive.
#include <cstddef>
#include <cstdint>

namespace sfxblock {

// Header, at a file offset that is a multiple of 12. Signature and version are plain;
// the body length is scrambled like the body.
constexpr uint32_t kHeaderSize = 12;
constexpr uint32_t kHeaderSignature = 0;
constexpr uint32_t kHeaderVersion = 4;
constexpr uint32_t kHeaderBodyLength = 8;
// Format version 20 in both halves; a reader accepts a high half up to its own.
constexpr uint32_t kBlockVersion = 0x00140014;

// The header is looked for in 12-byte steps over the first 300,000 bytes of the file,
// so a block written behind a larger program image is never found.
constexpr uint32_t kScanSteps = 25000;
constexpr uint32_t kScanLimit = kScanSteps * kHeaderSize;

// The signature: the bytes "Q", "V", 9, 10. Its four bytes must not appear at a 12-byte
// aligned offset of any program that carries a block, or the scan would take them for
// the header. So the program never holds the value as a constant: it holds it XORed
// with kSignatureMask and undoes the XOR at run time through a volatile, which the
// compiler cannot fold back into the plain value.
constexpr uint32_t kSignatureMask = 0x5A5A5A5Au;
constexpr uint32_t kSignatureMasked = 0x50530C0Bu;  // signature ^ kSignatureMask
uint32_t block_signature();

// Body: an exact image of the record, padding bytes included.
constexpr uint32_t kBodySize = 2128;
constexpr uint32_t kBlockSize = kHeaderSize + kBodySize;
constexpr uint32_t kFormatOffset = 0;
constexpr uint16_t kFormatNumber = 2;
constexpr uint32_t kFlagsOffset = 2;
constexpr uint32_t kEndOfItemsOffset = 2124;

// Item ids.
constexpr uint16_t kItemDirectory = 1;
constexpr uint16_t kItemRunCommand = 2;
constexpr uint16_t kItemGroups = 3;
constexpr uint16_t kItemExtensions = 4;
constexpr uint16_t kItemCaption = 5;

// One item: a 32-bit size (counting the id and the text area), a 16-bit id, the text
// area, and one padding byte. Texts are NUL-terminated inside their areas.
struct ItemLayout {
    uint16_t id;
    uint32_t offset;  // of the size field
    uint32_t area;    // bytes of text area
    bool split;       // split at "|" into fields, which needs a second NUL at the end
};
constexpr uint32_t kItemSizeField = 0;
constexpr uint32_t kItemIdField = 4;
constexpr uint32_t kItemTextField = 6;
constexpr uint32_t item_size(const ItemLayout& item) { return 2 + item.area; }
// The longest text an item holds: its area less the terminator, and less a second
// terminator for the items that are split into fields.
constexpr uint32_t item_text_limit(const ItemLayout& item) { return item.area - (item.split ? 2 : 1); }

constexpr int kItemCount = 5;
// In storage order. Inline: one copy in the program, not one per file that reads it.
inline constexpr ItemLayout kItems[kItemCount] = {
    {kItemDirectory, 4, 261, false},   {kItemGroups, 272, 1041, true},  {kItemExtensions, 1320, 261, true},
    {kItemCaption, 1588, 261, false}, {kItemRunCommand, 1856, 261, false},
};
// The layout of the item with id, or null.
const ItemLayout* find_item(uint16_t id);

// Scrambling: each scrambled byte is XORed with a key byte that is the low eight bits
// of the byte's own file offset less kScrambleBias, so the key rises by one from byte to
// byte. Any bias works as long as writer and reader agree; this one was chosen once and
// must stay, or existing self-extractors would no longer find their configuration.
constexpr uint8_t kScrambleBias = 0x2B;
// The key byte that precedes the key of the byte at file_offset: what unscramble takes
// as its key_start.
inline uint8_t key_before(uint32_t file_offset) {
    return static_cast<uint8_t>(file_offset - 1 - kScrambleBias);
}
// For each byte: add one to the key, XOR the byte with it. Its own inverse.
void unscramble(uint8_t* bytes, uint32_t count, uint8_t key_start);

}  // namespace sfxblock
