// Reading .ico files, checked before anything is built from them.
#include "apps/ico_file.h"

#include <cstring>

#include "archive/zip_records.h"

namespace ico {

namespace {

using zip::load_le16;
using zip::load_le32;

constexpr uint32_t kHeaderSize = 6;
constexpr uint32_t kEntrySize = 16;
constexpr uint32_t kGroupEntrySize = 14;
constexpr uint16_t kTypeIcon = 1;
// BITMAPINFOHEADER and its longer versions 4 and 5.
constexpr uint32_t kBitmapHeaders[] = {40, 108, 124};
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Signature, the IHDR chunk's length and type, width, height, bit depth, colour type.
constexpr uint32_t kPngHeaderBytes = 26;

// PNG stores its numbers with the high byte first, unlike the icon directory and the bitmap
// headers.
uint32_t load_be32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// What an entry's width or height byte stands for.
uint32_t pixels(uint8_t stored) { return stored ? stored : 256; }

// Checks the image's own header against its entry and fills in planes and bits.
Fault check_image(Image& image) {
    // PNG is tried first, by signature and by the IHDR chunk that must come first; anything else
    // has to pass as a bitmap. Both kinds must agree with the entry in size: an entry byte of 0
    // needs a PNG width of 256, and a 32 by 32 entry needs a bitmap height of 64.
    const auto* p = reinterpret_cast<const uint8_t*>(image.data.data());
    size_t n = image.data.size();
    if (n >= kPngHeaderBytes && std::memcmp(p, kPngSignature, 8) == 0 && std::memcmp(p + 12, "IHDR", 4) == 0) {
        if (load_be32(p + 16) != pixels(image.width) || load_be32(p + 20) != pixels(image.height))
            return Fault::SizeMismatch;
        // Samples per pixel by colour type: grey, -, RGB, palette, grey+alpha, -, RGBA.
        static const uint8_t kSamples[7] = {1, 0, 3, 1, 2, 0, 4};
        uint8_t depth = p[24], type = p[25];
        // The range test must come first, as type indexes a table of seven; a 0 in the table marks
        // a colour type that PNG does not define.
        if (type > 6 || kSamples[type] == 0) return Fault::ImageUnknown;
        if (image.planes == 0) image.planes = 1;
        // Bits per pixel are depth times samples: an RGBA image of depth 8 gives 32, a palette
        // image of depth 4 gives 4. A value already in the entry is kept.
        if (image.bit_count == 0) image.bit_count = static_cast<uint16_t>(depth * kSamples[type]);
        return Fault::None;
    }
    // The shortest known header has 40 bytes, so the fields read below all lie inside the data.
    if (n < 40) return Fault::ImageUnknown;
    uint32_t header = load_le32(p);
    bool known = false;
    // The header's own size field must be one of the known sizes, and the data must be long enough
    // to hold that header.
    for (uint32_t h : kBitmapHeaders) known = known || (header == h && n >= h);
    uint16_t planes = load_le16(p + 12), bits = load_le16(p + 14);
    if (!known || planes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return Fault::ImageUnknown;
    // The bitmap's height counts the colour image and the mask below it.
    if (load_le32(p + 4) != pixels(image.width) || load_le32(p + 8) != 2 * pixels(image.height))
        return Fault::SizeMismatch;
    if (image.planes == 0) image.planes = planes;
    if (image.bit_count == 0) image.bit_count = bits;
    return Fault::None;
}

}  // namespace

std::string fault_text(Fault fault, unsigned image) {
    std::string n = std::to_string(image);
    switch (fault) {
    case Fault::None: return "";
    case Fault::TooShort: return "is too short to be an icon file";
    case Fault::NotIcon: return "is not an icon file (.ico)";
    case Fault::NoImages: return "holds no image";
    case Fault::DirectoryCut: return "is cut short: its list of images reaches past its end";
    case Fault::ImageOutside: return "is damaged: image " + n + " lies outside the file";
    case Fault::ImageUnknown: return "is damaged: image " + n + " is neither a bitmap nor a PNG image";
    case Fault::SizeMismatch: return "is damaged: image " + n + " is not the size its entry gives";
    }
    // Reached only by a value outside the enumeration, since the switch has a case for each fault.
    return "";
}

// Stops at the first fault. Images accepted before it stay in *images, so the result counts only
// with Fault::None. *bad_image stays 0 for faults of the file as a whole and otherwise holds the
// number, from 1, of the image being checked.
Fault read_ico(const std::string& file, std::vector<Image>* images, unsigned* bad_image) {
    images->clear();
    *bad_image = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(file.data());
    if (file.size() < kHeaderSize) return Fault::TooShort;
    if (load_le16(p) != 0 || load_le16(p + 2) != kTypeIcon) return Fault::NotIcon;
    uint32_t count = load_le16(p + 4);
    if (count == 0) return Fault::NoImages;
    // The first offset at which image data may start: with three images it is 6 + 3 * 16 = 54.
    uint64_t entries_end = kHeaderSize + uint64_t{kEntrySize} * count;
    if (entries_end > file.size()) return Fault::DirectoryCut;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = p + kHeaderSize + kEntrySize * i;
        *bad_image = i + 1;
        uint32_t size = load_le32(e + 8), offset = load_le32(e + 12);
        // The offset is compared with the file size before the subtraction, which could otherwise
        // wrap. Subtracting also avoids offset + size, which can overflow 32 bits.
        if (size == 0 || offset < entries_end || offset > file.size() || file.size() - offset < size)
            return Fault::ImageOutside;
        Image image;
        image.width = e[0];
        image.height = e[1];
        image.colors = e[2];
        image.planes = load_le16(e + 4);
        image.bit_count = load_le16(e + 6);
        image.data = file.substr(offset, size);
        Fault f = check_image(image);
        if (f != Fault::None) return f;
        images->push_back(std::move(image));
    }
    *bad_image = 0;
    return Fault::None;
}

// Three images give 6 + 3 * 14 = 48 bytes. The string starts as zeros, which leaves the reserved
// fields of the header and the entries at 0.
std::string group_directory(const std::vector<Image>& images, uint16_t first_id) {
    std::string out(kHeaderSize + kGroupEntrySize * images.size(), '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    zip::store_le16(p + 2, kTypeIcon);
    zip::store_le16(p + 4, static_cast<uint16_t>(images.size()));
    for (size_t i = 0; i < images.size(); ++i) {
        uint8_t* e = p + kHeaderSize + kGroupEntrySize * i;
        const Image& image = images[i];
        e[0] = image.width;
        e[1] = image.height;
        e[2] = image.colors;
        zip::store_le16(e + 4, image.planes);
        zip::store_le16(e + 6, image.bit_count);
        zip::store_le32(e + 8, static_cast<uint32_t>(image.data.size()));
        // Ids have 16 bits, so first_id must leave room for one id per image. The image resources
        // have to be numbered in the same order as this list.
        zip::store_le16(e + 12, static_cast<uint16_t>(first_id + i));
    }
    return out;
}

}  // namespace ico
