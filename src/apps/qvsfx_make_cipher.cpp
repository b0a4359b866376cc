// Traditional ZIP encryption for the members qvsfx-make packs with a password.
#include <random>

#include <zlib.h>

#include "apps/qvsfx_make.h"

namespace make {

namespace {

// The traditional cipher's key schedule (the ZIP application note's). A private copy
// until the engine's extract/traditional_cipher.h is there to share.
struct CipherKeys {
    uint32_t key0, key1, key2;
};

uint32_t crc32_step(uint32_t c, uint8_t b) {
    static const z_crc_t* table = get_crc_table();
    return table[(c ^ b) & 0xFF] ^ (c >> 8);
}

void update_keys(CipherKeys& k, uint8_t plain) {
    k.key0 = crc32_step(k.key0, plain);
    k.key1 = (k.key1 + (k.key0 & 0xFF)) * 134775813u + 1;
    k.key2 = crc32_step(k.key2, static_cast<uint8_t>(k.key1 >> 24));
}

void init_keys(CipherKeys& k, const char* password) {
    k = {0x12345678u, 0x23456789u, 0x34567890u};
    for (const char* p = password; *p; ++p) update_keys(k, static_cast<uint8_t>(*p));
}

uint8_t cipher_stream_byte(const CipherKeys& k) {
    uint32_t t = (k.key2 & 0xFFFF) | 2;
    return static_cast<uint8_t>((t * (t ^ 1)) >> 8);
}

// Enciphers count bytes in place, continuing the key state.
void encrypt_buffer(CipherKeys& k, uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint8_t plain = bytes[i];
        bytes[i] = static_cast<uint8_t>(plain ^ cipher_stream_byte(k));
        update_keys(k, plain);
    }
}

}  // namespace

Encryptor::Encryptor(const std::string& password, uint8_t check_byte) : password_(password) {
    // Eleven unpredictable bytes, then the byte a reader checks the password by.
    std::random_device random;
    for (int i = 0; i < 11; ++i) plain_header_[i] = static_cast<uint8_t>(random());
    plain_header_[11] = check_byte;
    begin();
}

void Encryptor::begin() {
    CipherKeys k;
    init_keys(k, password_.c_str());
    for (int i = 0; i < 12; ++i) header_[i] = plain_header_[i];
    encrypt_buffer(k, header_, sizeof header_);
    keys_[0] = k.key0;
    keys_[1] = k.key1;
    keys_[2] = k.key2;
}

void Encryptor::restart() { begin(); }

void Encryptor::encrypt(uint8_t* bytes, size_t count) {
    CipherKeys k{keys_[0], keys_[1], keys_[2]};
    encrypt_buffer(k, bytes, count);
    keys_[0] = k.key0;
    keys_[1] = k.key1;
    keys_[2] = k.key2;
}

}  // namespace make
