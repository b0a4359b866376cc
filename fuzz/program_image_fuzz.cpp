// libFuzzer target: the builder's readers of files it is handed, each given the whole
// input: the .ico reader (--icon), the version resource reader (--info), and the
// program image and resource directory readers (--stub, --info). What they accept must
// come back unchanged through what the builder makes of it:
// - an icon's images lie inside the file, and its group directory lists them all;
// - a version resource read, built again and read back gives the same strings and
//   numbers;
// - a program whose resources read is rebuilt around them; a rebuilt program must parse
//   again and give back the same resources, and relocations that lay in a section
//   (not the resources') must still lie in one.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "apps/ico_file.h"
#include "apps/pe_image.h"
#include "apps/pe_resources.h"
#include "apps/version_info.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void icon(const std::string& file) {
    std::vector<ico::Image> images;
    unsigned bad = 0;
    if (ico::read_ico(file, &images, &bad) != ico::Fault::None) return;
    check(!images.empty());
    for (const ico::Image& image : images) check(!image.data.empty() && image.data.size() <= file.size());
    check(ico::group_directory(images, 1).size() == 6 + 14 * images.size());
}

void version_resource(const std::string& data) {
    version::Info info;
    std::vector<std::pair<std::string, std::string>> texts;
    if (!version::read_version_resource(data, &info, &texts)) return;
    version::Info again;
    std::vector<std::pair<std::string, std::string>> texts_again;
    check(version::read_version_resource(version::build_version_resource(info), &again, &texts_again));
    check(again.strings == info.strings);
    check(again.file_version.high() == info.file_version.high() && again.file_version.low() == info.file_version.low());
    check(again.product_version.high() == info.product_version.high() &&
          again.product_version.low() == info.product_version.low());
}

auto key(const pe::Resource& r) { return std::tie(r.type.id, r.type.text, r.name.id, r.name.text, r.language, r.data); }

void sort_resources(std::vector<pe::Resource>& list) {
    std::stable_sort(list.begin(), list.end(), [](const pe::Resource& a, const pe::Resource& b) { return key(a) < key(b); });
}

// Whether the directory's address lies in a section other than the resources'.
bool in_a_section(const pe::Image& image, int directory) {
    const uint32_t rva = image.directory(directory).rva;
    const uint32_t resources = image.directory(pe::kDirectoryResources).rva;
    for (const pe::Section& s : image.sections())
        if (s.virtual_address != resources && rva >= s.virtual_address && rva - s.virtual_address < s.extent())
            return true;
    return false;
}

void program(const std::string& file) {
    pe::Image image;
    if (image.parse(file, file.size()) != pe::Fault::None) return;
    std::vector<pe::Resource> resources;
    if (pe::read_resources(image, &resources) != pe::Fault::None) return;
    for (const pe::Resource& r : resources)
        if (r.type.is(pe::kTypeVersion)) version_resource(r.data);
    std::string rebuilt;
    if (image.rebuild(pe::build_resource_section(resources, image.resource_rva()), &rebuilt) != pe::Fault::None) return;

    pe::Image again;
    check(again.parse(rebuilt, rebuilt.size()) == pe::Fault::None);
    std::vector<pe::Resource> read_back;
    check(pe::read_resources(again, &read_back) == pe::Fault::None);
    sort_resources(resources);
    sort_resources(read_back);
    check(read_back.size() == resources.size());
    for (size_t i = 0; i < resources.size(); ++i) check(key(read_back[i]) == key(resources[i]));
    // Relocations that lay in a section of their own still do after a move.
    if (image.directory(pe::kDirectoryRelocations).size != 0 && in_a_section(image, pe::kDirectoryRelocations))
        check(in_a_section(again, pe::kDirectoryRelocations));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    icon(file);
    version_resource(file);
    program(file);
    return 0;
}
