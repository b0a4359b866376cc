// Reading a PE file's headers and rebuilding it around a new resource section.
#include "apps/pe_image.h"

#include <algorithm>
#include <cstring>

#include "archive/zip_records.h"

namespace pe {

namespace {

using zip::load_le16;
using zip::load_le32;
using zip::store_le32;

constexpr uint32_t kDosHeaderSize = 64;  // "MZ" ... the offset of the PE headers at 0x3C
constexpr uint16_t kOptionalPe32 = 0x10B;
constexpr uint16_t kOptionalPe32Plus = 0x20B;
// Offsets in the COFF header (after "PE\0\0") and the optional header; the two optional
// header kinds differ only from the stack sizes on, which come before the directories.
constexpr uint32_t kCoffSectionCount = 2;
constexpr uint32_t kCoffSymbolTable = 8;
constexpr uint32_t kCoffOptionalSize = 16;
constexpr uint32_t kCoffSize = 20;
constexpr uint32_t kOptionalInitializedData = 8;
constexpr uint32_t kOptionalSectionAlignment = 32;
constexpr uint32_t kOptionalFileAlignment = 36;
constexpr uint32_t kOptionalImageSize = 56;
constexpr uint32_t kOptionalHeadersSize = 60;
constexpr uint32_t kOptionalSubsystem = 68;
constexpr uint32_t kPe32DirectoryCount = 92;
constexpr uint32_t kPe32PlusDirectoryCount = 108;
constexpr uint32_t kSectionHeaderSize = 40;
// Windows loads at most 96 sections.
constexpr uint32_t kSectionLimit = 96;
constexpr uint32_t kInitializedData = 0x40;
// A new resource section: initialised data, readable.
constexpr uint32_t kResourceCharacteristics = 0x40000040;

// fault_text uses the fault's numeric value as the index, so the order here must follow the order
// of the Fault values.
const char* const kFaultTexts[] = {
    "",
    "is not a Windows program (no PE header)",
    "is cut short: its headers reach past its end",
    "has an optional header that is neither PE32 nor PE32+",
    "has an inconsistent section table",
    "has a damaged resource directory",
    "has a section other than the relocations after its resources, which cannot move",
    "has no resources and no room in its headers for a resource section",
};

// Works only for a power of two, which parse makes sure of for both alignments: 0x1234 aligned to
// 0x200 is 0x1433 with its low nine bits cleared, 0x1400. A value within one alignment of 4 GB
// would wrap to 0.
uint32_t align_up(uint32_t value, uint32_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }
// Zero needs its own test, because 0 & (v - 1) is 0 as well.
bool power_of_two(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Neither form checks the offset; the caller must have compared it with the size first.
const uint8_t* at(const std::string& s, uint32_t offset) { return reinterpret_cast<const uint8_t*>(s.data()) + offset; }
uint8_t* at(std::string& s, uint32_t offset) { return reinterpret_cast<uint8_t*>(s.data()) + offset; }

// Writes only the four fields that a rebuild changes. Name and characteristics stay as the header
// holds them.
void store_section(std::string& file, uint32_t header, const Section& s) {
    store_le32(at(file, header + 8), s.virtual_size);
    store_le32(at(file, header + 12), s.virtual_address);
    store_le32(at(file, header + 16), s.raw_size);
    store_le32(at(file, header + 20), s.raw_offset);
}

}  // namespace

const char* fault_text(Fault fault) { return kFaultTexts[static_cast<int>(fault)]; }

// Keeps a pointer to bytes, not a copy, so the string must outlive this object and stay unchanged
// while it is used. bytes may be just the start of the file as long as it holds the headers:
// section data is checked against file_size, not against bytes.
Fault Image::parse(const std::string& bytes, uint64_t file_size) {
    bytes_ = &bytes;
    sections_.clear();
    resource_section_ = -1;
    if (bytes.size() < kDosHeaderSize || bytes[0] != 'M' || bytes[1] != 'Z') return Fault::NotPe;
    pe_ = load_le32(at(bytes, 0x3C));
    // The size is at least 64 here, so the subtraction cannot wrap, and the four signature bytes
    // are inside before they are compared.
    if (pe_ > bytes.size() - 4 || std::memcmp(at(bytes, pe_), "PE\0\0", 4) != 0) return Fault::NotPe;
    // Headers that overlap the DOS header's 64 bytes would have the rebuild's edits
    // rewrite the field that points at them.
    if (pe_ < kDosHeaderSize) return Fault::BadLayout;
    uint32_t coff = pe_ + 4;
    if (coff + kCoffSize > bytes.size()) return Fault::Truncated;
    optional_ = coff + kCoffSize;
    uint32_t optional_size = load_le16(at(bytes, coff + kCoffOptionalSize));
    if (optional_ + 2 > bytes.size()) return Fault::Truncated;
    uint16_t magic = load_le16(at(bytes, optional_));
    uint32_t count_field = magic == kOptionalPe32 ? kPe32DirectoryCount
                           : magic == kOptionalPe32Plus ? kPe32PlusDirectoryCount : 0;
    if (count_field == 0) return Fault::UnknownOptional;
    // The directory table follows its count field directly. This test also covers the alignment,
    // size and subsystem fields read below, which all lie before the count.
    if (optional_size < count_field + 4 || optional_ + optional_size > bytes.size()) return Fault::Truncated;
    directories_ = optional_ + count_field + 4;
    directory_count_ = load_le32(at(bytes, optional_ + count_field));
    // A PE32 optional header of 224 bytes has room for (224 - 92 - 4) / 8 = 16 directories. A
    // larger count would make directory() read section headers as directories.
    if (directory_count_ > (optional_size - count_field - 4) / 8) return Fault::BadLayout;
    section_alignment_ = load_le32(at(bytes, optional_ + kOptionalSectionAlignment));
    file_alignment_ = load_le32(at(bytes, optional_ + kOptionalFileAlignment));
    headers_size_ = load_le32(at(bytes, optional_ + kOptionalHeadersSize));
    subsystem_ = load_le16(at(bytes, optional_ + kOptionalSubsystem));
    // align_up needs powers of two.
    if (!power_of_two(section_alignment_) || !power_of_two(file_alignment_) || file_alignment_ > section_alignment_)
        return Fault::BadLayout;

    uint32_t count = load_le16(at(bytes, coff + kCoffSectionCount));
    section_table_ = optional_ + optional_size;
    if (count == 0 || count > kSectionLimit) return Fault::BadLayout;
    if (section_table_ + count * kSectionHeaderSize > bytes.size()) return Fault::Truncated;
    // The section table must lie within the declared headers, and these within the file, because
    // section data may start right after them.
    if (section_table_ + count * kSectionHeaderSize > headers_size_ || headers_size_ > file_size)
        return Fault::BadLayout;
    image_end_ = headers_size_;
    // The headers take the image's first bytes in memory too.
    uint32_t memory_end = headers_size_;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* h = at(bytes, section_table_ + i * kSectionHeaderSize);
        Section s;
        std::memcpy(s.name, h, 8);
        s.virtual_size = load_le32(h + 8);
        s.virtual_address = load_le32(h + 12);
        s.raw_size = load_le32(h + 16);
        s.raw_offset = load_le32(h + 20);
        s.characteristics = load_le32(h + 36);
        // Sections follow each other in memory; their data lies inside the file.
        if (s.virtual_address < memory_end || s.virtual_address % section_alignment_ != 0 ||
            uint64_t{s.virtual_address} + s.extent() > memory_limit())
            return Fault::BadLayout;
        if (s.raw_size != 0 && (s.raw_offset < headers_size_ || uint64_t{s.raw_offset} + s.raw_size > file_size))
            return Fault::BadLayout;
        memory_end = s.virtual_address + s.extent();
        // Tracks the furthest end of any section's data, as the sections need not be in file
        // order. What lies beyond is not part of the image, and rebuild carries it over
        // separately.
        if (s.raw_size != 0 && s.raw_offset + s.raw_size > image_end_) image_end_ = s.raw_offset + s.raw_size;
        sections_.push_back(s);
    }
    Directory resources = directory(kDirectoryResources);
    // The resources must start a section and fit in its file data, since rebuild replaces that
    // section as a whole. A program without resources keeps -1, and rebuild then adds a section.
    if (resources.size != 0) {
        for (size_t i = 0; i < sections_.size(); ++i)
            if (sections_[i].virtual_address == resources.rva && resources.size <= sections_[i].raw_size)
                resource_section_ = static_cast<int>(i);
        if (resource_section_ < 0) return Fault::BadResources;
    }
    return Fault::None;
}

Directory Image::directory(int index) const {
    Directory d;
    // The cast turns a negative index into a huge one, so a single test refuses both ends. Such an
    // index gives a default Directory rather than an error.
    if (static_cast<uint32_t>(index) >= directory_count_) return d;
    d.rva = load_le32(at(*bytes_, directories_ + 8 * index));
    d.size = load_le32(at(*bytes_, directories_ + 8 * index + 4));
    return d;
}

// Copies size bytes from the section that holds rva. It returns false, with *out untouched, when
// no section holds the address or the range leaves the section's mapped data.
bool Image::read_rva(uint32_t rva, uint32_t size, std::string* out) const {
    for (const Section& s : sections_) {
        if (rva < s.virtual_address) continue;
        uint32_t inside = rva - s.virtual_address;
        // The loader maps a section's file data only up to its size in memory.
        const uint32_t mapped = std::min(s.raw_size, s.extent());
        // Empty data may sit at a section's very end (a resource of 0 bytes laid out last).
        if (inside > mapped || (inside == mapped && size != 0)) continue;
        // A range that starts in this section but runs past its data fails at once; it is not
        // continued in the next section.
        if (size > mapped - inside) return false;
        uint64_t offset = uint64_t{s.raw_offset} + inside;
        // parse compared the section with the file's full size, so the data can still lie beyond
        // the bytes at hand.
        if (offset + size > bytes_->size()) return false;
        out->assign(*bytes_, static_cast<size_t>(offset), size);
        return true;
    }
    return false;
}

// Where the resource section starts or would start. Addresses inside resource data depend on it,
// so data for rebuild has to be laid out for this value. With a last section at 0x5000, an extent
// of 0x1234 and an alignment of 0x1000, a new one goes to 0x7000.
uint32_t Image::resource_rva() const {
    if (resource_section_ >= 0) return sections_[resource_section_].virtual_address;
    const Section& last = sections_.back();
    return align_up(last.virtual_address + last.extent(), section_alignment_);
}

// Copies the file up to the resources, lays the new resources and the relocations after them,
// appends what followed the image, then corrects the headers. *out is assigned only at the end, so
// a fault leaves it as it was.
Fault Image::rebuild(const std::string& resources, std::string* out) const {
    const std::string& file = *bytes_;
    // Headers alone were enough for parse, but here all section data must be present.
    if (image_end_ > file.size()) return Fault::Truncated;
    Directory relocations = directory(kDirectoryRelocations);
    std::vector<Section> layout = sections_;
    size_t first_moved = sections_.size();
    if (resource_section_ >= 0) {
        first_moved = static_cast<size_t>(resource_section_) + 1;
        // Growing resources push later sections to new addresses. Only the relocations can follow,
        // because the loader finds them through their directory entry; code and data are referred
        // to by fixed addresses.
        for (size_t i = first_moved; i < sections_.size(); ++i)
            if (sections_[i].virtual_address != relocations.rva || relocations.size == 0 ||
                sections_[i].raw_offset < sections_[resource_section_].raw_offset)
                return Fault::ResourcesNotLast;
    } else {
        // The table grows by one header of 40 bytes, which must overwrite no section's data and
        // stay inside the headers' declared size.
        uint32_t table_end = section_table_ + static_cast<uint32_t>(sections_.size() + 1) * kSectionHeaderSize;
        for (const Section& s : sections_)
            if (s.raw_size != 0 && s.raw_offset < table_end) return Fault::NoRoomForSection;
        if (table_end > headers_size_) return Fault::NoRoomForSection;
        Section added;
        std::memcpy(added.name, ".rsrc", 5);
        added.virtual_address = resource_rva();
        added.characteristics = kResourceCharacteristics;
        layout.push_back(added);
    }
    size_t resource_index = resource_section_ >= 0 ? static_cast<size_t>(resource_section_) : layout.size() - 1;

    // Everything before the resources' data (or before the image's end) stays.
    uint32_t cut = resource_section_ >= 0 ? sections_[resource_index].raw_offset : image_end_;
    // Data of an earlier section that lies behind the cut would be lost, as only the bytes before
    // it are kept.
    for (size_t i = 0; i < resource_index && i < sections_.size(); ++i)
        if (sections_[i].raw_size != 0 && sections_[i].raw_offset + sections_[i].raw_size > cut)
            return Fault::ResourcesNotLast;
    std::string rebuilt = file.substr(0, cut);
    rebuilt.resize(align_up(cut, file_alignment_), '\0');
    uint32_t memory = layout[resource_index].virtual_address;
    for (size_t i = resource_index; i < layout.size(); ++i) {
        Section& s = layout[i];
        const std::string* data = nullptr;
        std::string moved;
        if (i == resource_index) {
            data = &resources;
            // The memory size is the exact length, while the file size is rounded up: 0x1234 bytes
            // with a file alignment of 0x200 take 0x1400 in the file.
            s.virtual_size = static_cast<uint32_t>(resources.size());
        } else {
            // The old position comes from sections_, because the entry in layout is about to get
            // its new one.
            moved = file.substr(sections_[i].raw_offset, sections_[i].raw_size);
            data = &moved;
        }
        s.virtual_address = memory;
        s.raw_offset = static_cast<uint32_t>(rebuilt.size());
        s.raw_size = align_up(static_cast<uint32_t>(data->size()), file_alignment_);
        rebuilt += *data;
        rebuilt.resize(s.raw_offset + s.raw_size, '\0');
        if (uint64_t{memory} + s.extent() > memory_limit()) return Fault::BadLayout;
        // After the last section this is the aligned end of the whole image, which is stored as
        // the image size below.
        memory = align_up(memory + s.extent(), section_alignment_);
    }
    uint32_t new_end = static_cast<uint32_t>(rebuilt.size());

    // What followed the image (a symbol table, other data) comes along, except a
    // certificate table: the edits break its signature.
    Directory security = directory(kDirectorySecurity);
    uint64_t tail_end = file.size();
    // The security directory holds a file offset where other directories hold an address, so it is
    // compared with file positions. Everything from that offset on is dropped.
    if (security.size != 0 && security.rva >= image_end_ && security.rva <= file.size()) tail_end = security.rva;
    rebuilt.append(file, image_end_, static_cast<size_t>(tail_end - image_end_));

    // The headers.
    zip::store_le16(at(rebuilt, pe_ + 4 + kCoffSectionCount), static_cast<uint16_t>(layout.size()));
    for (size_t i = resource_index; i < layout.size(); ++i) {
        uint32_t header = section_table_ + static_cast<uint32_t>(i) * kSectionHeaderSize;
        // Only an added section has an index this high. Its header place may hold old bytes, so it
        // is cleared before the name and characteristics are set.
        if (i >= sections_.size()) {
            std::memset(at(rebuilt, header), 0, kSectionHeaderSize);
            std::memcpy(at(rebuilt, header), layout[i].name, 8);
            store_le32(at(rebuilt, header + 36), layout[i].characteristics);
        }
        store_section(rebuilt, header, layout[i]);
    }
    // The header's total is changed by the difference between the old and new layouts, not
    // computed afresh. The difference is signed because the new resources may be smaller.
    int64_t initialized = 0;
    for (const Section& s : sections_)
        if (s.characteristics & kInitializedData) initialized -= s.raw_size;
    for (const Section& s : layout)
        if (s.characteristics & kInitializedData) initialized += s.raw_size;
    uint8_t* initialized_field = at(rebuilt, optional_ + kOptionalInitializedData);
    store_le32(initialized_field, static_cast<uint32_t>(load_le32(initialized_field) + initialized));
    store_le32(at(rebuilt, optional_ + kOptionalImageSize), memory);
    uint32_t symbols = load_le32(at(rebuilt, pe_ + 4 + kCoffSymbolTable));
    // The symbol table pointer is a file offset and moves with the tail: with an image end of
    // 0x8800 that becomes 0x9200, 0x9000 turns into 0x9A00. A pointer of 0, meaning no table, is
    // below the image end and stays.
    if (symbols >= image_end_) store_le32(at(rebuilt, pe_ + 4 + kCoffSymbolTable), symbols - image_end_ + new_end);
    // Without a directory entry for resources, the two stores below would write into whatever
    // follows the table.
    if (directory_count_ <= kDirectoryResources) return Fault::BadLayout;
    store_le32(at(rebuilt, directories_ + 8 * kDirectoryResources), layout[resource_index].virtual_address);
    store_le32(at(rebuilt, directories_ + 8 * kDirectoryResources + 4), static_cast<uint32_t>(resources.size()));
    if (resource_index + 1 < layout.size())
        store_le32(at(rebuilt, directories_ + 8 * kDirectoryRelocations), layout[resource_index + 1].virtual_address);
    // The certificate table was not copied, so its entry must not point to it any longer.
    if (security.size != 0) {
        store_le32(at(rebuilt, directories_ + 8 * kDirectorySecurity), 0);
        store_le32(at(rebuilt, directories_ + 8 * kDirectorySecurity + 4), 0);
    }
    // The old checksum does not fit the changed bytes.
    store_le32(at(rebuilt, checksum_offset()), 0);
    *out = std::move(rebuilt);
    return Fault::None;
}

// Adds the next bytes of the file, which may come in pieces of any length, even odd ones:
// position_ runs on between calls and decides which half of a word a byte belongs to.
void ImageChecksum::add(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i, ++position_) {
        // The checksum field's own four bytes are left out but still counted in the position. The
        // test needs unsigned arithmetic, so that positions before the field wrap to large values.
        if (position_ - field_ < 4) continue;
        // Words are little-endian: 0x12 at an even position and 0x34 after it add 0x3412.
        sum_ += (position_ & 1) ? uint64_t{bytes[i]} << 8 : bytes[i];
    }
}

uint32_t ImageChecksum::value() const {
    // Folding the carries of the whole sum at the end gives what folding after every
    // word gives: both are the one's-complement sum of the words.
    uint64_t sum = sum_;
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    // Folding can take two rounds: 0x2FFFF becomes 0x10001, then 2. The number of bytes is added
    // last, so value() is right only after the whole file has gone through add.
    return static_cast<uint32_t>(sum + position_);
}

}  // namespace pe
