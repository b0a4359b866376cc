// The decoder's input: refills of the input buffer through read_member_data, the byte
// reader, and the careful bit reader's fetches and lookups.
#include <algorithm>

#include "inflate/inflate_state.h"

namespace inflate {

void InflateState::refill_input() {
    if (past_end_ != 0) {
        ++past_end_;
        return;
    }
    uint32_t got = io_.read_member_data(input_, input_size_);
    if (got == 0) past_end_ = 1;
    in_ = input_;
    in_end_ = input_ + got;
    in_tail_ = false;
}

void InflateState::move_input_to_tail() {
    if (in_tail_) return;
    const size_t back = std::min<size_t>(kInputTailBack, static_cast<size_t>(in_ - input_));
    const size_t left = static_cast<size_t>(in_end_ - in_);  // at most kInputTailData
    uint8_t* const tail = work_->input_tail;
    std::memcpy(tail + kInputTailBack - back, in_ - back, back + left);
    std::memset(tail + kInputTailBack + left, 0, kInputTailSize - kInputTailBack - left);
    in_ = tail + kInputTailBack;
    in_end_ = in_ + left;
    in_tail_ = true;
}

// The byte reader of stored-block headers and of a member's first byte. Unlike the bit
// reader it refills as soon as it has taken the buffer's last byte.
uint8_t InflateState::next_byte() {
    if (in_ == in_end_) refill_input();
    if (past_end_ != 0) return kFillerByte;
    uint8_t b = *in_++;
    if (in_ == in_end_) refill_input();
    return b;
}

void InflateState::fetch_beyond_buffer() {
    refill_input();
    if (past_end_ != 0) {
        bitbuf_ |= static_cast<BitBuffer>(kFillerByte) << bitcount_;
        bitcount_ += 8;
    } else {
        take_buffered_bytes();
    }
}

// An entry's codeword bits decide it; fewer held bits than that means the entry was
// looked up with bits not yet fetched, so one more byte is fetched and the lookup
// repeated. Entries whose decision rests on the first 8 bits alone (patterns no code
// reaches) are safe because 8 bits are always held.
uint32_t InflateState::careful_entry(const uint32_t* table, unsigned root_bits) {
    for (;;) {
        BitBuffer bits = bitbuf_;
        if (past_end_ != 0) bits |= ~BitBuffer(0) << bitcount_;
        uint32_t e = table[low_bits(bits, root_bits)];
        if (e & kEntrySubtable) e = table[(e >> 16) + low_bits(bits >> root_bits, (e >> 8) & 15)];
        if (((e >> 8) & 15) <= bitcount_) return e;
        if (in_ != in_end_)
            take_buffered_bytes();
        else
            fetch_beyond_buffer();
    }
}

}  // namespace inflate
