#include "sfxconfig/config_writer.h"

#include <cstring>

#include "common/byte_order.h"

using namespace sfxblock;

void write_config_block(const SfxConfig& record, uint32_t block_offset, uint8_t out[kBlockSize]) {
    store_le32(out + kHeaderSignature, block_signature());
    store_le32(out + kHeaderVersion, kBlockVersion);
    store_le32(out + kHeaderBodyLength, kBodySize);
    std::memcpy(out + kHeaderSize, record.body, kBodySize);
    // Length field and body are scrambled as one run of keys.
    unscramble(out + kHeaderBodyLength, 4 + kBodySize, key_before(block_offset + kHeaderBodyLength));
}
