/*
 * Turns stored member names into UTF-8 and supplies the memory that holds them. decode_member_name
 * prefers a valid name flagged as UTF-8, then the Unicode path subfield, then valid UTF-8 from a
 * Unix or macOS writer, and last code page 437. It does not check the room in out, so the buffer
 * must be sized by decoded_name_capacity first. NameStore cuts pieces from a linked list of
 * chunks, newest at the head.
 */
#include "archive/member_names.h"

#include <cstring>
#include <new>

#include "archive/central_entry.h"
#include "common/crc32.h"
#include "common/name_text.h"

namespace {

constexpr uint16_t kUnicodePathTag = 0x7075;
constexpr size_t kChunkSize = 64 * 1024;

// The UTF-8 name of Info-ZIP's Unicode path subfield (version 1, the CRC-32 of the
// stored name, then the name), when it belongs to the stored name and is valid UTF-8.
const uint8_t* unicode_path_name(const CentralEntry& entry, uint16_t* length) {
    uint16_t size = 0;
    const uint8_t* data = find_extra_subfield(entry, kUnicodePathTag, &size);
    // Version, four CRC bytes and at least one name byte make 6; an empty Unicode name is ignored.
    if (!data || size < 6 || data[0] != 1) return nullptr;
    // A tool that renames the entry but leaves the subfield alone breaks this match, and the stale
    // name is then not used.
    uint32_t crc =
        ~crc32_update(0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(entry.stored_name()), entry.stored_name_length());
    if (zip::load_le32(data + 1) != crc || !utf8_valid(data + 5, size - 5u)) return nullptr;
    *length = static_cast<uint16_t>(size - 5);
    return data + 5;
}

// Unix (3) and macOS (19) writers store the system's own names, UTF-8 there, often
// without flag bit 11.
bool written_on_utf8_host(const CentralEntry& entry) {
    // The high byte is the host system, the low byte the version: 0x031E gives host 3.
    uint8_t host = static_cast<uint8_t>(entry.version_made_by() >> 8);
    return host == 3 || host == 19;
}

}  // namespace

size_t decoded_name_capacity(const CentralEntry& entry) {
    uint16_t unicode_length = 0;
    // A code page 437 character takes at most three bytes in UTF-8, so a 10-byte name reserves 30;
    // the stored bytes copied unchanged fit as well.
    size_t oem = 3u * entry.stored_name_length();
    if (unicode_path_name(entry, &unicode_length) && unicode_length > oem) return unicode_length;
    return oem == 0 ? 1 : oem;
}

size_t decode_member_name(const CentralEntry& entry, char* out) {
    const auto* stored = reinterpret_cast<const uint8_t*>(entry.stored_name());
    size_t length = entry.stored_name_length();
    bool utf8 = utf8_valid(stored, length);
    uint16_t unicode_length = 0;
    const uint8_t* unicode = nullptr;
    if (!(entry.flags() & zip::kFlagUtf8Name) || !utf8) unicode = unicode_path_name(entry, &unicode_length);
    // The subfield goes before the guess from the host, but not before a valid name that carries
    // the flag.
    if (utf8 && ((entry.flags() & zip::kFlagUtf8Name) || (!unicode && written_on_utf8_host(entry)))) {
        std::memcpy(out, stored, length);
        return length;
    }
    if (unicode) {
        std::memcpy(out, unicode, unicode_length);
        return unicode_length;
    }
    return cp437_to_utf8(out, stored, length);
}

char* NameStore::allocate(size_t size) {
    // Only the newest chunk is tried. A request of 70,000 bytes gets a chunk of exactly that size,
    // and the unused tail of the previous chunk is not returned to.
    if (!chunks_ || chunks_->size - chunks_->used < size) {
        auto* chunk = new (std::nothrow) Chunk;
        size_t chunk_size = size > kChunkSize ? size : kChunkSize;
        if (chunk) chunk->bytes.reset(new (std::nothrow) char[chunk_size]);
        if (!chunk || !chunk->bytes) {
            // The chunk is not linked yet, so earlier allocations stay intact.
            delete chunk;
            return nullptr;
        }
        chunk->size = chunk_size;
        chunk->link = chunks_;
        chunks_ = chunk;
    }
    char* p = chunks_->bytes.get() + chunks_->used;
    chunks_->used += size;
    return p;
}

void NameStore::clear() {
    while (chunks_) {
        Chunk* next = chunks_->link;
        delete chunks_;
        chunks_ = next;
    }
}
