#pragma once
// A model of the member decoder for differential tests: the decoding algorithm exactly
// as this program defines it, written the plain way (a bit buffer holding 8 to 15
// bits, fetched a byte at a time; first-level tables of 8 bits with trees for longer
// codes; byte-by-byte copies). The product's decoder must be indistinguishable from it:
// the same calls to read_member_data and write_output in the same order with the same
// bytes, the same result, and the same window contents afterwards.
#include <cstdint>

#include "inflate/inflate.h"

namespace test {

// What the streams decoded so far contained, for tests that must show a stream reaches
// a case (a length above 258, a distance beyond 32 KiB, a marker).
struct ReferenceStats {
    uint32_t longest_match = 0;
    uint32_t farthest_distance = 0;
    uint32_t markers = 0;
    uint32_t stored_blocks = 0, fixed_blocks = 0, dynamic_blocks = 0;
};

int reference_inflate_member(InflateIo& io, bool plain_deflate, const InflateBuffers& buffers);
int reference_inflate_member(InflateIo& io, bool plain_deflate, const InflateBuffers& buffers, ReferenceStats& stats);

}  // namespace test
