// libFuzzer target: arbitrary bytes as the compressed data of a method 8 or method 9
// member. The first byte chooses the method (bit 0: method 9), the input buffer's size
// (bits 1-3), so that refills fall everywhere in the stream, and the decoder's generic
// fast loop (bit 4) in place of the one the processor allows; the rest is the data.
// Each input is decoded twice, by the product's decoder and by the tests' reference
// model, over windows holding the same earlier bytes, and the two must not differ in any
// call to read_member_data or write_output, in the result or in the window left behind.
// For method 8, whenever zlib decodes the same bytes without an error, the output must
// be zlib's. Any difference aborts, which libFuzzer reports with the input.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/crc32.h"
#include "inflate/inflate.h"
#include "reference_inflate.h"

namespace {

// 23: a buffer the fast loop only ever sees the end of (moved to its input tail).
constexpr uint32_t kInputSizes[8] = {1, 2, 7, 23, 64, 1000, 4096, 61440};

// Records each call as (kind, size, CRC-32 of the bytes written), and the CRC-32 and
// length of everything written.
class HashingIo final : public InflateIo {
public:
    HashingIo(const uint8_t* data, size_t size) : data_(data), left_(size) {}
    uint32_t read_member_data(uint8_t* buffer, uint32_t capacity) override {
        if (exhausted_) fail("read after the data was exhausted");
        uint32_t n = static_cast<uint32_t>(capacity < left_ ? capacity : left_);
        std::memcpy(buffer, data_, n);
        data_ += n;
        left_ -= n;
        exhausted_ = n == 0;
        calls.push_back({'R', n, 0});
        return n;
    }
    uint32_t write_output(const uint8_t* data, uint32_t length) override {
        calls.push_back({'W', length, ~crc32_update(0xFFFFFFFFu, data, length)});
        crc = crc32_update(crc, data, length);
        total += length;
        return length;
    }
    static void fail(const char* what) {
        std::fprintf(stderr, "inflate_fuzz: %s\n", what);
        std::abort();
    }

    struct Call {
        char kind;
        uint32_t size, crc;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    uint32_t crc = 0xFFFFFFFFu;
    uint64_t total = 0;

private:
    const uint8_t* data_;
    size_t left_;
    bool exhausted_ = false;
};

// The run's buffers, each a heap block of exactly its size, so that AddressSanitizer
// reports any access beyond one. Kept from input to input; the window starts each input
// with the same earlier member's bytes.
struct Run {
    std::unique_ptr<uint8_t[]> work{new uint8_t[kInflateWorkSize]};
    std::unique_ptr<uint8_t[]> window{new uint8_t[kInflateWindowBufferSize]};
    std::unique_ptr<uint8_t[]> inputs[8];
    // The work buffer starts each input with other bytes, so that a table entry used
    // before it is built would show as a difference.
    InflateBuffers prepare(unsigned size_index, uint8_t work_fill) {
        std::memset(work.get(), work_fill, kInflateWorkSize);
        static const std::vector<uint8_t> earlier = [] {
            std::vector<uint8_t> w(kInflateWindowSize);
            for (uint32_t i = 0; i < kInflateWindowSize; ++i) w[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
            return w;
        }();
        std::memcpy(window.get(), earlier.data(), kInflateWindowSize);
        uint32_t size = kInputSizes[size_index];
        if (!inputs[size_index]) inputs[size_index].reset(new uint8_t[size]);
        return {work.get(), kInflateWorkSize, window.get(), kInflateWindowBufferSize, inputs[size_index].get(), size};
    }
};

// zlib's raw inflate of the data: true with the CRC-32 and length of its output when
// the stream ends without an error.
bool zlib_decodes(const uint8_t* data, size_t size, uint32_t& crc, uint64_t& total) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    static uint8_t chunk[1 << 16];
    crc = 0xFFFFFFFFu;
    total = 0;
    int rc;
    do {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        uint32_t n = static_cast<uint32_t>(sizeof chunk - z.avail_out);
        crc = crc32_update(crc, chunk, n);
        total += n;
    } while (rc == Z_OK);
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool plain = (data[0] & 1) == 0;
    const unsigned size_index = (data[0] >> 1) & 7;
    inflate_use_generic_loop((data[0] & 16) != 0);
    ++data;
    --size;

    static Run mine_run, ref_run;
    HashingIo mine(data, size), ref(data, size);
    const uint8_t work_fill = static_cast<uint8_t>(size * 131 + (size ? data[size / 2] : 0));
    int mine_result = inflate_member(mine, plain, mine_run.prepare(size_index, work_fill));
    int ref_result = test::reference_inflate_member(ref, plain, ref_run.prepare(size_index, work_fill));
    if (mine_result != ref_result) HashingIo::fail("result differs from the reference");
    if (!(mine.calls == ref.calls)) HashingIo::fail("calls differ from the reference");
    if (std::memcmp(mine_run.window.get(), ref_run.window.get(), kInflateWindowSize) != 0)
        HashingIo::fail("window differs from the reference");

    uint32_t zcrc;
    uint64_t ztotal;
    if (plain && zlib_decodes(data, size, zcrc, ztotal)) {
        if (mine_result != 0) HashingIo::fail("zlib decodes what the decoder rejects");
        if (mine.total != ztotal || mine.crc != zcrc) HashingIo::fail("output differs from zlib's");
    }
    return 0;
}
