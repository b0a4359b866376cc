// The decoder against zlib and against the reference model, over streams of every kind.
#include <gtest/gtest.h>

#include "inflate_test_support.h"
#include "reference_inflate.h"

namespace {

using test::decode;

void expect_same_as_reference(const std::string& stream, bool plain, uint32_t input_size, const std::string& what,
                              const std::string& window_fill = {}) {
    test::Decoded mine = decode(inflate_member, stream, plain, input_size, window_fill);
    test::Decoded ref = decode(test::reference_inflate_member, stream, plain, input_size, window_fill);
    ASSERT_EQ(mine.result, ref.result) << what;
    ASSERT_EQ(mine.calls.size(), ref.calls.size()) << what;
    for (size_t i = 0; i < ref.calls.size(); ++i) ASSERT_TRUE(mine.calls[i] == ref.calls[i]) << what << " call " << i;
    ASSERT_TRUE(mine.window == ref.window) << what;
    ASSERT_EQ(mine.reads_after_exhausted, 0) << what;
}

TEST(InflateDifferential, ZlibStreamsDecodeToTheirSource) {
    struct Source {
        const char* name;
        std::string data;
    };
    std::vector<Source> sources = {
        {"empty", ""},
        {"one byte", "x"},
        {"text", test::text_like(300000, 1)},
        {"random", test::random_bytes(150000, 2)},
        {"zeros", std::string(200000, '\0')},
        {"mixed", test::text_like(70000, 3) + test::random_bytes(40000, 4) + std::string(90000, 'a') +
                      test::text_like(70000, 3)},
    };
    for (const Source& s : sources)
        for (int level : {0, 1, 6, 9})
            for (int strategy : {0, 1, 2, 3, 4})
                for (size_t split : {size_t(0), size_t(7777)}) {
                    std::string z = test::zlib_deflate(s.data, level, strategy, split);
                    std::string what = std::string(s.name) + " level " + std::to_string(level) + " strategy " +
                                       std::to_string(strategy) + " split " + std::to_string(split);
                    test::Decoded d = decode(inflate_member, z);
                    ASSERT_EQ(d.result, 0) << what;
                    ASSERT_TRUE(d.output == s.data) << what;
                    expect_same_as_reference(z, true, 61440, what);
                    expect_same_as_reference(z, true, 37, what + " input 37");
                }
}

}  // namespace
