/*
 * Decrypts in place with keys that advance on each decrypted byte, so decrypt_header must run
 * first and decrypt_buffer must then take the data in stream order with the same keys.
 */
#include "extract/traditional_cipher.h"

#include "common/crc32.h"

namespace {

constexpr uint32_t kKeyMultiplier = 134775813u;  // 0x08088405

inline uint32_t crc32_step(uint32_t c, uint8_t b) { return crc32_update(c, &b, 1); }

}  // namespace

void init_keys(CipherKeys& keys, const char* password) {
    // A null or empty password leaves these starting values unchanged.
    keys = CipherKeys{};
    for (const char* p = password; p && *p; ++p) update_keys(keys, static_cast<uint8_t>(*p));
}

void update_keys(CipherKeys& keys, uint8_t plain) {
    keys.key0 = crc32_step(keys.key0, plain);
    // Uses the key0 just updated, as key2 uses the new key1, so the order matters; the product
    // wraps modulo 2^32.
    keys.key1 = (keys.key1 + (keys.key0 & 0xFFu)) * kKeyMultiplier + 1u;
    keys.key2 = crc32_step(keys.key2, static_cast<uint8_t>(keys.key1 >> 24));
}

void decrypt_buffer(CipherKeys& keys, uint8_t* buffer, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t plain = buffer[i] ^ cipher_stream_byte(keys);
        buffer[i] = plain;
        // The keys take the plain byte, not the encrypted one, so one wrong byte alters the stream
        // after it.
        update_keys(keys, plain);
    }
}

void decrypt_header(CipherKeys& keys, const char* password, uint8_t header[kEncryptionHeaderSize]) {
    init_keys(keys, password);
    decrypt_buffer(keys, header, kEncryptionHeaderSize);
}
