// The publisher's face on a Windows stub: its icon, version information and manifest,
// put into the stub's resources by rewriting its resource section. The inputs (the .ico,
// the manifest) are read and checked before the stub is touched, so that a bad one
// leaves no output.
#include <algorithm>

#include "apps/ico_file.h"
#include "apps/pe_image.h"
#include "apps/pe_resources.h"
#include "apps/qvsfx_make.h"
#include "apps/version_info.h"
#include "archive/zip_records.h"
#include "sfxconfig/config_block.h"

namespace make {

namespace {

// The program's icon: the group icon that the self-extractor loads and its About box
// draws.
constexpr uint32_t kProgramIcon = 3;
// The manifest that CreateProcess reads (CREATEPROCESS_MANIFEST_RESOURCE_ID).
constexpr uint32_t kProcessManifest = 1;
constexpr uint32_t kVersionName = 1;

// For a stub that has none: what the self-extractor's own manifest says, less the
// parts that name the program.
const char kDefaultManifest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n"
    "  <trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n"
    "    <security>\n"
    "      <requestedPrivileges>\n"
    "        <requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>\n"
    "      </requestedPrivileges>\n"
    "    </security>\n"
    "  </trustInfo>\n"
    "  <application xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n"
    "    <windowsSettings>\n"
    "      <activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>\n"
    "    </windowsSettings>\n"
    "  </application>\n"
    "</assembly>\n";


// Sets the value of the level attribute of requestedExecutionLevel; false when the
// manifest has no such attribute.
bool set_execution_level(std::string* manifest, const char* level) {
    // Works on the text without parsing XML: finds the element's name, then tries each "level" up
    // to the closing '>' until one proves to be the attribute. Only the value between the quotes
    // is replaced, so level="asInvoker" becomes level="requireAdministrator" and the rest of the
    // manifest keeps its bytes.
    size_t element = manifest->find("requestedExecutionLevel");
    if (element == std::string::npos) return false;
    size_t end = manifest->find('>', element);
    // 23 is the length of "requestedExecutionLevel", so the search starts just behind the
    // element's name.
    for (size_t at = manifest->find("level", element + 23); at != std::string::npos && at < end;
         at = manifest->find("level", at + 5)) {
        // White space in front shows that a whole attribute name starts here and not the tail of a
        // longer one.
        char before = (*manifest)[at - 1];
        if (before != ' ' && before != '\t' && before != '\r' && before != '\n') continue;
        // The next character after optional blanks must be '=', which passes over longer names
        // such as "levels" and the word inside another value.
        size_t equals = manifest->find_first_not_of(" \t\r\n", at + 5);
        if (equals == std::string::npos || (*manifest)[equals] != '=') continue;
        size_t open = manifest->find_first_not_of(" \t\r\n", equals + 1);
        if (open == std::string::npos || ((*manifest)[open] != '"' && (*manifest)[open] != '\'')) continue;
        // The value ends at the same kind of quote that opened it; a closing quote missing or
        // found beyond the tag's '>' means there is no usable attribute.
        size_t close = manifest->find((*manifest)[open], open + 1);
        if (close == std::string::npos || close > end) return false;
        manifest->replace(open + 1, close - open - 1, level);
        return true;
    }
    return false;
}

// What load_inputs has read and checked; edit_stub fills it before it parses the stub, and the
// put_ functions take their data from it.
struct Inputs {
    std::vector<ico::Image> icons;
    std::string manifest;  // from --manifest, else empty
    version::Info version;
    bool version_given = false;
};

// Fails on the first bad input. An option left empty leaves its field empty, which edit_stub later
// reads as "keep what the stub has".
bool load_inputs(const StubEdits& e, Inputs* in) {
    if (!e.icon.empty()) {
        std::string file;
        if (!read_whole_file(e.icon, &file)) return fail("cannot read the icon %s", e.icon.c_str());
        unsigned image = 0;
        ico::Fault f = ico::read_ico(file, &in->icons, &image);
        if (f != ico::Fault::None) return fail("the icon %s %s", e.icon.c_str(), ico::fault_text(f, image).c_str());
    }
    if (!e.manifest.empty()) {
        if (!read_whole_file(e.manifest, &in->manifest)) return fail("cannot read the manifest %s", e.manifest.c_str());
        if (in->manifest.find("<assembly") == std::string::npos)
            return fail("the manifest %s is not an application manifest (no <assembly> element)", e.manifest.c_str());
    }
    // Any one of the three options is enough to have the stub's version resource replaced.
    in->version_given = !e.version_strings.empty() || !e.product_version.empty() || !e.file_version.empty();
    if (in->version_given) {
        version::Info& v = in->version;
        // The texts that the fixed numbers are parsed from at the end: the options' own, or else a
        // version string that parses. With ProductVersion=2.1 and no --product-version, product
        // becomes "2.1"; if the key is repeated, the last value that parses wins.
        std::string product = e.product_version, file = e.file_version;
        for (const auto& [key, value] : e.version_strings) {
            std::u16string text;
            if (!version::utf8_to_utf16(value, &text))
                return fail("the version text of %s is not valid UTF-8", key.c_str());
            v.strings.emplace_back(key, text);
            // A version string that reads as numbers gives the fixed numbers too, unless
            // the option for them is given.
            version::Numbers n;
            if (key == "ProductVersion" && e.product_version.empty() && version::parse_numbers(value, &n))
                product = value;
            if (key == "FileVersion" && e.file_version.empty() && version::parse_numbers(value, &n)) file = value;
        }
        // The other direction: a number option also supplies the string of the same name, unless
        // --version-info gave one, which then stays as typed. The copy widens each char to one
        // UTF-16 unit, which is right for ASCII only, so it relies on the digits and dots that
        // check_stub_edits asks for.
        auto has = [&](const char* key) {
            return std::any_of(v.strings.begin(), v.strings.end(), [&](const auto& kv) { return kv.first == key; });
        };
        if (!e.product_version.empty() && !has("ProductVersion"))
            v.strings.emplace_back("ProductVersion", std::u16string(product.begin(), product.end()));
        if (!e.file_version.empty() && !has("FileVersion"))
            v.strings.emplace_back("FileVersion", std::u16string(file.begin(), file.end()));
        if (!product.empty()) version::parse_numbers(product, &v.product_version);
        if (!file.empty()) version::parse_numbers(file, &v.file_version);
        // Built here only to be measured, so that too much text fails before the stub is parsed;
        // put_version builds it again for use.
        size_t size = version::build_version_resource(v).size();
        if (size > version::kResourceMax)
            return fail("the version texts take %u bytes in the version resource, which holds %u",
                        static_cast<unsigned>(size), static_cast<unsigned>(version::kResourceMax));
    }
    return true;
}

// Replaces the program icon's group and the images it lists; the new images are
// numbered after every icon image that stays.
bool put_icon(std::vector<pe::Resource>& r, const std::vector<ico::Image>& images) {
    // The new icon takes over the language of the group it replaces; this one serves when the stub
    // has no such group.
    uint16_t language = pe::kLanguageUsEnglish;
    std::vector<uint32_t> old_images;
    for (const pe::Resource& x : r) {
        if (!x.type.is(pe::kTypeGroupIcon) || !x.name.is(kProgramIcon)) continue;
        language = x.language;
        const auto* p = reinterpret_cast<const uint8_t*>(x.data.data());
        // A group is a 6-byte header with the image count at offset 4, then 14-byte entries with
        // the image's number at offset 12. The loop also stops at the end of the data: 34 bytes
        // give two entries (6 + 2 * 14) even if the count says five.
        uint32_t count = x.data.size() >= 6 ? zip::load_le16(p + 4) : 0;
        for (uint32_t i = 0; i < count && 6 + 14 * (i + 1) <= x.data.size(); ++i)
            old_images.push_back(zip::load_le16(p + 6 + 14 * i + 12));
    }
    // Runs after the loop above because the numbers of the old images are known only from the
    // group that is erased here. Icons named by text stay, since a group refers to its images by
    // number.
    std::erase_if(r, [&](const pe::Resource& x) {
        return (x.type.is(pe::kTypeGroupIcon) && x.name.is(kProgramIcon)) ||
               (x.type.is(pe::kTypeIcon) && x.name.text.empty() &&
                std::find(old_images.begin(), old_images.end(), x.name.id) != old_images.end());
    });
    // One past the highest number still in use: if icons 1, 2 and 7 stay, three new images become
    // 8, 9 and 10.
    uint32_t first = 1;
    for (const pe::Resource& x : r)
        if (x.type.is(pe::kTypeIcon) && x.name.text.empty()) first = std::max(first, x.name.id + 1);
    // Resource numbers have 16 bits, and group_directory takes first as a uint16_t. With first at
    // 65530, five images pass and six fail.
    if (first + images.size() > 0xFFFF) return fail("the icon has more images than a program can number");
    for (size_t i = 0; i < images.size(); ++i) {
        pe::Resource icon;
        icon.type.id = pe::kTypeIcon;
        icon.name.id = static_cast<uint32_t>(first + i);
        icon.language = language;
        icon.data = images[i].data;
        r.push_back(std::move(icon));
    }
    // Gets the same first as the loop above, so the numbers it lists match the icons just added.
    pe::Resource group;
    group.type.id = pe::kTypeGroupIcon;
    group.name.id = kProgramIcon;
    group.language = language;
    group.data = ico::group_directory(images, static_cast<uint16_t>(first));
    r.push_back(std::move(group));
    return true;
}

// Erases version resources of every name and language, so the new one stands alone; nothing from
// the stub's old version information is carried over.
void put_version(std::vector<pe::Resource>& r, const version::Info& info) {
    std::erase_if(r, [](const pe::Resource& x) { return x.type.is(pe::kTypeVersion); });
    pe::Resource v;
    v.type.id = pe::kTypeVersion;
    v.name.id = kVersionName;
    v.language = pe::kLanguageUsEnglish;
    v.data = version::build_version_resource(info);
    r.push_back(std::move(v));
}

// Picks the manifest to change in three steps: the stub's own or the default, then the text from
// --manifest over it, then the raised level. The level comes last so that --elevate also applies
// to a manifest the user gave.
bool put_manifest(std::vector<pe::Resource>& r, const Inputs& in, const StubEdits& e, const std::string& stub_path) {
    pe::Resource* found = nullptr;
    for (pe::Resource& x : r)
        if (x.type.is(pe::kTypeManifest) && x.name.is(kProcessManifest)) found = &x;
    if (!found) {
        pe::Resource m;
        m.type.id = pe::kTypeManifest;
        m.name.id = kProcessManifest;
        m.data = kDefaultManifest;
        r.push_back(std::move(m));
        // The pointer is taken after push_back, which may move the elements to new memory.
        found = &r.back();
    }
    if (!in.manifest.empty()) found->data = in.manifest;
    // The message names the file whose text was searched: the given manifest, or else the stub.
    if (e.elevate && !set_execution_level(&found->data, "requireAdministrator"))
        return fail("the manifest of %s has no requestedExecutionLevel for --elevate to raise",
                    e.manifest.empty() ? stub_path.c_str() : e.manifest.c_str());
    return true;
}

}  // namespace

// Looks only at the option texts and opens no file. An empty version text counts as not given and
// passes; the parsed numbers are dropped, as load_inputs parses them again.
bool check_stub_edits(const StubEdits& e, std::string* problem) {
    version::Numbers n;
    for (const auto& [option, text] : {std::pair<const char*, const std::string&>("--product-version", e.product_version),
                                       std::pair<const char*, const std::string&>("--file-version", e.file_version)})
        if (!text.empty() && !version::parse_numbers(text, &n)) {
            *problem = std::string(option) + " takes up to four numbers of 0 to 65535 such as 1.2.3.4, not '" + text + "'";
            return false;
        }
    for (const auto& kv : e.version_strings)
        if (!version::known_key(kv.first)) {
            *problem = "--version-info takes KEY=VALUE with KEY one of " + version::known_keys() + ", not '" +
                       kv.first + "'";
            return false;
        }
    return true;
}

// Works on copies: the resources are read into a list, edited there and built into a new image.
// *stub and *checksum_field are set only at the very end, so a failure at any step leaves both as
// they were.
bool edit_stub(const StubEdits& e, const std::string& stub_path, std::string* stub, uint32_t* checksum_field) {
    Inputs in;
    if (!load_inputs(e, &in)) return false;
    pe::Image image;
    pe::Fault f = image.parse(*stub, stub->size());
    // Handled apart from the other faults so that the message can name the options that need a
    // Windows program.
    if (f == pe::Fault::NotPe)
        return fail("the stub %s is not a Windows program: --icon, --version-info, --product-version, "
                    "--file-version, --elevate and --manifest change a Windows program's resources",
                    stub_path.c_str());
    std::vector<pe::Resource> resources;
    // Runs only after a good parse; f then holds the fault of whichever step failed, and one
    // message serves both.
    if (f == pe::Fault::None) f = pe::read_resources(image, &resources);
    if (f != pe::Fault::None) return fail("the stub %s %s", stub_path.c_str(), pe::fault_text(f));

    if (!in.icons.empty() && !put_icon(resources, in.icons)) return false;
    if (in.version_given) put_version(resources, in.version);
    if ((e.elevate || !in.manifest.empty()) && !put_manifest(resources, in, e, stub_path)) return false;

    std::string rebuilt;
    // The section is built for the address it will be loaded at, because resource data entries
    // hold image-relative addresses and not offsets within the section.
    f = image.rebuild(pe::build_resource_section(std::move(resources), image.resource_rva()), &rebuilt);
    if (f != pe::Fault::None) return fail("the stub %s %s", stub_path.c_str(), pe::fault_text(f));
    // Counts two block headers on top of the rebuilt stub, so a stub that only just fits the limit
    // by itself is refused too.
    if (rebuilt.size() + 2 * sfxblock::kHeaderSize > sfxblock::kScanLimit)
        return fail("with the new resources the stub %s has %u bytes; a self-extractor finds its configuration "
                    "only in its first %u bytes (a smaller icon?)",
                    stub_path.c_str(), static_cast<unsigned>(rebuilt.size()), sfxblock::kScanLimit);
    *stub = std::move(rebuilt);
    *checksum_field = image.checksum_offset();
    return true;
}

}  // namespace make
