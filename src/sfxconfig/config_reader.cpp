// Finding the configuration block in the program file and reading it into the record.
#include "archive/file_stream.h"
#include "common/byte_order.h"
#include "sfxconfig/sfx_config.h"

using namespace sfxblock;

bool SfxConfig::load_sfx_config(const char* path, WarningSink* warnings) {
    FileStream stream(path, fs::kGenericRead, fs::kShareRead, fs::kOpenExisting, fs::kAttrNormal);
    if (!stream.is_open()) {
        // Nothing to read: the defaults, as for a file without a block.
        set_config_defaults();
        adjust_flags_at_load();
        return true;
    }
    stream.set_warnings(warnings);
    stream.rewind();
    bool usable = read_config_block(stream);
    stream.close();
    return usable;
}

uint32_t SfxConfig::find_config_block(FileStream& stream) {
    uint32_t highest_format = version >> 16;
    for (uint32_t step = 0; step < kScanSteps; ++step) {
        uint32_t at = stream.position();
        uint8_t header[kHeaderSize];
        uint32_t got = 0;
        if (stream.read(header, kHeaderSize, &got) != 0 || got < kHeaderSize) return 0;
        if (load_le32(header + kHeaderSignature) != signature) continue;
        if ((load_le32(header + kHeaderVersion) >> 16) > highest_format) continue;
        unscramble(header + kHeaderBodyLength, 4, key_before(at + kHeaderBodyLength));
        return load_le32(header + kHeaderBodyLength);
    }
    return 0;
}

bool SfxConfig::read_config_block(FileStream& stream) {
    bool usable = true;
    uint32_t length = find_config_block(stream);
    if (length == 0) {
        set_config_defaults();
    } else if (length > capacity) {
        usable = false;
    } else {
        uint32_t at = stream.position();
        uint32_t got = 0;
        stream.read(body, length, &got);
        // Only the bytes that arrived are unscrambled; a body cut short by the end of
        // the file leaves the rest of the record as it was.
        unscramble(body, got, key_before(at));
        if (!config_is_valid()) {
            set_config_defaults();
            usable = false;
        }
    }
    terminate_items();
    adjust_flags_at_load();
    return usable;
}
