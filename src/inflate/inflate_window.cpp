// The output window: flushes to the run's writer and the general match copy.
#include "inflate/inflate_state.h"

namespace inflate {

// The bytes since the last flush are complete (the fast loop may have passed flush_at_
// by a few steps): they are written. Within the lap they stay where they are, as the
// window of what follows; at the lap's end its last bytes become the window and the
// bytes beyond it start the lap again.
uint8_t* InflateState::full_flush(uint8_t* out) {
    io_.write_output(flush_at_ - kInflateWindowSize, kInflateWindowSize);
    if (flush_at_ != lap_end_) {
        flush_at_ += kInflateWindowSize;
        return out;
    }
    std::memcpy(window_, lap_end_ - kInflateWindowSize, kInflateWindowSize);
    const size_t beyond = static_cast<size_t>(out - lap_end_);
    std::memcpy(lap_, lap_end_, beyond);
    flush_at_ = lap_ + kInflateWindowSize;
    return lap_ + beyond;
}

// The bytes since the last flush are written, the window takes the lap's bytes so far,
// and the lap starts again at its beginning, as a circular window would.
uint8_t* InflateState::partial_flush(uint8_t* upto) {
    uint8_t* const from = flush_at_ - kInflateWindowSize;
    io_.write_output(from, static_cast<uint32_t>(upto - from));
    settle_window(upto);
    flush_at_ = lap_ + kInflateWindowSize;
    return lap_;
}

// The lap's byte at offset q was decoded at a position congruent to q modulo 65,536, so
// the window's byte p is the last lap byte at such an offset before upto, or stays the
// window's own where the lap holds none. Past the lap's first 65,536 bytes that is the
// last 65,536 bytes, rotated.
void InflateState::settle_window(const uint8_t* upto) {
    const size_t n = static_cast<size_t>(upto - lap_);
    if (n <= kInflateWindowSize) {
        std::memcpy(window_, lap_, n);
        return;
    }
    const size_t head = n % kInflateWindowSize;  // offsets 0 to head - 1 of the last flush's piece
    std::memcpy(window_, upto - head, head);
    std::memcpy(window_ + head, upto - kInflateWindowSize, kInflateWindowSize - head);
}

// A match of any length, flushing on the way. The source is `distance` bytes
// before the destination (the window lies right before the lap, and after a flush the
// lap just written is the window, so it stays so). Bytes are copied in increasing order,
// so that a source that overlaps the destination repeats the bytes just written, as
// RFC 1951 requires.
uint8_t* InflateState::copy_match_general(uint8_t* out, uint32_t distance, uint32_t length) {
    while (length != 0) {
        size_t n = length;
        if (n > static_cast<size_t>(flush_at_ - out)) n = static_cast<size_t>(flush_at_ - out);
        const uint8_t* src = out - distance;
        if (distance >= n) {
            std::memcpy(out, src, n);
        } else {
            for (size_t i = 0; i < n; ++i) out[i] = src[i];
        }
        out += n;
        length -= static_cast<uint32_t>(n);
        if (out == flush_at_) out = full_flush(out);
    }
    return out;
}

}  // namespace inflate
