#pragma once
// Writing a configuration block: what the builder puts behind the program image.
#include <cstdint>

#include "sfxconfig/sfx_config.h"

// The 2,140 bytes of the block for record, to be written at file offset block_offset
// (a multiple of 12): header with signature and version, the scrambled body length
// and the scrambled 2,128-byte body.
void write_config_block(const SfxConfig& record, uint32_t block_offset, uint8_t out[sfxblock::kBlockSize]);
