#pragma once
// A program's resources as a flat list (type, name, language, data), read from its
// resource directory and built back into the bytes of a resource section.
//
// The section built: the directory tables level by level (types, then names, then
// languages), the data entries, the names that are strings, then the data, each piece
// on an 8-byte boundary. Entries come in the order the loader's binary search expects:
// string names first, by their UTF-16 units compared without regard to ASCII case, then
// numbers ascending.
#include <cstdint>
#include <string>
#include <vector>

#include "apps/pe_image.h"

namespace pe {

constexpr uint32_t kTypeIcon = 3;
constexpr uint32_t kTypeGroupIcon = 14;
constexpr uint32_t kTypeVersion = 16;
constexpr uint32_t kTypeManifest = 24;
constexpr uint16_t kLanguageUsEnglish = 0x0409;

// A type or a name: a number, or a string when text is not empty.
struct ResourceName {
    uint32_t id = 0;
    std::u16string text;
    bool operator==(const ResourceName& o) const { return id == o.id && text == o.text; }
    bool is(uint32_t number) const { return text.empty() && id == number; }
};

struct Resource {
    ResourceName type;
    ResourceName name;
    uint16_t language = kLanguageUsEnglish;
    uint32_t code_page = 0;
    std::string data;
};

// The image's resources (none when it has no resource directory). Fault::BadResources
// when the directory is damaged: a table or a piece of data outside the section,
// deeper than three levels, or more entries than a program can hold.
Fault read_resources(const Image& image, std::vector<Resource>* out);

// The bytes of a resource section at section_rva holding resources.
std::string build_resource_section(std::vector<Resource> resources, uint32_t section_rva);

}  // namespace pe
