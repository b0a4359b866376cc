// The decoder against zlib, and against the reference model of its exact behaviour:
// streams of every kind, decoded through input buffers of several sizes, whole and
// damaged.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/crc32.h"
#include "common/messages.h"
#include "inflate_test_support.h"
#include "reference_inflate.h"

namespace {

using test::decode;

// Same result, the same calls in the same order with the same bytes, the same window.
void expect_same_as_reference(const std::string& stream, bool plain, uint32_t input_size, const std::string& what,
                              const std::string& window_fill = {}) {
    test::Decoded mine = decode(inflate_member, stream, plain, input_size, window_fill);
    test::Decoded ref = decode(test::reference_inflate_member, stream, plain, input_size, window_fill);
    ASSERT_EQ(mine.result, ref.result) << what;
    ASSERT_EQ(mine.calls.size(), ref.calls.size()) << what;
    for (size_t i = 0; i < ref.calls.size(); ++i) ASSERT_TRUE(mine.calls[i] == ref.calls[i]) << what << ", call " << i;
    ASSERT_TRUE(mine.window == ref.window) << what;
    ASSERT_EQ(mine.reads_after_exhausted, 0) << what;
}

struct Source {
    const char* name;
    std::string data;
};

std::string repeat_pattern(const std::string& pattern, size_t n) {
    std::string out;
    while (out.size() < n) out += pattern;
    out.resize(n);
    return out;
}

std::vector<Source> sources() {
    const std::string block = test::random_bytes(20000, 12);
    std::string repeated;
    for (int i = 0; i < 12; ++i) repeated += block.substr(i * 7) + std::string(300 + i, 'r');
    return {
        {"empty", ""},
        {"one byte", "x"},
        {"text", test::text_like(300000, 1)},
        {"random", test::random_bytes(150000, 2)},
        {"zeros", std::string(200000, '\0')},
        {"long repeats across the window's end", repeated},
        {"mixed", test::text_like(70000, 3) + test::random_bytes(40000, 4) + std::string(90000, 'a') +
                      test::text_like(70000, 3)},
    };
}

void expect_zlib_streams_of_every_kind_decoded() {
    for (const Source& s : sources())
        for (int level : {0, 1, 6, 9})
            for (int strategy : {0, 1, 2, 3, 4})  // default, filtered, Huffman only, RLE, fixed codes
                for (size_t split : {size_t(0), size_t(7777)}) {
                    std::string z = test::zlib_deflate(s.data, level, strategy, split);
                    std::string what = std::string(s.name) + " level " + std::to_string(level) + " strategy " +
                                       std::to_string(strategy) + " split " + std::to_string(split);
                    test::Decoded d = decode(inflate_member, z);
                    ASSERT_EQ(d.result, 0) << what;
                    ASSERT_TRUE(d.output == s.data) << what;
                    expect_same_as_reference(z, true, kInflateInputSize, what);
                    expect_same_as_reference(z, true, 37, what + ", input 37");
                }
}

void expect_far_distances_long_lengths_and_markers_decoded() {
    // What zlib never writes: distances up to 65,536 in both methods, lengths 323-450 in
    // method 8, up to 65,538 and markers in method 9; matches across the window's end
    // and sources in the previous lap.
    const std::string far = test::random_bytes(60000, 91);
    std::string periodic;
    for (unsigned period = 1; period <= 9; ++period) periodic += repeat_pattern(test::random_bytes(period, period), 5000 + period);
    const std::vector<Source> data = {
        {"far repeats", far + test::text_like(3000, 92) + far + far.substr(100, 50000) + far},
        {"a long run", std::string(200000, 'a') + "b" + std::string(70000, 'a')},
        {"short periods", periodic + periodic},
        {"text", test::text_like(300000, 93)},
    };
    for (const Source& s : data)
        for (bool plain : {true, false})
            for (unsigned markers : {0u, 997u}) {
                if (plain && markers) continue;
                std::string stream = test::fixed_block_encode(s.data, plain, markers);
                std::string what = std::string(s.name) + (plain ? ", method 8" : ", method 9") +
                                   (markers ? ", markers" : "");
                test::Decoded d = decode(inflate_member, stream, plain);
                ASSERT_EQ(d.result, 0) << what;
                ASSERT_TRUE(d.output == s.data) << what;
                expect_same_as_reference(stream, plain, kInflateInputSize, what);
                expect_same_as_reference(stream, plain, 999, what + ", input 999");
            }
}

void expect_damaged_streams_as_the_reference(int rounds) {
    // Bit flips, cuts and garbage through small and large input buffers, both methods,
    // with a window an earlier member filled: every call, the result and the window.
    const std::string window = test::random_bytes(kInflateWindowSize, 41);
    std::vector<std::string> streams;
    for (int level : {1, 9})
        for (int strategy : {0, 4}) streams.push_back(test::zlib_deflate(test::text_like(90000, level), level, strategy, 20000));
    streams.push_back(test::zlib_deflate(test::random_bytes(5000, 42), 6));
    uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < rounds; ++round) {
        std::string m = streams[next() % streams.size()];
        switch (next() % 4) {
            case 0:  // one bit
                m[next() % m.size()] ^= static_cast<char>(1 << (next() % 8));
                break;
            case 1:  // cut short
                m.resize(next() % m.size());
                break;
            case 2:  // a run of garbage
                for (size_t at = next() % m.size(), n = next() % 64; n-- > 0 && at < m.size(); ++at)
                    m[at] = static_cast<char>(next() >> 24);
                break;
            default:  // garbage only
                m = test::random_bytes(next() % 3000, next());
                break;
        }
        for (bool plain : {true, false})
            for (uint32_t input_size : {1u, 13u, 4096u, kInflateInputSize})
                expect_same_as_reference(m, plain, input_size,
                                         "round " + std::to_string(round) + (plain ? " method 8" : " method 9") +
                                             ", input " + std::to_string(input_size),
                                         window);
    }
}

// Runs the decoder's generic fast loop while it lives, whatever the processor has.
struct GenericLoopOnly {
    GenericLoopOnly() { inflate_use_generic_loop(true); }
    ~GenericLoopOnly() { inflate_use_generic_loop(false); }
};

TEST(InflateDifferential, ZlibStreamsOfEveryKindDecodeToTheirSource) { expect_zlib_streams_of_every_kind_decoded(); }

TEST(InflateDifferential, FarDistancesLongLengthsAndMarkersDecodeExactly) {
    expect_far_distances_long_lengths_and_markers_decoded();
}

TEST(InflateDifferential, DamagedStreamsBehaveExactlyAsTheReference) { expect_damaged_streams_as_the_reference(400); }

TEST(InflateDifferential, TheGenericLoopDecodesAsTheReferenceOnProcessorsWithBmi2Too) {
    // The x86-64 build runs a second form of the fast loop where the processor has BMI2:
    // the tests above run that one here (on such a processor), these the other.
    GenericLoopOnly generic;
    expect_zlib_streams_of_every_kind_decoded();
    expect_far_distances_long_lengths_and_markers_decoded();
    expect_damaged_streams_as_the_reference(60);
}

// One dynamic block whose every match takes the most bits an iteration of the fast loop
// can consume: a 15-bit length code with its extra bits (method 9's symbol 285 with 16,
// method 8's symbol 287 with 6) and a 15-bit distance code with 14, 60 or 50 bits;
// literals of 1 to 14 bits between them move the matches across byte boundaries.
std::string matches_of_the_most_bits(bool plain, unsigned count, uint32_t seed) {
    std::vector<uint8_t> litlen(288, 0), dist(32, 0);
    for (unsigned i = 0; i < 14; ++i) litlen['a' + i] = dist[i] = static_cast<uint8_t>(i + 1);
    const unsigned length_symbol = plain ? 287 : 285;
    litlen[256] = litlen[length_symbol] = dist[30] = dist[31] = 15;
    const test::PrefixCode lit = test::canonical_code(litlen), far = test::canonical_code(dist);
    test::BitWriter w;
    w.dynamic_header(true, litlen, dist);
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (unsigned k = 0; k < count; ++k) {
        if (next() % 3 == 0) {
            w.symbol(lit, 'a' + (next() >> 8) % 14);
            continue;
        }
        w.symbol(lit, length_symbol);
        w.bits(plain ? (next() >> 8) % 64 : 1 + (next() >> 8) % 40, plain ? 6 : 16);
        w.symbol(far, 30 + (next() >> 12) % 2);
        w.bits((next() >> 8) % (1u << 14), 14);
    }
    w.symbol(lit, 256);
    return w.str();
}

// The fast loop decodes an input buffer's last bytes too, moved where it may read past
// them: it must stop where the next iteration could consume past them or leave fewer
// than 8 of their bits held. Every input size from 9 bytes (where it starts) to past its
// usual margin, whole streams and streams cut short near their end.
void expect_most_bits_iterations_as_the_reference(const std::string& loop) {
    const std::string window = test::random_bytes(kInflateWindowSize, 44);
    for (bool plain : {true, false}) {
        const std::string whole = matches_of_the_most_bits(plain, plain ? 300 : 900, plain ? 45 : 46);
        const test::Decoded d = decode(inflate_member, whole, plain, kInflateInputSize, window);
        ASSERT_EQ(d.result, 0) << loop;
        ASSERT_GT(d.output.size(), plain ? 60000u : 14000u) << loop;
        for (size_t cut : {size_t(0), size_t(1), size_t(6), size_t(23)}) {
            const std::string stream = whole.substr(0, whole.size() - cut);
            for (uint32_t input_size = 9; input_size <= 44; ++input_size)
                expect_same_as_reference(stream, plain, input_size,
                                         loop + (plain ? ", method 8" : ", method 9") + ", cut " + std::to_string(cut) +
                                             ", input " + std::to_string(input_size),
                                         window);
        }
    }
}

TEST(InflateDifferential, IterationsOfTheMostBitsDecodeAsTheReferenceAtEveryInputBufferEnd) {
    expect_most_bits_iterations_as_the_reference("loop as chosen");
    GenericLoopOnly generic;
    expect_most_bits_iterations_as_the_reference("generic loop");
}

TEST(InflateDifferential, TheRunsWriterKeepsTheRecordedSizeAndItsCrc) {
    // Through the writer the run uses: clamped to the recorded size, the CRC-32 of
    // exactly the bytes kept.
    const std::string data = test::text_like(150000, 21);
    const std::string z = test::zlib_deflate(data, 6);
    for (uint32_t recorded : {150000u, 100000u, 65536u, 1u, 0u}) {
        test::RunBuffers run;
        test::RecordingIo io(z, recorded);
        ASSERT_EQ(inflate_member(io, true, run.buffers()), 0);
        std::string kept = data.substr(0, recorded);
        EXPECT_TRUE(io.output == kept) << recorded;
        EXPECT_EQ(~io.crc, ~crc32_update(0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(kept.data()), kept.size()))
            << recorded;
    }
}

TEST(InflateDifferential, ZlibAgreesWhereverItDecodesAMutatedStream) {
    // Damaged streams: the decoder must not fail where zlib succeeds, and must then give
    // the same bytes (zlib rejects everything RFC 1951 leaves unused, which this decoder
    // accepts).
    const std::string data = test::text_like(40000, 31) + test::random_bytes(3000, 32);
    const std::string z = test::zlib_deflate(data, 6, 0, 9000);
    uint32_t seed = 99;
    int agreed = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string m = z;
        seed = seed * 1103515245u + 12345u;
        size_t at = (seed >> 8) % m.size();
        m[at] = static_cast<char>(m[at] ^ (1 << (seed >> 28 & 7)));
        std::string expected;
        if (!test::zlib_inflate(m, expected)) continue;
        test::Decoded d = decode(inflate_member, m);
        ASSERT_EQ(d.result, 0) << "flip at " << at;
        ASSERT_TRUE(d.output == expected) << "flip at " << at;
        ++agreed;
    }
    EXPECT_GT(agreed, 0);
}

TEST(InflateDifferential, ALongSoleLiteralCodeDecodesEveryPatternAsTheReference) {
    // A literal/length code of symbol 0 alone with 12 to 15 bits: the patterns it does
    // not reach decode as that literal from the root table, longer than any root code
    // of a complete code (two of them pass the 24 bits the 32-bit loop holds, four the
    // 56 of the 64-bit loop), over thousands of bytes (through the fast loop) until the
    // data runs out. Nothing is written then; the window holds the zeros.
    const std::string window = test::random_bytes(kInflateWindowSize, 43);
    for (uint8_t bits : {12, 13, 14, 15}) {
        std::vector<uint8_t> litlen(257, 0), dist(1, 1);
        litlen[0] = bits;
        std::string stream = test::BitWriter().dynamic_header(true, litlen, dist).str() + test::random_bytes(6000, bits);
        const test::Decoded mine = decode(inflate_member, stream, true, kInflateInputSize, window);
        EXPECT_EQ(mine.result, static_cast<int>(WarningCode::UnexpectedEnd)) << int(bits);
        EXPECT_GT(std::count(mine.window.begin(), mine.window.end(), '\0'), 6000 * 8 / 15) << int(bits);
        for (uint32_t input_size : {13u, 4096u, kInflateInputSize})
            expect_same_as_reference(stream, true, input_size,
                                     std::to_string(bits) + " bits, input " + std::to_string(input_size), window);
    }
}

}  // namespace
