// Literals and matches of a Huffman block, up to its end: a fast loop over the bulk of
// the input buffer, and careful single steps near the buffer's end and after the data
// has run out. Both decode exactly the same way; they differ only in how they get bits.
#include <bit>

#include "common/messages.h"
#include "inflate/inflate_state.h"
#include "inflate/match_copy.h"

namespace inflate {

namespace {

constexpr int kUnexpectedEnd = static_cast<int>(WarningCode::UnexpectedEnd);
constexpr BitBuffer kLitlenRootMask = (1u << kLitlenRootBits) - 1;
constexpr BitBuffer kDistanceRootMask = (1u << kDistanceRootBits) - 1;
constexpr unsigned kMaxDistanceBits = kMaxCodeBits + 14;  // distance code and its extra bits

// The most one iteration of the fast loop consumes is a length code of 15 bits with 16
// extra bits and a distance code of 15 bits with 14: 60 bits. Its input pointer advances
// by the bits consumed plus the growth of the bits held, (60 + 63) / 8 = 15 bytes at
// most, and a refill loads one word from there: an iteration reads fewer than 24 bytes
// from where it began. The loop runs while more than kFastInputMargin bytes are left, so
// it never reads past the buffer's data nor needs a refill of the buffer.
constexpr ptrdiff_t kFastInputMargin = 32;

inline BitBuffer load_word(const uint8_t* p) {
    if constexpr (std::endian::native == std::endian::little) {
        BitBuffer w;
        std::memcpy(&w, p, sizeof w);
        return w;
    } else {
        BitBuffer w = 0;
        for (unsigned i = 0; i < sizeof w; ++i) w |= static_cast<BitBuffer>(p[i]) << (8 * i);
        return w;
    }
}

// kLowMask[n]: the low n bits, for n below the buffer's width. A load is cheaper than
// computing the mask, and the fast loop needs one per length and distance.
struct LowMasks {
    BitBuffer mask[kBitBufferBits];
};
constexpr LowMasks make_low_masks() {
    LowMasks m{};
    for (unsigned n = 0; n < kBitBufferBits; ++n) m.mask[n] = (BitBuffer(1) << n) - 1;
    return m;
}
constexpr LowMasks kLowMask = make_low_masks();

inline unsigned total_bits(uint32_t e) { return e & 255; }
inline unsigned codeword_bits(uint32_t e) { return (e >> 8) & 15; }
inline unsigned extra_bits(uint32_t e) { return total_bits(e) - codeword_bits(e); }

}  // namespace

void InflateState::decode_codes() {
    for (;;) {
        if (in_end_ - in_ > kFastInputMargin) {
            if (decode_fast()) return;
            continue;
        }
        if (past_end_ > kPastEndAllowance) {
            error_ = kUnexpectedEnd;
            return;
        }
        bool ended = false;
        decode_careful_step(ended);
        if (ended) return;
    }
}

// The fast loop. It assumes, and its loop condition keeps, more than kFastInputMargin
// bytes in the input buffer at `in`; then no refill can run short and no byte can be
// missing, so the bit buffer is refilled a word at a time without a test per byte, and
// past_end is 0 throughout. What the simple way tests per bit or per byte it tests per
// symbol or not at all:
// - a refill is one unaligned load, a shift and an OR; it leaves at least 56 bits held
//   (24 in the 32-bit build), enough for two literals, or for a length and its distance
//   with their extra bits (the 32-bit build refills between the parts, and takes a
//   second literal only when its code lies within the bits still held);
// - one table lookup gives a literal, or a length or distance base with its count of
//   extra bits, so the extra bits are taken with the codeword in one shift;
// - with the 64-bit buffer the entry of the next literal/length code is looked up as
//   soon as the current symbol's bits are consumed, before its byte is stored or its
//   match copied, so that the table load overlaps that work (the 32-bit build has too
//   few registers for it to pay);
// - the window's end is tested after each literal (the flush point); a match is copied
//   with the straight copies unless its source wraps or it comes near the window's end,
//   which the general copy handles with its flushes.
// On leaving, at least 8 bits are held again, as the careful steps expect.
bool InflateState::decode_fast() {
    const uint32_t* const litlen = work_->litlen;
    const uint32_t* const dist = work_->distance;
    const uint8_t* in = in_;
    const uint8_t* const in_limit = in_end_ - kFastInputMargin;
    BitBuffer bitbuf = bitbuf_;
    unsigned bitcount = bitcount_;
    uint8_t* out = out_;
    uint8_t* const window_end = window_end_;
    bool ended = false;

    // In the loop only the low byte of `bitcount` counts: consuming an entry subtracts
    // the whole entry, whose low byte is its bit count, which saves isolating that byte.
    auto refill = [&] {
        bitbuf |= load_word(in) << (bitcount & (kBitBufferBits - 1));
        in += sizeof(BitBuffer) - 1 - ((bitcount >> 3) & (sizeof(BitBuffer) - 1));
        bitcount |= kRefillBits;
    };
    auto held = [&] { return static_cast<uint8_t>(bitcount); };
    auto consume = [&](unsigned n) {
        bitbuf >>= n;
        bitcount -= n;
    };
    auto consume_entry = [&](uint32_t e) {
        bitbuf >>= static_cast<uint8_t>(e);
        bitcount -= e;
    };
    auto field = [&](uint32_t e) {  // the extra bits of a length or distance entry
        return static_cast<uint32_t>((bitbuf & kLowMask.mask[static_cast<uint8_t>(e)]) >> codeword_bits(e));
    };
    // Needs 15 bits held.
    auto litlen_entry = [&] {
        uint32_t e = litlen[bitbuf & kLitlenRootMask];
        if (e & kEntrySubtable) e = litlen[(e >> 16) + low_bits(bitbuf >> kLitlenRootBits, codeword_bits(e))];
        return e;
    };
    auto put_literal = [&](uint32_t e) {
        *out++ = static_cast<uint8_t>(e >> 16);
        if (out == window_end) out = full_flush();
    };

    // The match of length entry `e` (not a literal, not the end), or method 9's marker.
    // With the 64-bit buffer it leaves the entry of the next code in `next`, looked up
    // before the copy.
    uint32_t next = 0;
    auto copy_match = [&](uint32_t e) {
        auto look_ahead = [&] {
            if constexpr (kWideBitBuffer) {
                refill();
                next = litlen_entry();
            }
        };
        uint32_t length;
        if (e & kEntryExtra16) {
            consume_entry(e);
            refill();
            uint32_t v = static_cast<uint32_t>(low_bits(bitbuf, 16));
            consume(16);
            if (v == 0) {  // flush, and no distance follows
                look_ahead();
                out = partial_flush(out);
                return;
            }
            length = v + 3;
        } else {
            length = (e >> 16) + field(e);
            consume_entry(e);
        }

        if (!kWideBitBuffer || held() < kMaxDistanceBits) refill();
        uint32_t d = dist[bitbuf & kDistanceRootMask];
        if (d & kEntrySubtable) d = dist[(d >> 16) + low_bits(bitbuf >> kDistanceRootBits, codeword_bits(d))];
        uint32_t distance;
        if constexpr (kWideBitBuffer) {
            distance = (d >> 16) + field(d);
            consume_entry(d);
        } else {
            consume(codeword_bits(d));
            if (held() < extra_bits(d)) refill();
            distance = (d >> 16) + static_cast<uint32_t>(bitbuf & kLowMask.mask[extra_bits(d)]);
            consume(extra_bits(d));
        }
        look_ahead();

        // The straight copies need the match and some slack to fit before the window's
        // end, at the destination and at a source in the previous lap.
        const size_t room = static_cast<size_t>(window_end - out);
        if (distance <= static_cast<size_t>(out - window_)) {
            if (length + kStraightCopySlack < room) {
                if (distance >= kWordBytes)
                    copy_match_words(out, out - distance, length);
                else
                    copy_match_pattern(out, distance, length);
                out += length;
                return;
            }
        } else {
            const uint8_t* src = out + (window_size_ - distance);
            if (length + kStraightCopySlack < room &&
                length + kStraightCopySlack <= static_cast<size_t>(window_end - src)) {
                copy_match_words(out, src, length);
                out += length;
                return;
            }
        }
        out = copy_match_wrapping(out, distance, length);
    };

    if constexpr (kWideBitBuffer) {
        refill();
        uint32_t e = litlen_entry();
        while (in < in_limit) {
            // `e` is the entry of the next bits, and at least 15 bits are held.
            refill();
            if (e & kEntryLiteral) {
                consume_entry(e);
                uint32_t first = e;
                e = litlen_entry();
                put_literal(first);
                if (e & kEntryLiteral) {
                    consume_entry(e);
                    uint32_t second = e;
                    e = litlen_entry();  // 56 - 2 x 15 = 26 bits left
                    put_literal(second);
                }
                continue;
            }
            if (e & kEntryEnd) {
                consume_entry(e);
                ended = true;
                break;
            }
            copy_match(e);
            e = next;
        }
    } else {
        while (in < in_limit) {
            refill();
            uint32_t e = litlen_entry();
            if (e & kEntryLiteral) {
                consume_entry(e);
                put_literal(e);
                // A second literal when its code is among the bits still held: bits not
                // held read as 0 in the lookup, which decides right for any code that
                // ends within the held bits.
                e = litlen_entry();
                if ((e & kEntryLiteral) && codeword_bits(e) <= held()) {
                    consume_entry(e);
                    put_literal(e);
                }
                continue;
            }
            if (e & kEntryEnd) {
                consume_entry(e);
                ended = true;
                break;
            }
            copy_match(e);
        }
    }

    in_ = in;
    bitbuf_ = bitbuf;
    bitcount_ = held();
    out_ = out;
    need(8);
    return ended;
}

// One literal/length code and what follows it, fetching exactly as the state's rule
// says: each part is consumed with drop or take, which keep 8 bits held.
void InflateState::decode_careful_step(bool& block_ended) {
    uint32_t e = careful_entry(work_->litlen, kLitlenRootBits);
    if (e & kEntryLiteral) {
        drop(total_bits(e));
        *out_++ = static_cast<uint8_t>(e >> 16);
        if (out_ == window_end_) out_ = full_flush();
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
    out_ = copy_match_wrapping(out_, distance, length);
}

}  // namespace inflate
