#include "extract/output_names.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "common/name_text.h"
#include "common/paths.h"
#include "platform/fs.h"

namespace {

uint32_t hash_of(const char* key) {
    uint32_t h = 2166136261u;
    for (const char* p = key; *p; ++p) h = (h ^ static_cast<uint8_t>(*p)) * 16777619u;
    return h;
}

// A Windows key of a UTF-8 path takes no more than its 3 bytes per UTF-16 unit.
constexpr size_t kKeyMax = 3 * kPathMax + 1;

}  // namespace

OutputNames::~OutputNames() {
    for (uint32_t i = 0; i < capacity_; ++i) delete[] slots_[i].text;
}

const OutputNames::Slot* OutputNames::find(const char* key, uint32_t hash) const {
    if (capacity_ == 0) return nullptr;
    for (uint32_t i = hash & (capacity_ - 1);; i = (i + 1) & (capacity_ - 1)) {
        const Slot& slot = slots_[i];
        if (!slot.text) return &slot;
        if (slot.hash == hash && std::strcmp(slot.text, key) == 0) return &slot;
    }
}

NameUse OutputNames::use_of(const char* path) const {
    char key[kKeyMax];
    fs::fs_name_key(key, sizeof key, path);
    const Slot* slot = find(key, hash_of(key));
    if (!slot || !slot->text) return NameUse::Free;
    const char* made = slot->text + std::strlen(slot->text) + 1;
    return std::strcmp(made, path) == 0 ? NameUse::Same : NameUse::Different;
}

bool OutputNames::grow() {
    uint32_t capacity = capacity_ ? 2 * capacity_ : 64;
    std::unique_ptr<Slot[]> slots(new (std::nothrow) Slot[capacity]);
    if (!slots) return false;
    for (uint32_t i = 0; i < capacity_; ++i) {
        if (!slots_[i].text) continue;
        uint32_t k = slots_[i].hash & (capacity - 1);
        while (slots[k].text) k = (k + 1) & (capacity - 1);
        slots[k] = slots_[i];
    }
    slots_ = std::move(slots);
    capacity_ = capacity;
    return true;
}

bool OutputNames::remember(const char* path) {
    if ((count_ + 1) * 2 > capacity_ && !grow()) return false;
    char key[kKeyMax];
    size_t key_length = fs::fs_name_key(key, sizeof key, path);
    uint32_t hash = hash_of(key);
    auto* slot = const_cast<Slot*>(find(key, hash));
    if (slot->text) return true;  // the first member under the key keeps it
    size_t path_length = std::strlen(path);
    char* text = new (std::nothrow) char[key_length + path_length + 2];
    if (!text) return false;
    std::memcpy(text, key, key_length + 1);
    std::memcpy(text + key_length + 1, path, path_length + 1);
    slot->hash = hash;
    slot->text = text;
    ++count_;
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
