#pragma once
// A Windows program image (PE32 or PE32+) as qvsfx-make reads and edits it: the headers,
// the section table and the data directories, and a rebuild of the file with a new
// resource section.
//
// The rebuild keeps every section before the resource section byte for byte. The
// resource section keeps its address and takes its new size; a section after it may
// only be the base-relocation table, which nothing addresses but its data directory, so
// it moves up or down behind the new resources. A stub without resources gets a new
// last section. SizeOfImage, SizeOfInitializedData, the resource and relocation
// directories follow; a certificate table (a signature, which the edits would break) is
// dropped. The checksum is left zero: it covers the whole output file, so it is computed
// once the archive is behind the image (ImageChecksum).
#include <cstdint>
#include <string>
#include <vector>

namespace pe {

enum class Fault {
    None,
    NotPe,            // no "MZ" header or no "PE" signature where it points
    Truncated,        // a header or the section table reaches past the end of the file
    UnknownOptional,  // neither PE32 nor PE32+
    BadLayout,        // alignments, section table or section data inconsistent
    BadResources,     // the resource directory is damaged
    ResourcesNotLast, // a section other than the relocations follows the resources
    NoRoomForSection, // no resources and no room in the headers for a new section
};
// The message of a fault, to follow the stub's name.
const char* fault_text(Fault fault);

constexpr int kDirectoryResources = 2;
constexpr int kDirectorySecurity = 4;
constexpr int kDirectoryRelocations = 5;

constexpr uint16_t kSubsystemGui = 2;
constexpr uint16_t kSubsystemConsole = 3;

struct Section {
    char name[9] = {};
    uint32_t virtual_size = 0;
    uint32_t virtual_address = 0;
    uint32_t raw_size = 0;
    uint32_t raw_offset = 0;
    uint32_t characteristics = 0;
    // What the section takes in memory: its virtual size, or its raw size when that is 0.
    uint32_t extent() const { return virtual_size ? virtual_size : raw_size; }
};

struct Directory {
    uint32_t rva = 0;
    uint32_t size = 0;
};

class Image {
public:
    // bytes: the file, or its first part; file_size: the whole file's size. Section data
    // must lie inside file_size; read_rva reads only what bytes holds.
    Fault parse(const std::string& bytes, uint64_t file_size);

    uint16_t subsystem() const { return subsystem_; }
    const std::vector<Section>& sections() const { return sections_; }
    Directory directory(int index) const;
    // The end of the last section's data in the file (the image without what follows).
    uint32_t image_end() const { return image_end_; }
    // The file offset of the CheckSum field.
    uint32_t checksum_offset() const { return optional_ + kOptionalCheckSum; }

    // Copies size bytes at rva from the file; false when they are not all in one
    // section's file data as the loader maps it (up to the section's size in memory) or
    // not in the bytes held.
    bool read_rva(uint32_t rva, uint32_t size, std::string* out) const;

    // Where the rebuilt resource section starts in memory: resource data entries hold
    // addresses, so the section's bytes are built for it.
    uint32_t resource_rva() const;
    // The file with the resource section replaced by resources (built for
    // resource_rva()), checksum zero.
    Fault rebuild(const std::string& resources, std::string* out) const;

private:
    static constexpr uint32_t kOptionalCheckSum = 64;
    // Where a section may end in memory at most: aligned up, the end must still be a
    // 32-bit address, or the resources placed after it would wrap to the image's start.
    uint64_t memory_limit() const { return (uint64_t{1} << 32) - section_alignment_; }
    const std::string* bytes_ = nullptr;
    uint32_t pe_ = 0;        // offset of "PE\0\0"
    uint32_t optional_ = 0;  // offset of the optional header
    uint32_t directories_ = 0;
    uint32_t directory_count_ = 0;
    uint32_t section_table_ = 0;
    uint32_t headers_size_ = 0;
    uint32_t section_alignment_ = 0;
    uint32_t file_alignment_ = 0;
    uint16_t subsystem_ = 0;
    uint32_t image_end_ = 0;
    int resource_section_ = -1;
    std::vector<Section> sections_;
};

// The PE checksum over a whole file, fed in pieces in file order: the 16-bit
// little-endian words summed with the carries folded back in, the CheckSum field itself
// counted as zero, plus the file's length.
class ImageChecksum {
public:
    explicit ImageChecksum(uint64_t field_offset) : field_(field_offset) {}
    void add(const uint8_t* bytes, size_t count);
    uint32_t value() const;

private:
    uint64_t field_;
    uint64_t position_ = 0;
    uint64_t sum_ = 0;
};

}  // namespace pe
