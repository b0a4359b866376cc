// The output window: flushes to the run's writer and the general match copy.
#include "inflate/inflate_state.h"

namespace inflate {

uint8_t* InflateState::full_flush() {
    io_.write_output(window_, window_size_);
    return window_;
}

uint8_t* InflateState::partial_flush(uint8_t* upto) {
    io_.write_output(window_, static_cast<uint32_t>(upto - window_));
    return window_;
}

// A match in the circular window: the source may lie before the window's start (it is
// then window_size later), the copy may run into the window's end (full flush, and the
// destination goes on at the start) and the source may too (it goes on at the start).
// Bytes are copied in increasing order, so a source that overlaps the destination
// repeats the bytes just written, as RFC 1951 requires. A distance of window_size
// copies every byte onto itself.
uint8_t* InflateState::copy_match_wrapping(uint8_t* out, uint32_t distance, uint32_t length) {
    size_t behind = static_cast<size_t>(out - window_);
    const uint8_t* src = distance <= behind ? out - distance : out + (window_size_ - distance);
    while (length != 0) {
        size_t n = length;
        if (n > static_cast<size_t>(window_end_ - out)) n = static_cast<size_t>(window_end_ - out);
        if (n > static_cast<size_t>(window_end_ - src)) n = static_cast<size_t>(window_end_ - src);
        if (src == out) {
            // distance == window_size: the bytes are already in place
        } else if (src > out || out - src >= static_cast<ptrdiff_t>(n)) {
            std::memmove(out, src, n);  // no byte of the source is written before it is read
        } else {
            for (size_t i = 0; i < n; ++i) out[i] = src[i];
        }
        out += n;
        src += n;
        length -= static_cast<uint32_t>(n);
        if (out == window_end_) out = full_flush();
        if (src == window_end_) src = window_;
    }
    return out;
}

}  // namespace inflate
