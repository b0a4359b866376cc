// Building the version resource.
#include "apps/version_info.h"

#include "archive/zip_records.h"

namespace version {

namespace {

// Matching is exact and case-sensitive, and known_keys() lists the names in this order.
const char* const kKeys[] = {"Comments",        "CompanyName",    "FileDescription", "FileVersion",
                             "InternalName",    "LegalCopyright", "LegalTrademarks", "OriginalFilename",
                             "PrivateBuild",    "ProductName",    "ProductVersion",  "SpecialBuild"};

// VS_FIXEDFILEINFO: signature, structure version 1.0, the versions, the flags mask (all
// six defined flags), no flags, for 32-bit Windows (VOS_NT_WINDOWS32), an application
// (VFT_APP), no subtype, no date: the file's date would make the output depend on when
// it was built.
constexpr uint32_t kFixedSignature = 0xFEEF04BD;
constexpr uint32_t kFixedStructVersion = 0x00010000;
constexpr uint32_t kFixedFlagsMask = 0x3F;
constexpr uint32_t kOsNtWindows32 = 0x00040004;
constexpr uint32_t kFileTypeApp = 1;
constexpr uint16_t kTextValue = 1, kBinaryValue = 0;
// Language 0409 (US English), code page 1200 (04B0, UTF-16): the translation entry as
// two 16-bit halves, and the string table's key.
constexpr uint32_t kTranslation = 0x04B00409;
const char kStringTableKey[] = "040904B0";

// Appends blocks to a buffer; a block's length is filled in when it is closed.
class Writer {
public:
    // Writes a block's header and key with a length of 0 for now, and returns the block's offset,
    // which stays valid while the buffer grows. Padding before the header aligns the block;
    // padding after the key aligns its value.
    size_t open(const char* key, uint16_t value_length, uint16_t type) {
        pad();
        size_t start = bytes_.size();
        u16(0);
        u16(value_length);
        u16(type);
        for (const char* k = key; *k; ++k) u16(static_cast<uint8_t>(*k));
        u16(0);
        pad();
        return start;
    }
    // Call this once the block's value and children are written. The length leaves out the padding
    // before the next block, which the next open() adds. The Translation block has 6 header bytes
    // and 24 of key, padded to 32, then 4 of value: length 36.
    void close(size_t start) {
        zip::store_le16(reinterpret_cast<uint8_t*>(&bytes_[start]), static_cast<uint16_t>(bytes_.size() - start));
    }
    void u16(uint32_t v) {
        bytes_ += static_cast<char>(v & 0xFF);
        bytes_ += static_cast<char>(v >> 8 & 0xFF);
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // Alignment counts from the start of the buffer, which is also where the root block starts.
    void pad() {
        while (bytes_.size() % 4) bytes_ += '\0';
    }
    std::string take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

}  // namespace

// "1.2" gives 1, 2, 0, 0; "1." fails on its empty second part. After a failure, out may still hold
// the parts read before it.
bool parse_numbers(const std::string& text, Numbers* out) {
    *out = Numbers();
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        size_t end = text.find('.', at);
        std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // At most five digits, leading zeros included, so value cannot overflow before the range
        // check below.
        if (part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos) return false;
        uint32_t value = 0;
        for (char c : part) value = value * 10 + static_cast<uint32_t>(c - '0');
        if (value > 0xFFFF) return false;
        out->part[i] = static_cast<uint16_t>(value);
        if (end == std::string::npos) return true;
        at = end + 1;
    }
    // Reached only when a dot follows the fourth number, as in "1.2.3.4.5".
    return false;
}

bool known_key(const std::string& key) {
    for (const char* k : kKeys)
        if (key == k) return true;
    return false;
}

std::string known_keys() {
    std::string all;
    for (const char* k : kKeys) all += (all.empty() ? "" : ", ") + std::string(k);
    return all;
}

// On failure, out keeps the units converted before the malformed sequence.
bool utf8_to_utf16(const std::string& text, std::u16string* out) {
    out->clear();
    for (size_t i = 0; i < text.size();) {
        uint8_t c = static_cast<uint8_t>(text[i]);
        // The number of continuation bytes that the lead byte announces; -1 for a byte that cannot
        // start a sequence, such as a stray 0x80.
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || text.size() - i <= static_cast<size_t>(extra)) return false;
        // The mask keeps the lead byte's payload bits: 5, 4 or 3 of them for 1, 2 or 3
        // continuation bytes. E2 82 AC gives 2, then 0x82, then 0x20AC.
        uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            uint8_t next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = code << 6 | (next & 0x3F);
        }
        // The smallest code that needs each sequence length. A longer spelling is refused: C0 80
        // decodes to 0, below 0x80.
        static const uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
        if (code < kLeast[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        // Codes above 0xFFFF take a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which gives
        // D83D and DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            *out += static_cast<char16_t>(0xD800 + (code >> 10));
            *out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            *out += static_cast<char16_t>(code);
        }
        i += extra + 1;
    }
    return true;
}

std::string build_version_resource(const Info& info) {
    Writer w;
    // Thirteen 32-bit fields, as written by the loop below; the two counts must stay in step.
    constexpr uint16_t kFixedSize = 52;
    size_t root = w.open("VS_VERSION_INFO", kFixedSize, kBinaryValue);
    for (uint32_t v : {kFixedSignature, kFixedStructVersion, info.file_version.high(), info.file_version.low(),
                       info.product_version.high(), info.product_version.low(), kFixedFlagsMask, 0u,
                       kOsNtWindows32, kFileTypeApp, 0u, 0u, 0u})
        w.u32(v);

    size_t file_info = w.open("StringFileInfo", 0, kTextValue);
    size_t table = w.open(kStringTableKey, 0, kTextValue);
    for (const auto& [key, value] : info.strings) {
        // The value's length counts UTF-16 units with the terminator.
        size_t s = w.open(key.c_str(), static_cast<uint16_t>(value.size() + 1), kTextValue);
        for (char16_t c : value) w.u16(c);
        // The terminator is already counted in the value length given to open().
        w.u16(0);
        w.close(s);
    }
    w.close(table);
    w.close(file_info);

    size_t var_info = w.open("VarFileInfo", 0, kTextValue);
    // A binary value's length counts bytes, so the two 16-bit halves make 4.
    size_t var = w.open("Translation", 4, kBinaryValue);
    w.u16(kTranslation & 0xFFFF);
    w.u16(kTranslation >> 16);
    w.close(var);
    w.close(var_info);
    w.close(root);
    return w.take();
}

namespace {

// One block as read: where its value and its children lie.
struct Block {
    // Offsets are from the start of the whole data, and end is one past the block's last byte,
    // without the padding that follows it.
    size_t end = 0, value = 0, children = 0;
    uint16_t value_length = 0;
    std::string key;
};

// Rounds up to a multiple of 4, as Writer::pad does: 30 becomes 32, and 32 stays.
size_t padded(size_t at) { return (at + 3) & ~size_t{3}; }

// Reads the header and key of the block at the given offset; it must end by limit, the end of the
// enclosing block.
bool read_block(const std::string& d, size_t at, size_t limit, Block* b) {
    if (at + 6 > limit) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(d.data());
    size_t length = zip::load_le16(p + at);
    // A length below the 6 header bytes is refused, which also guarantees that the callers' loops
    // move forward.
    if (length < 6 || at + length > limit) return false;
    b->end = at + length;
    b->value_length = zip::load_le16(p + at + 2);
    b->key.clear();
    size_t k = at + 6;
    for (; k + 2 <= b->end && zip::load_le16(p + k) != 0; k += 2) {
        uint16_t c = zip::load_le16(p + k);
        b->key += c < 0x80 ? static_cast<char>(c) : '?';
    }
    // The key ran to the end of the block without a terminator.
    if (k + 2 > b->end) return false;
    // For a block that ends with its key, this can lie past end, so callers compare it with end
    // before reading there.
    b->value = padded(k + 2);
    b->children = b->value;
    return true;
}

}  // namespace

// Strings are appended to texts, which is not cleared first; info->strings is not filled. The
// numbers in info stay as they were when the root has no full fixed part.
bool read_version_resource(const std::string& d, Info* info, std::vector<std::pair<std::string, std::string>>* texts) {
    Block root;
    if (!read_block(d, 0, d.size(), &root) || root.key != "VS_VERSION_INFO") return false;
    const auto* p = reinterpret_cast<const uint8_t*>(d.data());
    if (root.value_length >= 52 && root.value + 52 <= root.end) {
        auto numbers = [&](size_t at, Numbers* n) {
            uint32_t high = zip::load_le32(p + at), low = zip::load_le32(p + at + 4);
            *n = Numbers{{static_cast<uint16_t>(high >> 16), static_cast<uint16_t>(high), static_cast<uint16_t>(low >> 16),
                          static_cast<uint16_t>(low)}};
        };
        // The file version follows the signature and structure version, 4 bytes each; the product
        // version comes 8 bytes later.
        numbers(root.value + 8, &info->file_version);
        numbers(root.value + 16, &info->product_version);
        // Until here children equals value, which is right only for blocks without a value of
        // their own.
        root.children = padded(root.value + root.value_length);
    }
    for (size_t at = root.children; at < root.end;) {
        Block child;
        if (!read_block(d, at, root.end, &child)) return false;
        if (child.key == "StringFileInfo") {
            Block table;
            // A StringFileInfo block without children is accepted: table stays empty and the loop
            // below does not run.
            if (child.children < child.end && !read_block(d, child.children, child.end, &table)) return false;
            for (size_t s = table.children; child.children < child.end && s < table.end;) {
                Block text;
                if (!read_block(d, s, table.end, &text)) return false;
                std::string value;
                // The text ends at its first zero unit or at the block's end; the stored value
                // length is not consulted.
                for (size_t v = text.value; v + 2 <= text.end && zip::load_le16(p + v) != 0; v += 2) {
                    uint16_t c = zip::load_le16(p + v);
                    value += c < 0x80 ? static_cast<char>(c) : '?';
                }
                texts->emplace_back(text.key, value);
                s = padded(text.end);
            }
        }
        // Blocks with other keys, such as VarFileInfo, are stepped over whole.
        at = padded(child.end);
    }
    return true;
}

}  // namespace version
