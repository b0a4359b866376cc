#pragma once
// Icon files (.ico) and the icon resources made from them.
//
// An .ico file is a 6-byte header (reserved 0, type 1, image count), a 16-byte entry per
// image (width, height, colours, reserved, planes, bits per pixel, size, file offset),
// and the images: a device-independent bitmap without its file header, or a PNG file
// (what 256-pixel images usually are). In a program each image becomes one icon
// resource (type 3), and a group icon resource (type 14) lists them with 14-byte
// entries that hold the resource id where the file held the offset.
#include <cstdint>
#include <string>
#include <vector>

namespace ico {

enum class Fault {
    None,
    TooShort,        // fewer bytes than the header
    NotIcon,         // reserved or type field wrong (a cursor, or another kind of file)
    NoImages,
    DirectoryCut,    // the entries reach past the end of the file
    ImageOutside,    // an image's bytes lie outside the file or over the entries
    ImageUnknown,    // an image is neither a bitmap nor a PNG
    SizeMismatch,    // the image's own width or height differs from its entry's
};
// The message of a fault; image is the 1-based number of the image it concerns.
std::string fault_text(Fault fault, unsigned image);

struct Image {
    uint8_t width = 0;   // 0 stands for 256
    uint8_t height = 0;
    uint8_t colors = 0;
    uint16_t planes = 0;
    uint16_t bit_count = 0;
    std::string data;
};

// Reads every image of an .ico file; *bad_image names the image a fault concerns. Entries
// whose planes or bits per pixel are 0 get them from the image itself, which is what
// the loader compares when it picks an image.
Fault read_ico(const std::string& file, std::vector<Image>* images, unsigned* bad_image);

// The group icon directory for images whose icon resources are numbered first_id,
// first_id + 1, ...
std::string group_directory(const std::vector<Image>& images, uint16_t first_id);

}  // namespace ico
