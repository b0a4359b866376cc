// The traditional cipher against the published key schedule.
#include <gtest/gtest.h>

#include <string>

#include "extract/traditional_cipher.h"

namespace {

TEST(TraditionalCipher, EmptyPasswordKeepsTheInitialKeys) {
    CipherKeys keys;
    init_keys(keys, "");
    EXPECT_EQ(keys.key0, 0x12345678u);
    EXPECT_EQ(keys.key1, 0x23456789u);
    EXPECT_EQ(keys.key2, 0x34567890u);
}

TEST(TraditionalCipher, DecryptingInPiecesEqualsDecryptingAtOnce) {
    std::string data;
    // Since 7 is odd, i * 7 + 3 runs through all 256 byte values before it repeats, so 5000 bytes
    // cover each of them many times.
    for (int i = 0; i < 5000; ++i) data += static_cast<char>(i * 7 + 3);
    CipherKeys a, b;
    init_keys(a, "s\xE9" "cret");  // a byte above 127 is fed unsigned
    // decrypt_buffer moves the keys on as it works, so b must be copied before the first call for
    // both runs to start from the same state.
    b = a;
    std::string whole = data, pieces = data;
    decrypt_buffer(a, reinterpret_cast<uint8_t*>(whole.data()), static_cast<uint32_t>(whole.size()));
    size_t at = 0;
    // The steps add up to 5110, more than the 5000 bytes there are, so std::min cuts the last one:
    // 1 + 13 + 1000 = 1014 leaves 3986 of the 4096.
    for (size_t step : {1u, 13u, 1000u, 4096u}) {
        size_t n = std::min(step, pieces.size() - at);
        decrypt_buffer(b, reinterpret_cast<uint8_t*>(pieces.data() + at), static_cast<uint32_t>(n));
        at += n;
    }
    EXPECT_EQ(at, pieces.size());
    EXPECT_EQ(whole, pieces);
    EXPECT_EQ(a.key0, b.key0);
    EXPECT_EQ(a.key2, b.key2);
}

TEST(TraditionalCipher, HeaderRoundTripWithTheKeyStream) {
    // Encrypt with the key stream, then decrypt_header must give the plain header back.
    CipherKeys enc;
    init_keys(enc, "pw");
    uint8_t plain[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xAB};
    uint8_t header[12];
    // The stream byte is taken before the keys are updated, and the update takes the plain byte,
    // not the encrypted one. Swapping either would put the two key states out of step from the
    // next byte on.
    for (int i = 0; i < 12; ++i) {
        header[i] = plain[i] ^ cipher_stream_byte(enc);
        update_keys(enc, plain[i]);
    }
    CipherKeys dec;
    decrypt_header(dec, "pw", header);
    EXPECT_EQ(header[11], 0xAB);
    EXPECT_EQ(dec.key0, enc.key0);
    EXPECT_EQ(dec.key1, enc.key1);
    EXPECT_EQ(dec.key2, enc.key2);
}

}  // namespace
