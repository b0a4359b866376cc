// Literals and matches of a Huffman block, up to its end: a fast loop over the bulk of
// the input buffer, and careful single steps (decode_careful.cpp) near the buffer's end
// and after the data has run out. Both decode exactly the same way; they differ only in
// how they get bits.
#include <atomic>
#include <bit>

// The loop for BMI2 exists in the x86-64 build only: in the 32-bit build it measured
// 3 to 4 per cent slower than the generic loop (its seven registers are the bound there).
#if defined(__x86_64__)
#include <cpuid.h>
#define QVSFX_BMI2_LOOP 1
#endif

#include "common/messages.h"
#include "inflate/inflate_state.h"
#include "inflate/match_copy.h"

namespace inflate {

namespace {

constexpr int kUnexpectedEnd = static_cast<int>(WarningCode::UnexpectedEnd);
constexpr BitBuffer kLitlenRootMask = (1u << kLitlenRootBits) - 1;
constexpr BitBuffer kDistanceRootMask = (1u << kDistanceRootBits) - 1;

// The most one iteration of the fast loop consumes is a length code of 15 bits with 16
// extra bits and a distance code of 15 bits with 14: 60 bits. The 64-bit loop refills
// at most twice in an iteration, each refill advancing the input by at most 7 bytes and
// loading one word from there, so an iteration reads fewer than 2 x 7 + 8 = 22 bytes
// from where it began; the 32-bit loop at most four times, by at most 3 bytes (fewer
// than 4 x 3 + 4 = 16). The loop runs while more than kFastInputMargin bytes are left,
// so it never reads past the buffer's data nor needs a refill of the buffer.
constexpr ptrdiff_t kFastInputMargin = 32;
static_assert(kFastInputMargin <= kInputTailData, "the input tail must hold what the loop leaves");
// The buffer's last bytes are decoded by the same loop once moved to the work buffer's
// input tail, where zeros follow them, so that it may read past them; it must only not
// consume past them, nor leave fewer than 8 of their bits held, where the careful steps
// would fetch from beyond the buffer. An iteration consumes at most 60 bits and ends
// with a refill, after which at least kRefillBits are held, all of the data while `in`
// is not past it; so there the loop runs while more than kTailMargin bytes follow `in`
// (60 + 8 bits from where the iteration begins), and starts when more than
// kTailStartBytes do (its first refill takes up to a word less a byte). From where it
// starts the loop reads fewer than 29 bytes in its first iteration (its first refill
// and two more) and fewer than 22 from where a later one begins, so never more than
// 20 past the data.
constexpr unsigned kMostIterationBits = 60;
constexpr ptrdiff_t kTailMargin = (kMostIterationBits + 8 - kRefillBits + 7) / 8 - 1;
constexpr ptrdiff_t kTailStartBytes = kTailMargin + static_cast<ptrdiff_t>(sizeof(BitBuffer)) - 1;
static_assert(29 - (kTailStartBytes + 1) <= kInputTailSize - kInputTailBack - kInputTailData,
              "the tail's reads must stay in the input tail");
// The longest match the fast loop copies itself (method 8's longest); longer ones, of
// method 9's symbol 285, go to the general copy. The loop runs while `out` is before
// the next flush point, at most the lap's end, so an iteration ends at most
// kFastMatchMax - 1 bytes past it and its word stores at most kCopyOvershoot bytes
// further: the window buffer has room for it beyond the lap.
constexpr uint32_t kFastMatchMax = 258;
static_assert(kInflateWindowSize + kInflateLapSize + kFastMatchMax + kCopyOvershoot <= kInflateWindowBufferSize,
              "the fast loop's stores must fit the window buffer");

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

// Which fast loop runs: decided once from the processor's feature bits, or set by
// inflate_use_generic_loop. Threads that race to decide store the same value.
enum : uint8_t { kUndecided, kGenericLoop, kBmi2Loop };
std::atomic<uint8_t> g_loop{kUndecided};

bool use_bmi2_loop() {
#if QVSFX_BMI2_LOOP
    uint8_t loop = g_loop.load(std::memory_order_relaxed);
    if (loop == kUndecided) {
        unsigned a, b, c, d;
        const bool bmi2 = __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & bit_BMI2) != 0;
        loop = bmi2 ? kBmi2Loop : kGenericLoop;
        g_loop.store(loop, std::memory_order_relaxed);
    }
    return loop == kBmi2Loop;
#else
    return false;
#endif
}

}  // namespace

void InflateState::decode_codes() {
    const bool bmi2 = use_bmi2_loop();
    for (;;) {
        const ptrdiff_t left = in_end_ - in_;
        if (left > kTailStartBytes) {
            const uint8_t* in_limit;
            if (left > kFastInputMargin) {
                in_limit = in_end_ - kFastInputMargin;
            } else {
                move_input_to_tail();
                in_limit = in_end_ - kTailMargin;
            }
            if (bmi2 ? decode_fast_bmi2(in_limit) : decode_fast(in_limit)) return;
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
// bytes in the input buffer at `in` (in the input tail, more than kTailMargin, with zeros
// after them, whose bits no step consumes and no lookup that is used reads) and `out`
// before the next flush point; then no refill can run short and no byte can be missing,
// so the bit buffer is refilled a word at a time without a test per byte, past_end is 0
// throughout, and literals and matches are stored without a test of the flush point (the
// window buffer has room beyond the lap, and the flush is made once the loop has passed
// it). What the simple way tests per bit or per byte it tests per iteration or not at
// all:
// - a refill is one unaligned load, a shift, an OR and an add, with no branch; it leaves
//   at least 56 bits held (24 in the 32-bit build) and the whole word the stream's next
//   bits, enough for four literals of which all but the first have codes in the root
//   table and the lookup after them (15 + 3 x 11 + 11 = 59 bits; the last lookup may
//   use bits beyond the ones held, which are the stream's), or for a length and its
//   distance with their extra bits (the 32-bit build refills between the parts, and
//   takes a second literal only when its code lies within the bits still held);
// - one table lookup gives a literal, or a length or distance base with its count of
//   extra bits, so the extra bits are taken with the codeword in one shift;
// - the root entry of the next literal/length code is looked up as soon as the bits
//   before it are consumed, before the byte is stored or the match copied, so that the
//   table load overlaps that work (with the 64-bit buffer; the 32-bit build has too few
//   registers for it to pay);
// - every source lies before `out` in a straight line (the window precedes the lap), so
//   a match is copied in whole words without a test of its distance, and for most
//   matches without a test of its length, storing beyond its end (match_copy.h), where
//   nothing decoded lies yet.
// On leaving, at least 8 bits are held again, as the careful steps expect, and `out`
// is before the flush point again.
//
// Compiled for BMI2 (kBmi2), the extra bits are cut from the buffer by one instruction
// (BZHI) where the generic loop loads a mask from a table, and a shift takes its count
// from any register: +4 to +8 per cent over the corpus on the x86-64 build. Without BMI2
// the mask computed costs more than the mask loaded.
template <bool kBmi2>
[[gnu::always_inline]] inline bool InflateState::decode_fast_loop(const uint8_t* const in_limit) {
    const InflateWork* const work = work_;
    const uint8_t* in = in_;
    BitBuffer bitbuf = bitbuf_;
    unsigned bitcount = bitcount_;
    uint8_t* out = out_;
    uint8_t* out_limit = flush_at_;  // moved on by the flushes of the rare paths
    bool ended = false;

    // In the loop only the low byte of `bitcount` counts: consuming an entry subtracts
    // the whole entry, whose low byte is its bit count, which saves isolating that byte.
    // A refill loads a whole word and accounts for its whole bytes only, so the bits
    // above the held ones are the stream's next bits too, or 0 where shifts let them in.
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
    auto low_mask_bits = [&](unsigned n) {  // the buffer's low n bits, n below its width
        if constexpr (kBmi2)
            return low_bits(bitbuf, n);
        else
            return bitbuf & kLowMask.mask[n];
    };
    auto field = [&](uint32_t e) {  // the extra bits of a length or distance entry
        // Bits 12-15 of an entry that is not a subtable pointer are 0.
        const unsigned codeword = static_cast<uint8_t>(e >> 8);
        return static_cast<uint32_t>(low_mask_bits(static_cast<uint8_t>(e)) >> codeword);
    };
    auto root_entry = [&] { return work->litlen[bitbuf & kLitlenRootMask]; };
    auto resolve = [&](uint32_t e) {  // a root entry's subtable entry; needs 15 bits held
        if (e & kEntrySubtable) e = work->litlen[(e >> 16) + low_bits(bitbuf >> kLitlenRootBits, codeword_bits(e))];
        return e;
    };
    auto distance_entry = [&] {  // needs 15 bits held
        uint32_t d = work->distance[bitbuf & kDistanceRootMask];
        if (d & kEntrySubtable)
            d = work->distance[(d >> 16) + low_bits(bitbuf >> kDistanceRootBits, codeword_bits(d))];
        return d;
    };
    // Stores the literal of entry `e` and looks up the next root entry into `e`.
    auto literal = [&](uint32_t& e) {
        uint32_t lit = e;
        consume_entry(e);
        e = root_entry();
        *out++ = static_cast<uint8_t>(lit >> 16);
    };
    auto copy = [&](uint32_t distance, uint32_t length) {
        if (length <= kFastMatchMax) {
            copy_match(out, out - distance, length);
            out += length;
        } else {
            out = copy_match_general(out, distance, length);
            out_limit = flush_at_;
        }
    };

    // Method 9's symbol 285, whose 16 extra bits follow its codeword: the match length,
    // or 0 for the marker, on which the bytes so far are flushed (no distance follows).
    // After a length at least 40 bits are held (8 in the 32-bit build); after the marker
    // the buffer is refilled.
    auto long_length = [&](uint32_t e) -> uint32_t {
        consume_entry(e);
        refill();
        const uint32_t v = static_cast<uint32_t>(low_bits(bitbuf, 16));
        consume(16);
        if (v != 0) return v + 3;
        refill();
        out = partial_flush(out);
        out_limit = flush_at_;
        return 0;
    };

    // A code of one symbol, symbol 0 with more than 11 bits, decodes its unused bit
    // patterns as that literal from the root table (see decode_tables.h). Both loops
    // take several root literals per refill, counting on at most 11 bits each: such a
    // block goes by careful steps.
    const uint32_t unused_pattern = work->litlen[1];
    if ((unused_pattern & kEntryLiteral) && codeword_bits(unused_pattern) > kLitlenRootBits) {
        decode_careful_step(ended);
        return ended;
    }

    if constexpr (kWideBitBuffer) {
        auto next_distance = [&] {  // decodes and consumes a distance; needs 29 bits held
            const uint32_t d = distance_entry();
            const uint32_t distance = (d >> 16) + field(d);
            consume_entry(d);
            return distance;
        };
        refill();
        uint32_t e = root_entry();  // the root entry of the next code, looked up early
        do {
            // Each path refills before it ends the iteration, so at least 56 bits are
            // held here, and all 64 of the buffer are the stream's. A root literal, the
            // commonest entry, is tested first; a subtable pointer is resolved with the
            // rare entries.
            if (e & kEntryLiteral) {
                // Up to three more literals while their codes are in the root table.
                literal(e);
                if (e & kEntryLiteral) {
                    literal(e);
                    if (e & kEntryLiteral) {
                        literal(e);
                        if (e & kEntryLiteral) literal(e);
                    }
                }
                refill();
                continue;
            }
            uint32_t length;
            // (The rare paths out of line, so that a match's usual path runs straight.)
            if (e & (kEntrySubtable | kEntryEnd | kEntryExtra16)) [[unlikely]] {
                e = resolve(e);
                if (e & kEntryLiteral) {  // a literal of a subtable, 12 to 15 bits
                    literal(e);
                    refill();
                    continue;
                }
                if (!(e & (kEntryEnd | kEntryExtra16))) {  // a length of a subtable
                    length = (e >> 16) + field(e);
                    consume_entry(e);
                } else if (e & kEntryEnd) {
                    consume_entry(e);
                    ended = true;
                    break;
                } else {
                    length = long_length(e);
                    if (length == 0) {  // the marker
                        e = root_entry();
                        continue;
                    }
                    if (length > kFastMatchMax) {  // longer than method 8's matches
                        const uint32_t distance = next_distance();
                        refill();
                        e = root_entry();
                        out = copy_match_general(out, distance, length);
                        out_limit = flush_at_;
                        continue;
                    }
                }
            } else {
                length = (e >> 16) + field(e);
                consume_entry(e);
            }
            // The next root entry before the refill, from the bits the last refill
            // loaded (at most 21 + 29 of its 64 are consumed), so that its load does
            // not wait for the refill's.
            const uint32_t distance = next_distance();
            e = root_entry();
            refill();
            // Most distances are a word or more: the test here lays their copy out
            // straight on (copy_match's own test of the distance folds away in each).
            if (distance >= kWordBytes) [[likely]]
                copy_match(out, out - distance, length);
            else
                copy_match(out, out - distance, length);
            out += length;
        } while (in < in_limit && out < out_limit);
    } else {
        // The root entry of the next code is carried from one iteration to the next
        // when it was looked up with bits of the stream: a refill leaves all 32 bits the
        // stream's, so after one code of up to 15 bits the next 11 still are.
        refill();
        uint32_t e = root_entry();
        do {
            // At least 24 bits are held here, and all 32 are the stream's.
            if (e & kEntryLiteral) {
                // A literal of the root table has a code of at most 11 bits, so at least
                // 13 are still held after it: enough for a second one from the root
                // table, whatever its length. The entry after that needs a refill first.
                literal(e);
                if (e & kEntryLiteral) {
                    consume_entry(e);
                    *out++ = static_cast<uint8_t>(e >> 16);
                    refill();
                    e = root_entry();
                    continue;
                }
                refill();
                continue;
            }
            e = resolve(e);
            if (e & kEntryLiteral) {  // a literal of a subtable, 12 to 15 bits
                literal(e);
                refill();
                continue;
            }
            uint32_t length;
            if (e & (kEntryEnd | kEntryExtra16)) {
                if (e & kEntryEnd) {
                    consume_entry(e);
                    ended = true;
                    break;
                }
                length = long_length(e);
                if (length == 0) {  // the marker
                    e = root_entry();
                    continue;
                }
            } else {
                length = (e >> 16) + field(e);
                consume_entry(e);
            }
            refill();
            uint32_t d = distance_entry();
            uint32_t distance;
            if (total_bits(d) <= held()) {  // most distances: code and extra bits in one go
                distance = (d >> 16) + field(d);
                consume_entry(d);
            } else {
                consume(codeword_bits(d));
                refill();
                distance = (d >> 16) + static_cast<uint32_t>(low_mask_bits(extra_bits(d)));
                consume(extra_bits(d));
            }
            copy(distance, length);
            refill();
            e = root_entry();
        } while (in < in_limit && out < out_limit);
    }
    if (out >= flush_at_) out = full_flush(out);

    unsigned held_bits = held();
    if (in > in_end_) {  // in the input tail, the zeros loaded after the data are not held
        held_bits -= static_cast<unsigned>(in - in_end_) * 8;
        in = in_end_;
    }
    in_ = in;
    bitbuf_ = bitbuf;
    bitcount_ = held_bits;
    out_ = out;
    need(8);
    return ended;
}

bool InflateState::decode_fast(const uint8_t* in_limit) { return decode_fast_loop<false>(in_limit); }

#if QVSFX_BMI2_LOOP
__attribute__((target("bmi2"))) bool InflateState::decode_fast_bmi2(const uint8_t* in_limit) {
    return decode_fast_loop<true>(in_limit);
}
#else
bool InflateState::decode_fast_bmi2(const uint8_t* in_limit) { return decode_fast(in_limit); }  // never chosen
#endif

}  // namespace inflate

void inflate_use_generic_loop(bool generic_only) {
    inflate::g_loop.store(generic_only ? inflate::kGenericLoop : inflate::kUndecided, std::memory_order_relaxed);
}
