#pragma once
// A model of the member decoder for differential tests: the decoding algorithm exactly
// as specified for this program, written the plain way (a bit buffer holding 8 to 15
// bits, fetched a byte at a time; first-level tables of 8 bits with trees for longer
// codes; byte-by-byte copies). The product's decoder must be indistinguishable from it:
// the same calls to read_member_data and write_output in the same order with the same
// bytes, the same result, and the same window contents afterwards.
#include <cstdint>

#include "inflate/inflate.h"

namespace test {

int reference_inflate_member(InflateIo& io, bool plain_deflate, const InflateBuffers& buffers);

}  // namespace test
