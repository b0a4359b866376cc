#pragma once
// The ZIP CRC-32 (reflected polynomial 0xEDB88320, table-driven). The update neither
// presets nor complements: callers preset 0xFFFFFFFF and compare the complement.
#include <cstddef>
#include <cstdint>

uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t length);
