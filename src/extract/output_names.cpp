#include "extract/output_names.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "common/name_text.h"
#include "common/paths.h"
#include "platform/fs.h"

namespace {

// A Windows key of a UTF-8 path takes no more than its 3 bytes per UTF-16 unit.
constexpr size_t kKeyMax = 3 * kPathMax + 1;
// A record: the key's hash, then the leaf and its terminator.
constexpr size_t kRecordHead = 4;

// The slot a hash starts from in a table of capacity slots (any size, not only powers
// of two, so that the table grows in small steps).
uint32_t home(uint32_t hash, uint32_t capacity) {
    return static_cast<uint32_t>((static_cast<uint64_t>(hash) * capacity) >> 32);
}

}  // namespace

OutputNames::~OutputNames() = default;

uint32_t OutputNames::hash_of(const char* key) const {
    uint32_t h = 2166136261u;
    for (const char* p = key; *p; ++p) h = (h ^ static_cast<uint8_t>(*p)) * 16777619u;
    return h & hash_mask_;
}

uint32_t OutputNames::record_hash(uint32_t record) const {
    uint32_t hash;
    std::memcpy(&hash, at(record), sizeof hash);
    return hash;
}

void OutputNames::rebuild(uint32_t record, char* out) const {
    // The last run that starts at or before the record.
    uint32_t low = 0, high = run_count_;
    while (high - low > 1) {
        uint32_t mid = low + (high - low) / 2;
        if (runs_[mid].first <= record) low = mid;
        else high = mid;
    }
    uint32_t folder = runs_[low].folder;
    join_path(out, folder == kNone ? "" : at(folder), at(record) + kRecordHead);
}

uint32_t* OutputNames::find(const char* key, uint32_t hash) const {
    for (uint32_t i = home(hash, capacity_);; i = i + 1 == capacity_ ? 0 : i + 1) {
        uint32_t* slot = &slots_[i];
        if (*slot == kNone) return slot;
        if (record_hash(*slot) != hash) continue;
        // Equal hashes: the earlier file's own key decides.
        char earlier[kPathMax], earlier_key[kKeyMax];
        rebuild(*slot, earlier);
        fs::fs_name_key(earlier_key, sizeof earlier_key, earlier);
        if (std::strcmp(earlier_key, key) == 0) return slot;
    }
}

NameUse OutputNames::use_of(const char* path) const {
    if (count_ == 0) return NameUse::Free;
    char key[kKeyMax];
    fs::fs_name_key(key, sizeof key, path);
    const uint32_t* slot = find(key, hash_of(key));
    if (*slot == kNone) return NameUse::Free;
    char made[kPathMax];
    rebuild(*slot, made);
    return std::strcmp(made, path) == 0 ? NameUse::Same : NameUse::Different;
}

bool OutputNames::grow() {
    // A quarter more each time: the table stays between half and three quarters full.
    uint32_t capacity = capacity_ ? capacity_ + capacity_ / 4 : 64;
    std::unique_ptr<uint32_t[]> slots(new (std::nothrow) uint32_t[capacity]);
    if (!slots) return false;
    for (uint32_t i = 0; i < capacity; ++i) slots[i] = kNone;
    for (uint32_t i = 0; i < capacity_; ++i) {
        if (slots_[i] == kNone) continue;
        uint32_t k = home(record_hash(slots_[i]), capacity);
        while (slots[k] != kNone) k = k + 1 == capacity ? 0 : k + 1;
        slots[k] = slots_[i];
    }
    slots_ = std::move(slots);
    capacity_ = capacity;
    return true;
}

uint32_t OutputNames::append(const uint32_t* hash, const char* text, size_t length) {
    constexpr uint32_t chunk_size = 1u << kChunkBits;
    size_t head = hash ? kRecordHead : 0;
    size_t size = head + length + 1;
    if (size > chunk_size) return kNone;
    if (chunk_count_ == 0 || chunk_size - chunks_[chunk_count_ - 1].used < size) {
        if (chunk_count_ == chunk_room_) {
            uint32_t room = chunk_room_ ? 2 * chunk_room_ : 8;
            std::unique_ptr<Chunk[]> chunks(new (std::nothrow) Chunk[room]);
            if (!chunks) return kNone;
            for (uint32_t i = 0; i < chunk_count_; ++i) chunks[i] = std::move(chunks_[i]);
            chunks_ = std::move(chunks);
            chunk_room_ = room;
        }
        chunks_[chunk_count_].bytes.reset(new (std::nothrow) char[chunk_size]);
        if (!chunks_[chunk_count_].bytes) return kNone;
        ++chunk_count_;
    }
    Chunk& chunk = chunks_[chunk_count_ - 1];
    uint32_t record = (chunk_count_ - 1) << kChunkBits | chunk.used;
    char* out = chunk.bytes.get() + chunk.used;
    if (hash) std::memcpy(out, hash, kRecordHead);
    std::memcpy(out + head, text, length);
    out[head + length] = '\0';
    chunk.used += static_cast<uint32_t>(size);
    return record;
}

bool OutputNames::remember(const char* path) {
    if ((count_ + 1) * uint64_t{4} > capacity_ * uint64_t{3} && !grow()) return false;
    char key[kKeyMax];
    fs::fs_name_key(key, sizeof key, path);
    uint32_t hash = hash_of(key);
    uint32_t* slot = find(key, hash);
    if (*slot != kNone) return true;  // the first member under the key keeps it
    const char* slash = std::strrchr(path, '/');
    size_t folder_length = slash ? static_cast<size_t>(slash - path) + 1 : 0;
    if (!folder_run(path, folder_length)) return false;
    const char* leaf = path + folder_length;
    uint32_t made = append(&hash, leaf, std::strlen(leaf));
    if (made == kNone) return false;
    if (runs_[run_count_ - 1].first == kNone) runs_[run_count_ - 1].first = made;
    *slot = made;
    ++count_;
    return true;
}

bool OutputNames::folder_run(const char* path, size_t folder_length) {
    if (run_count_ != 0) {
        uint32_t folder = runs_[run_count_ - 1].folder;
        const char* last = folder == kNone ? "" : at(folder);
        if (std::strncmp(last, path, folder_length) == 0 && last[folder_length] == '\0') return true;
    }
    if (run_count_ == run_room_) {
        uint32_t room = run_room_ ? 2 * run_room_ : 8;
        std::unique_ptr<FolderRun[]> runs(new (std::nothrow) FolderRun[room]);
        if (!runs) return false;
        for (uint32_t i = 0; i < run_count_; ++i) runs[i] = runs_[i];
        runs_ = std::move(runs);
        run_room_ = room;
    }
    uint32_t folder = kNone;
    if (folder_length != 0) {
        folder = append(nullptr, path, folder_length);
        if (folder == kNone) return false;
    }
    // The run's first record is the next file record (set once it is made).
    runs_[run_count_++] = FolderRun{kNone, folder};
    return true;
}

bool numbered_name(char* out, size_t capacity, const char* path, unsigned n) {
    const char* leaf = std::strrchr(path, '/');
    leaf = leaf ? leaf + 1 : path;
    const char* dot = std::strrchr(leaf, '.');
    // A leading dot starts a name ("/.profile"), not an extension.
    size_t stem = dot && dot != leaf ? static_cast<size_t>(dot - path) : std::strlen(path);
    char number[16];
    int number_length = std::snprintf(number, sizeof number, " (%u)", n);
    const char* extension = path + stem;
    size_t tail = static_cast<size_t>(number_length) + std::strlen(extension);
    if (tail >= capacity) return false;
    // A name too long for the number loses the end of its stem, never its folder.
    size_t leaf_start = static_cast<size_t>(leaf - path);
    if (stem + tail >= capacity) stem = utf8_cut(path, stem, capacity - 1 - tail);
    if (stem <= leaf_start) return false;
    int written = std::snprintf(out, capacity, "%.*s%s%s", static_cast<int>(stem), path, number, extension);
    return written > 0 && static_cast<size_t>(written) < capacity;
}
