#pragma once
// The authenticity record (extra subfield tag 7) as the archiver writes it and the check
// reads it. The values that tie a record to its writer live here, in one place, shared by
// the reader and by the record writer the builder and the tests use.
//
// Record data, once unscrambled and decrypted (the first 12 bytes are at the same time the
// cipher's encryption header): 4 bytes unused, the check value, the verification number
// (both little-endian), the owner text with its NUL, then the detail text.
#include <cstdint>
#include <string>

// The character offset that turns each 4-bit group of the sum into a key character.
constexpr uint8_t kAvKeyOffset = 0x41;  // 'A' to 'P'
// The position-dependent mask of the scrambling: seed plus step per position plus S.
constexpr uint8_t kAvMaskSeed = 0x5A;
constexpr uint8_t kAvMaskStep = 0x3B;
// The check value is the owner text's CRC-32 rotated left by the verification number's
// top five bits; the code is formed from the verification number rotated left by this:
constexpr unsigned kAvCodeRotation = 13;
constexpr uint32_t kAvRecordHeaderSize = 12;

// The eight-character record key made from the sum (lowest 4-bit group first).
void av_record_key(uint32_t total, char key[9]);
uint8_t av_mask_byte(uint32_t position, uint32_t size);
uint32_t av_check_value(uint32_t verification, const char* owner, uint32_t owner_length);
// The six-character code: three capital letters and three digits.
void av_code(uint32_t verification, char code[7]);

// The subfield (tag, size and data) that vouches for members whose marks sum to total.
std::string av_build_record(uint32_t total, uint32_t verification, const std::string& owner,
                            const std::string& details);
