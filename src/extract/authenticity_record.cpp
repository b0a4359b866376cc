/*
 * Builds the authenticity record and supplies the key, mask, check value and code that its reader
 * recomputes. av_build_record encrypts the plain text under a key drawn from total, then masks it.
 * Reading must undo the mask first, then decrypt with the same total.
 */
#include "extract/authenticity_record.h"

#include "common/crc32.h"
#include "extract/traditional_cipher.h"

namespace {

uint32_t rotate_left(uint32_t v, unsigned n) {
    // A zero count returns v itself, because shifting a 32-bit value by 32 is undefined.
    n &= 31;
    return n ? (v << n) | (v >> (32 - n)) : v;
}

}  // namespace

void av_record_key(uint32_t total, char key[9]) {
    // A total of 0x12 gives "CBAAAAAA".
    for (int i = 0; i < 8; ++i) key[i] = static_cast<char>(kAvKeyOffset + ((total >> (4 * i)) & 0xF));
    key[8] = '\0';
}

uint8_t av_mask_byte(uint32_t position, uint32_t size) {
    return static_cast<uint8_t>(kAvMaskSeed + position * kAvMaskStep + size);
}

uint32_t av_check_value(uint32_t verification, const char* owner, uint32_t owner_length) {
    // The register starts from verification, which ties the result to both number and text.
    uint32_t crc = ~crc32_update(verification, reinterpret_cast<const uint8_t*>(owner), owner_length);
    return rotate_left(crc, verification >> 27);
}

void av_code(uint32_t verification, char code[7]) {
    uint32_t c = rotate_left(verification, kAvCodeRotation);
    uint32_t h = c >> 18;
    uint32_t d = (c & 0x3FFFFu) / 263;
    // h has 14 bits, so the first letter is at most 'Y' (16383 / 676 = 24); d is at most 262143 /
    // 263 = 996, three digits.
    code[0] = static_cast<char>('A' + h / 676);
    code[1] = static_cast<char>('A' + (h / 26) % 26);
    code[2] = static_cast<char>('A' + h % 26);
    code[3] = static_cast<char>('0' + d / 100);
    code[4] = static_cast<char>('0' + (d / 10) % 10);
    code[5] = static_cast<char>('0' + d % 10);
    code[6] = '\0';
}

std::string av_build_record(uint32_t total, uint32_t verification, const std::string& owner,
                            const std::string& details) {
    std::string plain(4, '\0');
    uint32_t check = av_check_value(verification, owner.data(), static_cast<uint32_t>(owner.size()));
    for (uint32_t v : {check, verification})
        for (int i = 0; i < 4; ++i) plain += static_cast<char>(v >> (8 * i));
    plain += owner;
    plain += '\0';
    plain += details;
    // Encrypt with the record key, then scramble.
    char key[9];
    av_record_key(total, key);
    CipherKeys keys;
    init_keys(keys, key);
    std::string data;
    for (char c : plain) {
        uint8_t p = static_cast<uint8_t>(c);
        data += static_cast<char>(p ^ cipher_stream_byte(keys));
        // The keys advance on the plain byte, not the encrypted one.
        update_keys(keys, p);
    }
    uint32_t size = static_cast<uint32_t>(data.size());
    // The mask depends on the final size, so it waits for the whole data.
    for (uint32_t i = 0; i < size; ++i) data[i] = static_cast<char>(static_cast<uint8_t>(data[i]) ^ av_mask_byte(i, size));
    // The size field has two bytes, which limits the data to 65535 bytes.
    std::string record = {'\x07', '\0', static_cast<char>(size & 0xFF), static_cast<char>(size >> 8)};
    return record + data;
}
