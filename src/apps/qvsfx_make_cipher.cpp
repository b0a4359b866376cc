// Traditional ZIP encryption for the members qvsfx-make packs with a password, on the
// engine's own key schedule (the one its reader decrypts with).
#include <random>

#include "apps/qvsfx_make.h"

namespace make {

namespace {

// Enciphers count bytes in place, continuing the key state.
void encrypt_buffer(CipherKeys& keys, uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint8_t plain = bytes[i];
        bytes[i] = static_cast<uint8_t>(plain ^ cipher_stream_byte(keys));
        update_keys(keys, plain);
    }
}

}  // namespace

Encryptor::Encryptor(const std::string& password, uint8_t check_byte) : password_(password) {
    // Eleven unpredictable bytes, then the byte a reader checks the password by.
    std::random_device random;
    for (uint32_t i = 0; i + 1 < kEncryptionHeaderSize; ++i) plain_header_[i] = static_cast<uint8_t>(random());
    plain_header_[kEncryptionHeaderSize - 1] = check_byte;
    restart();
}

void Encryptor::restart() {
    init_keys(keys_, password_.c_str());
    for (uint32_t i = 0; i < kEncryptionHeaderSize; ++i) header_[i] = plain_header_[i];
    encrypt_buffer(keys_, header_, kEncryptionHeaderSize);
}

void Encryptor::encrypt(uint8_t* bytes, size_t count) { encrypt_buffer(keys_, bytes, count); }

}  // namespace make
