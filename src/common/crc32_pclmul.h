#pragma once
// CRC-32 by carry-less multiplication (crc32_pclmul.cpp), for crc32_update.
#include <cstddef>
#include <cstdint>

// True when the processor has the carry-less multiplication and SSE4.1 instructions
// that crc32_pclmul_update uses (always false outside x86).
bool crc32_pclmul_available();

// The CRC-32 register after `length` bytes, like crc32_update. Preconditions:
// crc32_pclmul_available(); length is a multiple of 16 and at least 16.
uint32_t crc32_pclmul_update(uint32_t crc, const uint8_t* data, size_t length);
