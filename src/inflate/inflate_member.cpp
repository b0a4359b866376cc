// inflate_member: the block loop, stored blocks and the code tables of fixed and
// dynamic blocks.
#include <new>

#include "common/messages.h"
#include "inflate/inflate_state.h"

namespace inflate {

namespace {

constexpr int kBadTable = static_cast<int>(WarningCode::BadTable);
constexpr int kBadBlockType = static_cast<int>(WarningCode::BadBlockType);

// The order in which a dynamic header lists the code-length code's lengths.
constexpr uint8_t kPrecodeOrder[kPrecodeSymbols] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

}  // namespace

InflateState::InflateState(InflateIo& io, bool plain_deflate, const InflateBuffers& buffers)
    : io_(io),
      work_(new (buffers.work) InflateWork),
      input_(buffers.input),
      input_size_(buffers.input_size),
      window_(buffers.window),
      lap_(buffers.window + kInflateWindowSize),
      lap_end_(buffers.window + kInflateWindowSize + kInflateLapSize),
      plain_deflate_(plain_deflate),
      in_(buffers.input),
      in_end_(buffers.input),
      out_(buffers.window + kInflateWindowSize),
      flush_at_(buffers.window + 2 * kInflateWindowSize) {}

int InflateState::inflate() {
    refill_input();
    if (past_end_ != 0) return 0;  // no data at all: the member decodes to nothing
    bitbuf_ = next_byte();         // the first byte comes through the byte reader
    bitcount_ = 8;
    bool final_block;
    do {
        final_block = take(1) != 0;
        if (low_bits(bitbuf_, 2) == 0) {
            drop(2);
            copy_stored_block();
        } else if (read_code_tables()) {
            decode_codes();
        }
    } while (!final_block && error_ == 0);
    if (error_ != 0) {
        // Nothing more is written, but the window holds the bytes decoded, as for a flush.
        settle_window(out_);
        return error_;
    }
    out_ = partial_flush(out_);
    return 0;
}

void InflateState::copy_stored_block() {
    drop(bitcount_ & 7);  // to the byte boundary
    // Whole bytes held beyond the first one were taken from the input buffer ahead of
    // need; they go back to it, so that the header and the data are read from the
    // buffer with the byte reader's refills.
    in_ -= bitcount_ / 8 - 1;
    // LEN and NLEN, least significant byte first; the first byte is the one held.
    uint32_t len = static_cast<uint32_t>(bitbuf_ & 255);
    len |= static_cast<uint32_t>(next_byte()) << 8;
    uint32_t nlen = next_byte();
    nlen |= static_cast<uint32_t>(next_byte()) << 8;
    if (nlen != (~len & 0xFFFF)) {
        error_ = kBadTable;
        return;
    }
    // The block's bytes go to the window from what is left in the input buffer, and then
    // straight from read_member_data into the window, which saves copying them twice.
    uint8_t* out = out_;
    while (len != 0) {
        size_t n = len;
        if (n > static_cast<size_t>(flush_at_ - out)) n = static_cast<size_t>(flush_at_ - out);
        if (in_ != in_end_) {
            if (n > static_cast<size_t>(in_end_ - in_)) n = static_cast<size_t>(in_end_ - in_);
            std::memcpy(out, in_, n);
            in_ += n;
        } else {
            // Counted like a refill; a stored block cut short stops without an error.
            if (past_end_ != 0) {
                ++past_end_;
                break;
            }
            if (n > input_size_) n = input_size_;
            n = io_.read_member_data(out, static_cast<uint32_t>(n));
            if (n == 0) {
                past_end_ = 1;
                break;
            }
        }
        out += n;
        len -= static_cast<uint32_t>(n);
        if (out == flush_at_) out = full_flush(out);
    }
    out_ = out;
    bitbuf_ = next_byte();
    bitcount_ = 8;
}

bool InflateState::read_code_tables() {
    uint32_t type = take(2);
    if (type == 3) {
        error_ = kBadBlockType;
        return false;
    }
    if (type == 2) return read_dynamic_tables();
    fixed_code_lengths(work_->lengths);
    build_litlen_table(*work_, work_->lengths, kLitlenSymbols, plain_deflate_);
    build_distance_table(*work_, work_->lengths + kLitlenSymbols, kDistanceSymbols);
    return true;
}

bool InflateState::read_dynamic_tables() {
    unsigned hlit = take(5) + 257;
    unsigned hdist = take(5) + 1;
    unsigned hclen = take(4) + 4;
    uint8_t* pl = work_->precode_lengths;
    std::memset(pl, 0, kPrecodeSymbols);
    for (unsigned i = 0; i < hclen; ++i) pl[kPrecodeOrder[i]] = static_cast<uint8_t>(take(3));
    if (!build_precode_table(*work_)) {
        error_ = kBadTable;
        return false;
    }
    uint8_t* lengths = work_->lengths;
    const unsigned total = hlit + hdist;
    for (unsigned i = 0; i < total;) {
        // Code-length codes have at most 7 bits, and 8 bits are always held.
        uint32_t e = work_->precode[low_bits(bitbuf_ | (past_end_ != 0 ? ~BitBuffer(0) << bitcount_ : 0),
                                             kPrecodeRootBits)];
        drop((e >> 8) & 15);
        unsigned symbol = e >> 16;
        if (symbol < 16) {
            lengths[i++] = static_cast<uint8_t>(symbol);
            continue;
        }
        uint8_t value = 0;
        unsigned repeat;
        if (symbol == 16) {
            if (i == 0) {  // no previous length to repeat
                error_ = kBadTable;
                return false;
            }
            value = lengths[i - 1];
            repeat = 3 + take(2);
        } else if (symbol == 17) {
            repeat = 3 + take(3);
        } else {
            repeat = 11 + take(7);
        }
        if (repeat > total - i) {
            error_ = kBadTable;
            return false;
        }
        std::memset(lengths + i, value, repeat);
        i += repeat;
    }
    if (!build_litlen_table(*work_, lengths, hlit, plain_deflate_) ||
        !build_distance_table(*work_, lengths + hlit, hdist)) {
        error_ = kBadTable;
        return false;
    }
    return true;
}

}  // namespace inflate

int inflate_member(InflateIo& io, bool plain_deflate, const InflateBuffers& buffers) {
    inflate::InflateState state(io, plain_deflate, buffers);
    return state.inflate();
}
