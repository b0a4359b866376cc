// The resource directory: a tree of three levels (type, name, language) of tables of
// 8-byte entries, whose leaves are 16-byte data entries (address, size, code page).
#include "apps/pe_resources.h"

#include <algorithm>

#include "archive/zip_records.h"

namespace pe {

namespace {

using zip::load_le16;
using zip::load_le32;

constexpr uint32_t kTableHeader = 16;
constexpr uint32_t kTableEntry = 8;
constexpr uint32_t kDataEntry = 16;
// In an entry's first field this bit marks the offset of a string rather than a number; in its
// second field it marks the offset of a further table rather than of a data entry.
constexpr uint32_t kHighBit = 0x80000000u;
// Bounds on the work a damaged tree can cause: tables whose entries point at each other
// multiply the entries visited.
constexpr size_t kResourceLimit = 65536;
constexpr size_t kEntryVisitLimit = 1 << 20;

const uint8_t* at(const std::string& s, size_t offset) { return reinterpret_cast<const uint8_t*>(s.data()) + offset; }

// Walks the tree depth first: table() calls itself for types and names, and leaf() appends one
// finished Resource per language entry. Offsets count from the start of the tree bytes, and the
// first damage found ends the whole walk with false. The image and tree are held by reference, so
// both must outlive the reader.
class TreeReader {
public:
    TreeReader(const Image& image, const std::string& tree, std::vector<Resource>* out)
        : image_(image), tree_(tree), out_(out) {}

    bool table(uint32_t offset, int level, const Resource& path) {
        // Comparing before subtracting keeps the unsigned difference from wrapping; adding the
        // header size to offset instead could overflow.
        if (offset > tree_.size() || tree_.size() - offset < kTableHeader) return false;
        uint32_t count = uint32_t{load_le16(at(tree_, offset + 12))} + load_le16(at(tree_, offset + 14));
        // Checking the count once here lets the loop read entries without further bounds tests.
        // With 40 bytes from offset on, 24 remain after the header, so a count of 4 is refused and
        // 3 passes.
        if ((tree_.size() - offset - kTableHeader) / kTableEntry < count) return false;
        for (uint32_t i = 0; i < count; ++i) {
            if (++visited_ > kEntryVisitLimit) return false;
            const uint8_t* entry = at(tree_, offset + kTableHeader + i * kTableEntry);
            // A fresh copy for each entry, because leaf() moves from it and siblings must start
            // from the same path.
            Resource here = path;
            ResourceName key;
            if (!name(load_le32(entry), &key)) return false;
            uint32_t target = load_le32(entry + 4);
            if (level == 0) here.type = key;
            if (level == 1) here.name = key;
            if (level < 2) {
                // Types and names must lead to a table. Since level grows with each call and stops
                // at 2, tables that point back at themselves cannot recurse without end.
                if (!(target & kHighBit) || !table(target & ~kHighBit, level + 1, here)) return false;
                continue;
            }
            // A language must lead to a data entry and be a number that fits the 16-bit field it
            // is narrowed to.
            if ((target & kHighBit) || !key.text.empty() || key.id > 0xFFFF) return false;
            here.language = static_cast<uint16_t>(key.id);
            if (!leaf(target, &here)) return false;
        }
        return true;
    }

private:
    // Decodes an entry's first field into key, which the caller passes in empty: a number is
    // stored as it is, a string is read as a 16-bit length followed by that many UTF-16 units.
    bool name(uint32_t field, ResourceName* key) {
        if (!(field & kHighBit)) {
            key->id = field;
            return true;
        }
        uint32_t offset = field & ~kHighBit;
        if (offset > tree_.size() || tree_.size() - offset < 2) return false;
        uint32_t length = load_le16(at(tree_, offset));
        // An empty string is refused because ResourceName uses empty text to mean a number.
        if (length == 0 || (tree_.size() - offset - 2) / 2 < length) return false;
        key->text.resize(length);
        for (uint32_t i = 0; i < length; ++i) key->text[i] = static_cast<char16_t>(load_le16(at(tree_, offset + 2 + 2 * i)));
        return true;
    }

    bool leaf(uint32_t offset, Resource* r) {
        if (offset > tree_.size() || tree_.size() - offset < kDataEntry || out_->size() >= kResourceLimit) return false;
        uint32_t rva = load_le32(at(tree_, offset)), size = load_le32(at(tree_, offset + 4));
        r->code_page = load_le32(at(tree_, offset + 8));
        // Unlike the other offsets in the tree, this one is an address in the image, so the data
        // is fetched through the image and not from tree_.
        if (!image_.read_rva(rva, size, &r->data)) return false;
        out_->push_back(std::move(*r));
        return true;
    }

    const Image& image_;
    const std::string& tree_;
    std::vector<Resource>* out_;
    // Counts entries over the whole walk, not per table, so that shared tables are charged each
    // time they are reached.
    size_t visited_ = 0;
};

char16_t upper(char16_t c) { return c >= 'a' && c <= 'z' ? static_cast<char16_t>(c - 'a' + 'A') : c; }

// The loader's order: string names before numbers.
bool name_less(const ResourceName& a, const ResourceName& b) {
    // Exactly one of the two is a string here, and that one sorts first.
    if (a.text.empty() != b.text.empty()) return !a.text.empty();
    if (a.text.empty()) return a.id < b.id;
    return std::lexicographical_compare(a.text.begin(), a.text.end(), b.text.begin(), b.text.end(),
                                        [](char16_t x, char16_t y) { return upper(x) < upper(y); });
}

// The table and string offsets stay 0 until the layout pass of build_resource_section fills them
// in.
struct NameNode {
    ResourceName name;
    std::vector<size_t> languages;  // indexes into the resources
    uint32_t table = 0, string = 0;
};
struct TypeNode {
    ResourceName name;
    std::vector<NameNode> names;
    uint32_t table = 0, string = 0;
};

uint32_t align8(uint32_t v) { return (v + 7) & ~7u; }

// Fills a zeroed buffer of fixed size, so padding and header fields that are not written stay
// zero. Writes are not bounds-checked: positions must come from the layout that gave the size.
class SectionWriter {
public:
    explicit SectionWriter(uint32_t size) : bytes_(size, '\0') {}
    void u16(uint32_t at, uint32_t v) { zip::store_le16(p(at), static_cast<uint16_t>(v)); }
    void u32(uint32_t at, uint32_t v) { zip::store_le32(p(at), v); }
    void table_header(uint32_t at, uint32_t named, uint32_t numbered) {
        u16(at + 12, named);
        u16(at + 14, numbered);
    }
    uint32_t name_field(const ResourceName& n, uint32_t string) const { return n.text.empty() ? n.id : string | kHighBit; }
    // A numbered name has no string, and its offset is shared with what follows.
    void string(uint32_t at, const std::u16string& text) {
        if (text.empty()) return;
        u16(at, static_cast<uint32_t>(text.size()));
        for (size_t i = 0; i < text.size(); ++i) u16(at + 2 + 2 * static_cast<uint32_t>(i), text[i]);
    }
    void copy(uint32_t at, const std::string& data) { std::copy(data.begin(), data.end(), bytes_.begin() + at); }
    // Moves the buffer out, so it must be the last call on the writer.
    std::string take() { return std::move(bytes_); }

private:
    uint8_t* p(uint32_t at) { return reinterpret_cast<uint8_t*>(bytes_.data()) + at; }
    std::string bytes_;
};

template <typename Node>
uint32_t named_count(const std::vector<Node>& nodes) {
    return static_cast<uint32_t>(std::count_if(nodes.begin(), nodes.end(), [](const Node& n) { return !n.name.text.empty(); }));
}

// A length word plus two bytes per unit, with no terminator: a four-letter name takes 10 bytes.
uint32_t string_size(const ResourceName& n) { return n.text.empty() ? 0 : 2 + 2 * static_cast<uint32_t>(n.text.size()); }

}  // namespace

// No directory gives an empty list and no fault. After BadResources, out may still hold the
// resources read before the damage.
Fault read_resources(const Image& image, std::vector<Resource>* out) {
    out->clear();
    Directory d = image.directory(kDirectoryResources);
    if (d.size == 0) return Fault::None;
    std::string tree;
    if (!image.read_rva(d.rva, d.size, &tree)) return Fault::BadResources;
    TreeReader reader(image, tree, out);
    return reader.table(0, 0, Resource()) ? Fault::None : Fault::BadResources;
}

// Works in three passes: sort and group the resources into a tree, assign every offset, then
// write. The list is taken by value because it is sorted here. Resources with the same type, name
// and language each keep an entry, in their given order. An empty list gives a bare 16-byte root
// table.
std::string build_resource_section(std::vector<Resource> resources, uint32_t section_rva) {
    std::stable_sort(resources.begin(), resources.end(), [](const Resource& a, const Resource& b) {
        if (!(a.type == b.type)) return name_less(a.type, b.type);
        if (!(a.name == b.name)) return name_less(a.name, b.name);
        return a.language < b.language;
    });
    std::vector<TypeNode> types;
    for (size_t i = 0; i < resources.size(); ++i) {
        const Resource& r = resources[i];
        // Comparing with the last node alone is enough because sorting has put equal types next to
        // each other; names work the same way.
        if (types.empty() || !(types.back().name == r.type)) types.push_back(TypeNode{r.type, {}});
        std::vector<NameNode>& names = types.back().names;
        if (names.empty() || !(names.back().name == r.name)) names.push_back(NameNode{r.name, {}});
        names.back().languages.push_back(i);
    }

    // Offsets: the tables level by level, the data entries, the strings, the data.
    uint32_t offset = kTableHeader + kTableEntry * static_cast<uint32_t>(types.size());
    // For a single resource with numbered type and name, the root fills 0 to 23, the type's table
    // starts at 24, the name's table at 48, the data entry at 72 and the data at 88.
    for (TypeNode& t : types) {
        t.table = offset;
        offset += kTableHeader + kTableEntry * static_cast<uint32_t>(t.names.size());
    }
    for (TypeNode& t : types)
        for (NameNode& n : t.names) {
            n.table = offset;
            offset += kTableHeader + kTableEntry * static_cast<uint32_t>(n.languages.size());
        }
    uint32_t entries = offset;
    offset += kDataEntry * static_cast<uint32_t>(resources.size());
    for (TypeNode& t : types) {
        t.string = offset;
        offset += string_size(t.name);
        for (NameNode& n : t.names) {
            n.string = offset;
            offset += string_size(n.name);
        }
    }
    std::vector<uint32_t> data_at(resources.size());
    for (size_t i = 0; i < resources.size(); ++i) {
        // Moves offset itself up as well, so the padding is counted: 5 bytes of data at 88 end at
        // 93, and the next piece starts at 96.
        data_at[i] = offset = align8(offset);
        offset += static_cast<uint32_t>(resources[i].data.size());
    }

    SectionWriter w(offset);
    // The header only counts string and numbered entries; the sort has already placed the strings
    // first, as the counts imply.
    w.table_header(0, named_count(types), static_cast<uint32_t>(types.size()) - named_count(types));
    for (size_t ti = 0; ti < types.size(); ++ti) {
        const TypeNode& t = types[ti];
        uint32_t entry = kTableHeader + kTableEntry * static_cast<uint32_t>(ti);
        w.u32(entry, w.name_field(t.name, t.string));
        w.u32(entry + 4, t.table | kHighBit);
        w.string(t.string, t.name.text);
        w.table_header(t.table, named_count(t.names), static_cast<uint32_t>(t.names.size()) - named_count(t.names));
        for (size_t ni = 0; ni < t.names.size(); ++ni) {
            const NameNode& n = t.names[ni];
            uint32_t name_entry = t.table + kTableHeader + kTableEntry * static_cast<uint32_t>(ni);
            w.u32(name_entry, w.name_field(n.name, n.string));
            w.u32(name_entry + 4, n.table | kHighBit);
            w.string(n.string, n.name.text);
            w.table_header(n.table, 0, static_cast<uint32_t>(n.languages.size()));
            for (size_t li = 0; li < n.languages.size(); ++li) {
                size_t index = n.languages[li];
                uint32_t language_entry = n.table + kTableHeader + kTableEntry * static_cast<uint32_t>(li);
                // Data entries lie in the order of the sorted list, so a resource's index gives
                // its place directly.
                uint32_t data_entry = entries + kDataEntry * static_cast<uint32_t>(index);
                w.u32(language_entry, resources[index].language);
                w.u32(language_entry + 4, data_entry);
                // The one field that holds an image address: with the section at 0x5000, data at
                // offset 88 is written as 0x5058. The bytes are therefore valid only at
                // section_rva.
                w.u32(data_entry, section_rva + data_at[index]);
                w.u32(data_entry + 4, static_cast<uint32_t>(resources[index].data.size()));
                w.u32(data_entry + 8, resources[index].code_page);
                w.copy(data_at[index], resources[index].data);
            }
        }
    }
    return w.take();
}

}  // namespace pe
