// Taking an existing ZIP archive as it is: its members' bytes are copied unchanged
// (local headers, data, data descriptors), and only the offsets that the central
// directory and the end record hold are moved to count from the start of the new file.
//
// Data in front of the archive is recognised the usual way: the central directory ends
// where the end record starts, so its real position less its recorded offset is the
// amount by which every recorded offset falls short. Whatever lies before the first
// member (an older stub, for instance) is left out.
#include <algorithm>
#include <cstring>

#include "apps/qvsfx_make.h"
#include "archive/zip_records.h"

namespace make {

namespace {

constexpr uint32_t kZip64Locator = 0x07064B50;
constexpr uint32_t kZip64LocatorSize = 20;
constexpr uint32_t kMaxComment = 0xFFFF;

class Input {
public:
    explicit Input(const std::string& path) : path_(path) {
        handle_ = fs::fs_open(path.c_str(), fs::kGenericRead, fs::kShareRead, fs::kOpenExisting, fs::kAttrNormal);
    }
    ~Input() {
        if (handle_ != fs::kInvalidHandle) fs::fs_close(handle_);
    }
    bool is_open() const { return handle_ != fs::kInvalidHandle; }
    bool size(uint64_t* bytes) {
        uint32_t end = 0;
        if (fs::fs_seek(handle_, 0, &end, fs::kSeekEnd) != 0) return false;
        *bytes = end;
        return true;
    }
    // Exactly count bytes at position.
    bool read_at(uint64_t position, void* buffer, uint32_t count) {
        uint32_t got = 0;
        return seek_to(handle_, position) && fs::fs_read(handle_, buffer, count, &got) == 0 && got == count;
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    fs::Handle handle_ = fs::kInvalidHandle;
};

struct EndFound {
    uint64_t position = 0;
    uint8_t record[zip::kEndSize] = {};
    std::string comment;
};

// The end record: the last one whose comment reaches exactly to the end of the file,
// else the last one whose comment fits (bytes after it are dropped).
bool find_end(Input& in, uint64_t size, EndFound* found) {
    uint32_t tail_size = static_cast<uint32_t>(std::min<uint64_t>(size, zip::kEndSize + kMaxComment));
    std::string tail(tail_size, '\0');
    if (tail_size < zip::kEndSize || !in.read_at(size - tail_size, tail.data(), tail_size)) return false;
    const auto* t = reinterpret_cast<const uint8_t*>(tail.data());
    int64_t fitting = -1;
    for (int64_t p = tail_size - zip::kEndSize; p >= 0; --p) {
        if (zip::load_le32(t + p) != zip::kEndSignature) continue;
        uint32_t comment = zip::load_le16(t + p + zip::kEndCommentLength);
        uint64_t end = static_cast<uint64_t>(p) + zip::kEndSize + comment;
        if (end == tail_size) {
            fitting = p;
            break;
        }
        if (end < tail_size && fitting < 0) fitting = p;
    }
    if (fitting < 0) return false;
    found->position = size - tail_size + static_cast<uint64_t>(fitting);
    std::memcpy(found->record, t + fitting, zip::kEndSize);
    found->comment = tail.substr(static_cast<size_t>(fitting) + zip::kEndSize,
                                 zip::load_le16(found->record + zip::kEndCommentLength));
    return true;
}

}  // namespace

bool wrap_zip(Output& out, const Settings& settings) {
    Input in(settings.input);
    const char* name = settings.input.c_str();
    if (!in.is_open()) return fail("cannot read %s", name);
    uint64_t size = 0;
    if (!in.size(&size)) return fail("cannot read %s", name);
    EndFound end;
    if (!find_end(in, size, &end)) return fail("%s is not a ZIP archive (no end record)", name);
    const uint8_t* e = end.record;
    uint32_t entries = zip::load_le16(e + zip::kEndEntriesTotal);
    uint32_t directory_size = zip::load_le32(e + zip::kEndDirectorySize);
    uint32_t directory_offset = zip::load_le32(e + zip::kEndDirectoryOffset);
    if (zip::load_le16(e + zip::kEndDisk) != 0 || zip::load_le16(e + zip::kEndDirectoryDisk) != 0 ||
        zip::load_le16(e + zip::kEndEntriesHere) != entries)
        return fail("%s is a spanned archive; give the whole archive in one file", name);
    uint8_t locator[4];
    if (entries == 0xFFFF || directory_size == 0xFFFFFFFF || directory_offset == 0xFFFFFFFF ||
        (end.position >= kZip64LocatorSize && in.read_at(end.position - kZip64LocatorSize, locator, 4) &&
         zip::load_le32(locator) == kZip64Locator))
        return fail("%s is a Zip64 archive, which a self-extractor cannot read", name);
    if (entries >= kMemberLimit)
        return fail("%s holds %u members; a self-extractor reads at most %u", name, entries, kMemberLimit - 1);
    if (directory_size > end.position) return fail("%s is damaged: its central directory does not fit", name);
    uint64_t directory_start = end.position - directory_size;
    if (directory_start < directory_offset) return fail("%s is damaged: its central directory is misplaced", name);
    uint64_t shortfall = directory_start - directory_offset;

    std::string directory(directory_size, '\0');
    if (directory_size && !in.read_at(directory_start, directory.data(), directory_size))
        return fail("cannot read the central directory of %s", name);
    auto* d = reinterpret_cast<uint8_t*>(directory.data());
    std::vector<size_t> headers;
    uint64_t archive_start = directory_start;
    size_t at = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        if (at + zip::kCentralSize > directory.size() || zip::load_le32(d + at) != zip::kCentralSignature)
            return fail("%s is damaged: central header %u is missing", name, i + 1);
        const uint8_t* h = d + at;
        size_t length = zip::kCentralSize + zip::load_le16(h + zip::kCentralNameLength) +
                        zip::load_le16(h + zip::kCentralExtraLength) + zip::load_le16(h + zip::kCentralCommentLength);
        if (at + length > directory.size()) return fail("%s is damaged: central header %u is cut short", name, i + 1);
        uint32_t local = zip::load_le32(h + zip::kCentralLocalOffset);
        if (local == 0xFFFFFFFF || zip::load_le32(h + zip::kCentralCompressedSize) == 0xFFFFFFFF ||
            zip::load_le32(h + zip::kCentralUncompressedSize) == 0xFFFFFFFF)
            return fail("%s is a Zip64 archive, which a self-extractor cannot read", name);
        uint8_t signature[4];
        uint64_t local_at = local + shortfall;
        if (local_at + zip::kLocalSize > directory_start || !in.read_at(local_at, signature, 4) ||
            zip::load_le32(signature) != zip::kLocalSignature)
            return fail("%s is damaged: the local header of member %u is not where the directory says", name, i + 1);
        archive_start = std::min(archive_start, local_at);
        headers.push_back(at);
        at += length;
    }

    // Every offset moves by the same amount: the new position of the archive's start
    // less its old one.
    uint64_t new_start = out.position();
    auto moved = [&](uint64_t old_position) { return old_position - archive_start + new_start; };
    if (moved(end.position) > kZipLimit) return fail("%s would pass 4 GiB, the most a ZIP archive addresses", name);
    for (size_t header : headers) {
        uint8_t* offset = d + header + zip::kCentralLocalOffset;
        zip::store_le32(offset, static_cast<uint32_t>(moved(zip::load_le32(offset) + shortfall)));
    }

    std::string chunk(1 << 20, '\0');
    for (uint64_t pos = archive_start; pos < directory_start;) {
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(chunk.size(), directory_start - pos));
        if (!in.read_at(pos, chunk.data(), n)) return fail("cannot read %s", name);
        if (!out.write(chunk.data(), n)) return false;
        pos += n;
    }
    if (!out.write(directory)) return false;
    return out.write(end_record(entries, directory_size, static_cast<uint32_t>(moved(directory_start)),
                                settings.comment_given ? settings.comment : end.comment));
}

}  // namespace make
