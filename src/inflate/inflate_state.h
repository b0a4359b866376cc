#pragma once
// The decoder's state for one member (InflateState) and its input side: the input
// buffer, the bit buffer and the exact rules by which input is fetched.
//
// The bit buffer is a machine word (64 bits on x86-64, 32 on the 32-bit Windows build)
// holding `bitcount` valid bits, the stream's next bits least significant first. Bits
// above them are 0 or are the stream's following bits (a word refill loads a whole word
// and accounts only for its whole bytes), so OR-ing later bytes in at `bitcount` keeps
// the buffer right.
//
// How much input has been fetched is observable: a fetch may call read_member_data, and
// once the member's data has run out every fetch counts one more in `past_end`, whose
// count decides when the member ends with UnexpectedEnd. The decoder keeps to one rule
// for it: after each step (a code, an extra-bits field, a header field) it holds at
// least 8 bits, and it fetches from beyond the input buffer (refill, or a 0xFF byte once
// the data has run out) only when it has fewer bits than the step needs or than 8 after
// it. Bytes still in the input buffer are taken freely: taking them early is not
// observable. So it fetches from beyond the buffer exactly when a decoder that holds 8
// to 15 bits, and takes a byte whenever a step leaves it fewer than 8, would: the same
// calls at the same points, and the same count past the end. The fast decoding loop
// runs only while the input buffer holds more bytes than an iteration can consume, so
// that it never needs to fetch from beyond it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "inflate/decode_tables.h"
#include "inflate/inflate.h"

namespace inflate {

using BitBuffer = uintptr_t;
constexpr unsigned kBitBufferBits = sizeof(BitBuffer) * 8;
// Bits held after a word refill: at least this many (the word less its last byte).
constexpr unsigned kRefillBits = kBitBufferBits - 8;
constexpr bool kWideBitBuffer = kBitBufferBits >= 64;

// The filler read in place of data once the member's data has run out. With it, a
// stream cut short in a Huffman block keeps decoding 9-bit literals (fixed codes) or the
// longest code of the block until the count of such reads ends it with UnexpectedEnd.
constexpr uint8_t kFillerByte = 0xFF;
// More than this many reads past the end, noticed before a literal/length code, is
// UnexpectedEnd.
constexpr uint32_t kPastEndAllowance = 6;

inline BitBuffer low_bits(BitBuffer v, unsigned n) { return v & ((BitBuffer(1) << n) - 1); }

class InflateState {
public:
    InflateState(InflateIo& io, bool plain_deflate, const InflateBuffers& buffers);
    InflateState(const InflateState&) = delete;
    InflateState& operator=(const InflateState&) = delete;

    // The whole member; 0 or a WarningCode number.
    int inflate();

private:
    // Input (inflate_input.cpp).
    void refill_input();
    uint8_t next_byte();
    // Moves the input buffer's last bytes (at most kInputTailData from in_) to the work
    // buffer's input tail, with zeros after them, unless they are there already.
    void move_input_to_tail();

    // The careful bit reader, used for headers and near the end of the input buffer.
    // Takes the input buffer's bytes while the word has room for them.
    void take_buffered_bytes() {
        while (bitcount_ < kBitBufferBits - 8 && in_ != in_end_) {
            bitbuf_ |= static_cast<BitBuffer>(*in_++) << bitcount_;
            bitcount_ += 8;
        }
    }
    // One more byte from beyond the input buffer, which is used up: a refill, or the
    // filler once the data has run out.
    void fetch_beyond_buffer();
    // At least n bits (n <= 24) held.
    void need(unsigned n) {
        if (bitcount_ >= n) return;
        take_buffered_bytes();
        while (bitcount_ < n) fetch_beyond_buffer();
    }
    // Consumes n held bits and keeps 8 held.
    void drop(unsigned n) {
        bitbuf_ >>= n;
        bitcount_ -= n;
        need(8);
    }
    uint32_t take(unsigned n) {
        need(n);
        uint32_t v = static_cast<uint32_t>(low_bits(bitbuf_, n));
        drop(n);
        return v;
    }
    // The table entry for the next bits, with at least its codeword bits held. Bits not
    // yet fetched past the end of the data are the filler's ones.
    uint32_t careful_entry(const uint32_t* table, unsigned root_bits);

    // Blocks (inflate_member.cpp).
    void copy_stored_block();
    bool read_code_tables();
    bool read_dynamic_tables();
    // Literals and matches up to the end of the block (decode_codes.cpp).
    void decode_codes();
    // The fast loop (decode_codes.cpp), compiled for any processor and, on x86-64, once more
    // for processors with BMI2; decode_codes runs the one the processor allows.
    // in_limit: the loop runs while in_ is before it (see decode_codes.cpp).
    template <bool kBmi2>
    bool decode_fast_loop(const uint8_t* in_limit);
    bool decode_fast(const uint8_t* in_limit);
    bool decode_fast_bmi2(const uint8_t* in_limit);
    void decode_careful_step(bool& block_ended);

    // Output (inflate_window.cpp). The bytes decoded since the lap began run from lap_
    // to out_; the window (the 65,536 bytes before lap_) holds those before them. The
    // bytes since the last flush are the kInflateWindowSize before flush_at_, out_'s
    // limit: once out_ reaches it, full_flush writes them and moves flush_at_ on, and at
    // the lap's end it makes the lap's last bytes the window and starts the lap again.
    uint8_t* full_flush(uint8_t* out);
    uint8_t* partial_flush(uint8_t* upto);
    // Makes the window what a circular one would hold after the lap's bytes before upto.
    void settle_window(const uint8_t* upto);
    uint8_t* copy_match_general(uint8_t* out, uint32_t distance, uint32_t length);

    InflateIo& io_;
    InflateWork* work_;
    uint8_t* const input_;
    const uint32_t input_size_;
    uint8_t* const window_;
    uint8_t* const lap_;
    uint8_t* const lap_end_;
    const bool plain_deflate_;

    int error_ = 0;
    uint32_t past_end_ = 0;
    const uint8_t* in_;
    const uint8_t* in_end_;
    bool in_tail_ = false;  // in_ and in_end_ are in the work buffer's input tail
    BitBuffer bitbuf_ = 0;
    unsigned bitcount_ = 0;
    uint8_t* out_;
    uint8_t* flush_at_;
};

}  // namespace inflate
