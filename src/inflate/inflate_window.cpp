// The output window: flushes to the run's writer and the general match copy.
#include "inflate/inflate_state.h"

namespace inflate {

// The lap is full (the fast loop may have passed its end by a few steps): it is written,
// becomes the window, and the bytes beyond it start the next lap.
uint8_t* InflateState::full_flush(uint8_t* out) {
    io_.write_output(lap_, kInflateWindowSize);
    std::memcpy(window_, lap_, kInflateWindowSize);
    const size_t beyond = static_cast<size_t>(out - lap_end_);
    std::memcpy(lap_, lap_end_, beyond);
    return lap_ + beyond;
}

// The bytes of the lap so far are written and take their places in the window, as a
// circular window that starts again at its beginning would hold them.
uint8_t* InflateState::partial_flush(uint8_t* upto) {
    const size_t n = static_cast<size_t>(upto - lap_);
    io_.write_output(lap_, static_cast<uint32_t>(n));
    std::memcpy(window_, lap_, n);
    return lap_;
}

// A match of any length, flushing at the lap's end. The source is `distance` bytes
// before the destination (the window lies right before the lap, and after a flush the
// lap just written is the window, so it stays so). Bytes are copied in increasing order,
// so that a source that overlaps the destination repeats the bytes just written, as
// RFC 1951 requires.
uint8_t* InflateState::copy_match_general(uint8_t* out, uint32_t distance, uint32_t length) {
    while (length != 0) {
        size_t n = length;
        if (n > static_cast<size_t>(lap_end_ - out)) n = static_cast<size_t>(lap_end_ - out);
        const uint8_t* src = out - distance;
        if (distance >= n) {
            std::memcpy(out, src, n);
        } else {
            for (size_t i = 0; i < n; ++i) out[i] = src[i];
        }
        out += n;
        length -= static_cast<uint32_t>(n);
        if (out == lap_end_) out = full_flush(out);
    }
    return out;
}

}  // namespace inflate
