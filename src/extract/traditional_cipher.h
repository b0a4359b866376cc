#pragma once
// The traditional ZIP encryption: three 32-bit keys driven by the password, a 12-byte
// encryption header before the data, and a byte stream XORed with header and data.
#include <cstdint>

constexpr uint32_t kEncryptionHeaderSize = 12;

struct CipherKeys {
    uint32_t key0 = 0x12345678u;
    uint32_t key1 = 0x23456789u;
    uint32_t key2 = 0x34567890u;
};

void init_keys(CipherKeys& keys, const char* password);
void update_keys(CipherKeys& keys, uint8_t plain);
// The next byte of the key stream, before the keys move on.
inline uint8_t cipher_stream_byte(const CipherKeys& keys) {
    uint32_t t = (keys.key2 & 0xFFFFu) | 2u;
    return static_cast<uint8_t>((t * (t ^ 1u)) >> 8);
}
void decrypt_buffer(CipherKeys& keys, uint8_t* buffer, uint32_t n);
void decrypt_header(CipherKeys& keys, const char* password, uint8_t header[kEncryptionHeaderSize]);
