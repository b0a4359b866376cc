#pragma once
// The CRC-32 of ZIP members: ISO 3309 / ITU-T V.42, bit-reflected polynomial 0xEDB88320.
// The update neither presets nor complements the register: a member's CRC-32 is
// ~crc32_update(0xFFFFFFFF, data, n), and a register can be carried across any split of
// the data into pieces. The authenticity sum starts it from other values.
#include <cstddef>
#include <cstdint>

uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t length);

// Makes crc32_update use only its tables even where the processor could fold with
// carry-less multiplication (true), or choose again by the processor (false); for the
// tests that compare the two.
void crc32_use_tables_only(bool tables_only);
