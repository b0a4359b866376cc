// libFuzzer target: the configuration block reader. The first byte chooses how the rest
// becomes a program file:
//   0  the rest is the whole file, so the scan for the header sees arbitrary bytes;
//   1  the rest is a plain body behind a genuine header at an offset of 12 x (byte 1 % 8),
//      scrambled here, so the fuzzer works on what the reader unscrambles; the header's
//      length is the body's, which may be short or beyond the record's capacity;
//   2  the rest fills a valid body: its first two bytes the flags word, then the item
//      text areas in storage order, so the checks pass and the texts are arbitrary.
// The file is loaded the way start-up loads it, and then every consumer's walk over the
// record is repeated: each item text must end inside its area, the split lists of groups
// and extensions must end with an empty field inside theirs, and every field goes
// through the "%0" substitution as the group commands and extension commands do.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <unistd.h>

#include "actions/placeholder.h"
#include "sfxconfig/config_block.h"
#include "sfxconfig/sfx_config.h"

namespace {

using namespace sfxblock;

// Below QVSFX_FUZZ_SCRATCH when set (the fuzz scripts keep it in the build folder).
const std::string& scratch_path() {
    static const std::string path = [] {
        const char* base = std::getenv("QVSFX_FUZZ_SCRATCH");
        return std::string(base && *base ? base : "/tmp") + "/qvsfx-config-fuzz-" + std::to_string(::getpid()) +
               ".exe";
    }();
    return path;
}

void put_le32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}

// Header and body at a given offset, scrambled as a builder would write them.
std::string scrambled_block(uint32_t at, const uint8_t* body, size_t size) {
    std::string out(at, 'A');
    put_le32(out, block_signature());
    put_le32(out, kBlockVersion);
    put_le32(out, static_cast<uint32_t>(size));
    out.append(reinterpret_cast<const char*>(body), size);
    auto* bytes = reinterpret_cast<uint8_t*>(out.data());
    unscramble(bytes + at + kHeaderBodyLength, static_cast<uint32_t>(4 + size), key_before(at + kHeaderBodyLength));
    return out;
}

// A valid body whose flags and text areas come from data.
std::string filled_block(const uint8_t* data, size_t size) {
    SfxConfig record;
    size_t used = 0;
    if (size >= 2) {
        record.set_flags(static_cast<uint16_t>(data[0] | data[1] << 8));
        used = 2;
    }
    for (const ItemLayout& item : kItems) {
        size_t n = size - used < item.area ? size - used : item.area;
        std::memcpy(record.body + item.offset + kItemTextField, data + used, n);
        used += n;
    }
    return scrambled_block(0, record.body, kBodySize);
}

// The item text ends inside its area, or the record is absent.
void check_text(const SfxConfig& record, const char* text, uint16_t id) {
    if (!text) return;
    const ItemLayout* item = find_item(id);
    const char* area = reinterpret_cast<const char*>(record.body + item->offset + kItemTextField);
    if (text != area || std::memchr(area, 0, item_text_limit(*item) + 1) == nullptr) std::abort();
}

// Walks a split list as the actions do, each field through the substitution, and checks
// that the empty field that ends it lies inside the item's area.
void walk_split_list(const SfxConfig& record, char* text, uint16_t id) {
    if (!text) return;
    split_bar_list(text);
    const ItemLayout* item = find_item(id);
    const char* end = reinterpret_cast<const char*>(record.body + item->offset + kItemTextField + item->area);
    for (const char* field = text; *field; field += std::strlen(field) + 1) {
        if (field >= end) std::abort();
        std::unique_ptr<char[]> replaced = replace_placeholder(field, "C:\\DEST\\", "%0");
        if (!replaced) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string file;
    const uint8_t mode = data[0] % 3;
    if (mode == 0) {
        file.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    } else if (mode == 1) {
        if (size < 2) return 0;
        file = scrambled_block(kHeaderSize * (data[1] % 8), data + 2, size - 2);
    } else {
        file = filled_block(data + 1, size - 1);
    }
    if (FILE* f = std::fopen(scratch_path().c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
    SfxConfig record;
    record.load_sfx_config(scratch_path().c_str());
    check_text(record, record.default_directory(), kItemDirectory);
    check_text(record, record.run_after_command(), kItemRunCommand);
    check_text(record, record.window_caption(), kItemCaption);
    check_text(record, record.program_groups(), kItemGroups);
    check_text(record, record.extension_list(), kItemExtensions);
    // The flags word keeps only what has something to act on.
    if ((record.flags() & SFX_RUN_AFTER) || ((record.flags() & SFX_CREATE_GROUPS) && !record.program_groups()))
        std::abort();
    if (const char* command = record.run_after_command()) replace_placeholder(command, "C:\\DEST\\", "%0");
    walk_split_list(record, record.program_groups(), kItemGroups);
    walk_split_list(record, record.extension_list(), kItemExtensions);
    return 0;
}
