#pragma once
// The version resource (type 16, VS_VERSIONINFO) that Explorer's Details tab and
// PowerShell's (Get-Item FILE).VersionInfo read: the fixed numeric part
// (VS_FIXEDFILEINFO) and one string table, language 0409 (US English) with code page
// 04B0 (UTF-16), plus the translation list that names that table.
//
// Every block of it is: its length, the length of its value, its type (1: text, 0:
// binary), its key in UTF-16 with a terminator, padding to 4 bytes, the value, padding
// to 4 bytes, then its child blocks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace version {

// "1.2.3.4": up to four numbers of 0 to 65535; missing ones are 0.
struct Numbers {
    uint16_t part[4] = {};
    uint32_t high() const { return uint32_t{part[0]} << 16 | part[1]; }
    uint32_t low() const { return uint32_t{part[2]} << 16 | part[3]; }
};
bool parse_numbers(const std::string& text, Numbers* out);

// The string keys Windows shows; others are refused, so that a misspelt key is noticed.
bool known_key(const std::string& key);
// The keys, for the help text and messages: "ProductName, ProductVersion, ...".
std::string known_keys();

// UTF-8 to UTF-16; false on a malformed sequence.
bool utf8_to_utf16(const std::string& text, std::u16string* out);

struct Info {
    std::vector<std::pair<std::string, std::u16string>> strings;  // key, value; in order
    Numbers file_version;
    Numbers product_version;
};

// Every block's length is a 16-bit field, the whole resource's too: texts that make it
// longer cannot be written.
constexpr size_t kResourceMax = 0xFFFF;
// The resource's bytes (longer than kResourceMax when the texts do not fit).
std::string build_version_resource(const Info& info);
// What a version resource holds: the fixed numbers and the strings of its first string
// table, as UTF-8 (non-ASCII characters as "?"); false when it is damaged.
bool read_version_resource(const std::string& data, Info* info, std::vector<std::pair<std::string, std::string>>* texts);

}  // namespace version
