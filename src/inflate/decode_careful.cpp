// The careful single step of a Huffman block (see decode_codes.cpp): near the end of the
// input buffer and after the data has run out, where every bit is fetched by the
// state's rule. It decodes a small share of the data, so the programs built for size
// compile it for size.
#include "inflate/inflate_state.h"

namespace inflate {

// One literal/length code and what follows it, fetching exactly as the state's rule
// says: each part is consumed with drop or take, which keep 8 bits held.
void InflateState::decode_careful_step(bool& block_ended) {
    uint32_t e = careful_entry(work_->litlen, kLitlenRootBits);
    if (e & kEntryLiteral) {
        drop(total_bits(e));
        *out_++ = static_cast<uint8_t>(e >> 16);
        if (out_ == flush_at_) out_ = full_flush(out_);
        return;
    }
    if (e & kEntryEnd) {
        drop(total_bits(e));
        block_ended = true;
        return;
    }
    drop(codeword_bits(e));
    uint32_t length;
    if (e & kEntryExtra16) {
        uint32_t v = take(16);
        if (v == 0) {
            out_ = partial_flush(out_);
            return;
        }
        length = v + 3;
    } else {
        length = (e >> 16) + take(extra_bits(e));
    }
    uint32_t d = careful_entry(work_->distance, kDistanceRootBits);
    drop(codeword_bits(d));
    uint32_t distance = (d >> 16) + take(extra_bits(d));
    out_ = copy_match_general(out_, distance, length);
}

}  // namespace inflate
