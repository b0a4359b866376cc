// The decoder's rules at their edges, each shown by a small hand-made bit stream: what
// it writes, in which flushes, and how it ends.
#include <gtest/gtest.h>

#include <functional>

#include "common/messages.h"
#include "inflate_test_support.h"

namespace {

using test::BitWriter;

// Each case compares the decoder's int result with one of these casts, or with 0 for a stream that
// ends without an error.
constexpr int kBadTable = static_cast<int>(WarningCode::BadTable);
constexpr int kBadBlockType = static_cast<int>(WarningCode::BadBlockType);
constexpr int kUnexpectedEnd = static_cast<int>(WarningCode::UnexpectedEnd);
constexpr unsigned kEndOfBlock = 256;

// Appends one stored block: the three header bits, padding to a byte boundary, the length, its
// 16-bit complement, then the raw bytes. The length field has 16 bits, so data may hold at most
// 65,535 bytes; longer data has to be split over several calls.
BitWriter& stored(BitWriter& w, bool final_block, const std::string& data) {
    uint32_t len = static_cast<uint32_t>(data.size());
    return w.block_header(final_block, 0).align().bits(len, 16).bits(~len & 0xFFFF, 16).bytes(data);
}

// Appends whole copies until there are at least n bytes, then cuts the last copy short. The
// pattern must not be empty unless n is 0, or the loop would never end.
std::string repeat_pattern(const std::string& pattern, size_t n) {
    std::string out;
    while (out.size() < n) out += pattern;
    out.resize(n);
    return out;
}

// One row of the table. The stream and the expected output are functions, so their bytes are built
// when the test body calls them, not when the table is made.
struct EdgeCase {
    const char* name;
    std::function<std::string()> stream;
    bool plain_deflate;
    int result;
    // The size of each expected flush, in order. A full window leaves as 65,536 bytes and the
    // remainder follows as a smaller one; an empty list means that nothing may be written, not
    // even 0 bytes.
    std::vector<uint32_t> flushes;
    std::function<std::string()> output;  // all bytes written, in order
    std::string window_fill = {};         // the window as an earlier member left it
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name where it
// would otherwise print the parameter's contents.
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

// Builds the table. The lambdas that need the random strings capture them by value, because they
// run after this function has returned and its locals are gone.
std::vector<EdgeCase> edge_cases() {
    // One byte more than 32,768, so that a distance of 32,769 straight after it reaches exactly
    // its first byte.
    const std::string r32k = test::random_bytes(32769, 5);
    const std::string r64k = test::random_bytes(65536, 6);
    const std::string r500 = test::random_bytes(500, 7);
    const std::string r1000 = test::random_bytes(1000, 8);
    return {
        {"a member with no data decodes to nothing, without a flush", [] { return std::string(); }, true, 0, {},
         [] { return std::string(); }},
        {"a final stored block of 0 bytes is one flush of 0 bytes",
         [] {
             // Even without data the stream has bytes: one for the header and its padding, then
             // four for the two length fields. That separates this case, which flushes 0 bytes,
             // from the empty member, which does not flush.
             BitWriter w;
             return stored(w, true, "").str();
         },
         true, 0, {0}, [] { return std::string(); }},
        {"100,000 fixed-code literals leave in a full and a partial flush",
         [] {
             BitWriter w;
             w.block_header(true, 1);
             // As 7 is odd, i * 7 % 256 runs through all 256 byte values, so both the 8-bit and
             // the 9-bit literals of the fixed code occur. Of the 100,000 bytes, 65,536 fill the
             // window and 34,464 are left.
             for (unsigned i = 0; i < 100000; ++i) w.fixed(i * 7 % 256);
             return w.fixed(kEndOfBlock).str();
         },
         true, 0, {65536, 34464},
         [] {
             std::string s;
             for (unsigned i = 0; i < 100000; ++i) s += static_cast<char>(i * 7 % 256);
             return s;
         }},
        {"method 8: symbol 285 is length 258 without extra bits",
         [] { return BitWriter().block_header(true, 1).fixed('x').fixed(285).fixed_distance(0).fixed(kEndOfBlock).str(); },
         true, 0, {259}, [] { return std::string(259, 'x'); }},
        {"method 9: symbol 285 with extra bits 255 is length 258",
         [] {
             // In method 9 the length is 3 plus the 16 extra bits: 3 + 255 = 258, and with the
             // literal before it 259 bytes.
             return BitWriter()
                 .block_header(true, 1)
                 .fixed('x')
                 .fixed(285)
                 .bits(255, 16)
                 .fixed_distance(0)
                 .fixed(kEndOfBlock)
                 .str();
         },
         false, 0, {259}, [] { return std::string(259, 'x'); }},
        {"method 9: symbol 285 with extra bits 65,535 is length 65,538, wrapping in the window",
         [=] {
             // The match starts at position 1,000 with distance 769 + 231 = 1,000, so it repeats
             // the stored bytes over and over. 1,000 + 65,538 = 66,538 bytes, which is one full
             // window of 65,536 and 1,002 more. The copy is longer than the window, so it has to
             // flush midway and go on from the window's start.
             BitWriter w;
             stored(w, false, r1000);
             // Distance 1,000: symbol 19 (base 769, 8 extra bits).
             return w.block_header(true, 1).fixed(285).bits(65535, 16).fixed_distance(19).bits(231, 8).fixed(kEndOfBlock).str();
         },
         false, 0, {65536, 1002}, [=] { return repeat_pattern(r1000, 66538); }},
        {"method 9: symbol 285 with extra bits 0 flushes and reads the next code at once",
         [] {
             // With extra bits 0 the symbol copies nothing and no distance code follows it: the
             // code for 'd' comes directly after the 16 bits. A decoder that read a distance here
             // would take the bits of 'd' for it. The three bytes before the marker leave in their
             // own flush.
             return BitWriter()
                 .block_header(true, 1)
                 .fixed('a')
                 .fixed('b')
                 .fixed('c')
                 .fixed(285)
                 .bits(0, 16)
                 .fixed('d')
                 .fixed(kEndOfBlock)
                 .str();
         },
         false, 0, {3, 1}, [] { return std::string("abcd"); }},
        {"distance symbol 30 with extra bits 0 is 32,769 in method 8",
         [=] {
             // Symbol 257 is length 3, so the output is 32,769 + 3 = 32,772 bytes, the last three
             // equal to the first three.
             BitWriter w;
             stored(w, false, r32k);
             return w.block_header(true, 1).fixed(257).fixed_distance(30).bits(0, 14).fixed(kEndOfBlock).str();
         },
         true, 0, {32772}, [=] { return r32k + r32k.substr(0, 3); }},
        {"distance symbol 30 with extra bits 0 is 32,769 in method 9",
         [=] {
             BitWriter w;
             stored(w, false, r32k);
             return w.block_header(true, 1).fixed(257).fixed_distance(30).bits(0, 14).fixed(kEndOfBlock).str();
         },
         false, 0, {32772}, [=] { return r32k + r32k.substr(0, 3); }},
        {"distance symbol 31 with all extra bits set reaches 65,536 back",
         [=] {
             // Two stored blocks, as 65,536 bytes do not fit one length field. They fill the
             // window exactly and cause the first flush. The distance is then 49,153 + 16,383 =
             // 65,536, a whole lap, so the match's source is the very position it writes to.
             BitWriter w;
             stored(w, false, r64k.substr(0, 65535));
             stored(w, false, r64k.substr(65535));
             return w.block_header(true, 1).fixed(257).fixed_distance(31).bits(16383, 14).fixed(kEndOfBlock).str();
         },
         true, 0, {65536, 3}, [=] { return r64k + r64k.substr(0, 3); }},
        {"length symbols 286 (323 + 6 bits) and 287 (387 + 6 bits) in method 8",
         [=] {
             // The first match copies 323 bytes from distance 385 + 115 = 500, the start of the
             // stored data. The second has length 387 + 63 = 450. In all 500 + 323 + 450 = 1,273
             // bytes.
             BitWriter w;
             stored(w, false, r500);
             // Distance 500: symbol 17 (base 385, 7 extra bits); then distance 1.
             w.block_header(true, 1).fixed(286).bits(0, 6).fixed_distance(17).bits(115, 7);
             return w.fixed(287).bits(63, 6).fixed_distance(0).fixed(kEndOfBlock).str();
         },
         true, 0, {1273},
         [=] {
             // Distance 1 repeats the last byte of the first match, hence the 450 copies of
             // s.back().
             std::string s = r500 + r500.substr(0, 323);
             return s + std::string(450, s.back());
         }},
        {"a dynamic header with HLIT 288 and HDIST 32 is accepted",
         [] {
             // The 32 distance codes of 5 bits are complete too: 32/32 = 1. Both alphabets have
             // their largest size, and symbol 287 is used to show that the top of the table
             // decodes: 1 + 387 = 388 bytes of 'q'.
             std::vector<uint8_t> litlen(288, 8), dist(32, 5);
             for (unsigned s = 224; s < 288; ++s) litlen[s] = 9;  // 224/256 + 64/512 = 1
             test::PrefixCode lc = test::canonical_code(litlen), dc = test::canonical_code(dist);
             BitWriter w;
             w.dynamic_header(true, litlen, dist).symbol(lc, 'q').symbol(lc, 287).bits(0, 6).symbol(dc, 0);
             return w.symbol(lc, kEndOfBlock).str();
         },
         true, 0, {388}, [] { return std::string(388, 'q'); }},
        {"three literal/length lengths of 1 over-subscribe the code",
         [] {
             std::vector<uint8_t> litlen(257, 0), dist(1, 1);
             // Three codes of one bit would need 3/2 of the code space. The table is refused
             // before any symbol is decoded, so nothing is flushed.
             litlen[0] = litlen[1] = litlen[2] = 1;
             return BitWriter().dynamic_header(true, litlen, dist).bits(0, 16).str();
         },
         true, kBadTable, {}, [] { return std::string(); }},
        {"two lengths of 2 leave the code incomplete",
         [] {
             std::vector<uint8_t> litlen(257, 0), dist(1, 1);
             // Two codes of two bits cover only 2/4 of the code space, and with more than one
             // length in use an incomplete code is refused.
             litlen['a'] = litlen[kEndOfBlock] = 2;
             return BitWriter().dynamic_header(true, litlen, dist).bits(0, 16).str();
         },
         true, kBadTable, {}, [] { return std::string(); }},
        {"a distance code with one used length: the other bit is distance 1 and stays unread",
         [] {
             std::vector<uint8_t> litlen(258, 0), dist(6, 0);
             // The literal/length code is complete: eight 4-bit codes take 8/16 and two 2-bit
             // codes 2/4. The shorter codes come first in canonical order, 00 and 01, so 'a' is
             // 1000 and starts with the 1 bit that the last match needs.
             for (unsigned s = 'a'; s <= 'h'; ++s) litlen[s] = 4;
             litlen[kEndOfBlock] = litlen[257] = 2;
             dist[5] = 1;  // distance 7-8, 1 extra bit; its code is the bit 0
             test::PrefixCode lc = test::canonical_code(litlen);
             BitWriter w;
             w.dynamic_header(true, litlen, dist);
             for (unsigned s = 'a'; s <= 'h'; ++s) w.symbol(lc, s);
             w.symbol(lc, 257).code(0, 1).bits(1, 1);  // length 3, distance 8
             // No distance code is written here. The decoder sees the first bit of 'a', takes
             // distance 1 and leaves the bit, so 'a' still decodes whole. The output is 8
             // literals, "abc", "ccc" and "a": 15 bytes.
             w.symbol(lc, 257);                        // length 3, then a 1 bit: distance 1
             return w.symbol(lc, 'a').symbol(lc, kEndOfBlock).str();  // 'a' begins with that bit
         },
         true, 0, {15}, [] { return std::string("abcdefghabcccca"); }},
        {"block type 3 in a later block: the flushed output stays, the rest is dropped",
         [=] {
             // The first two blocks fill the window and are flushed. The 100 bytes of 'z' are
             // still waiting in the window when the bad block type ends the member, and they are
             // never written.
             BitWriter w;
             stored(w, false, r64k.substr(0, 65535));
             stored(w, false, r64k.substr(65535));
             stored(w, false, std::string(100, 'z'));
             return w.block_header(true, 3).bits(0, 16).str();
         },
         true, kBadBlockType, {65536}, [=] { return r64k; }},
        {"data cut off in a fixed-code block: the sixth read past the end ends it before the next code",
         [] {
             // After the stored block, the last byte: a fixed-code header and five 1 bits.
             // From the fillers that follow, five 9-bit literals 255 fill the window.
             BitWriter w;
             // The five 1 bits in the last byte and 40 more from five fillers make 45 bits, five
             // literals of 9 bits. 65,531 + 5 = 65,536 fills the window, so it is flushed before
             // the sixth read ends the member with an error.
             stored(w, false, std::string(65531, 'a'));
             return w.byte(0xFA).str();
         },
         true, kUnexpectedEnd, {65536}, [] { return std::string(65531, 'a') + std::string(5, '\xFF'); }},
        {"data cut off in a fixed-code block, one literal short of a full window",
         [] {
             BitWriter w;
             // The same five literals now reach only 65,535 bytes. The window never fills, so the
             // error leaves without a flush and all of the decoded data is dropped.
             stored(w, false, std::string(65530, 'a'));
             return w.byte(0xFA).str();
         },
         true, kUnexpectedEnd, {}, [] { return std::string(); }},
        {"a stored block with LEN 0x1234 and NLEN 0xEDCB",
         [] {
             BitWriter w;
             // The two fields add up to 0xFFFF, as complements must. In the next case NLEN is one
             // higher, which is enough to refuse the block before any of its data is written.
             return w.block_header(true, 0).align().bits(0x1234, 16).bits(0xEDCB, 16).bytes(std::string(0x1234, 's')).str();
         },
         true, 0, {0x1234}, [] { return std::string(0x1234, 's'); }},
        {"a stored block with LEN 0x1234 and NLEN 0xEDCC",
         [] {
             BitWriter w;
             return w.block_header(true, 0).align().bits(0x1234, 16).bits(0xEDCC, 16).bytes(std::string(0x1234, 's')).str();
         },
         true, kBadTable, {}, [] { return std::string(); }},
        {"a stored block cut short stops without an error",
         [] {
             BitWriter w;
             // The block promises 100 bytes and the stream holds 5. Unlike a cut in coded data,
             // this gives result 0, and the bytes that did arrive are flushed.
             return w.block_header(true, 0).align().bits(100, 16).bits(~100u & 0xFFFF, 16).bytes("short").str();
         },
         true, 0, {5}, [] { return std::string("short"); }},
        {"code-length symbol 16 with no previous length",
         [] {
             // HCLEN 4: lengths for 16, 17, 18, 0 are 1, 0, 0, 1, so 0 is the bit 0 and 16
             // the bit 1.
             return BitWriter().block_header(true, 2).bits(0, 5).bits(0, 5).bits(0, 4).bits(1, 3).bits(0, 3).bits(0, 3).bits(1, 3).code(1, 1).bits(0, 2).str();
         },
         true, kBadTable, {}, [] { return std::string(); }},
        {"a code-length repetition past HLIT + HDIST",
         [] {
             // Lengths for 16, 17, 18, 0: 0, 0, 1, 1, so 0 is the bit 0 and 18 the bit 1;
             // 138 zeros twice pass the 258 lengths.
             return BitWriter().block_header(true, 2).bits(0, 5).bits(0, 5).bits(0, 4).bits(0, 3).bits(0, 3).bits(1, 3).bits(1, 3).code(1, 1).bits(127, 7).code(1, 1).bits(127, 7).str();
         },
         true, kBadTable, {}, [] { return std::string(); }},
        {"one literal code of 12 bits: a later 1 bit is literal 0, a 1 bit in the first 8 ends the block unread",
         [] {
             // Symbol 256 gets no length, so the block has no end code and can end only through a
             // pattern that reaches no code. No distance code is defined either.
             std::vector<uint8_t> litlen(257, 0), dist(1, 0);
             litlen['A'] = 12;  // the code is twelve 0 bits
             BitWriter w;
             // The block is not final, since the stored block that follows must still be read as
             // part of the same member.
             w.dynamic_header(false, litlen, dist).bits(0, 12);  // 'A'
             w.bits(0, 8).bits(1, 1);                            // departs at the ninth bit: literal 0
             // Its first bit 1 reaches no code: the block ends there, and the same bits
             // begin the next block, a final stored one.
             return stored(w, true, "xyz").str();
         },
         true, 0, {5}, [] { return std::string("A\0xyz", 5); }},
        {"a distance before the member's first byte reads the cleared window",
         [] { return BitWriter().block_header(true, 1).fixed(257).fixed_distance(4).bits(0, 1).fixed(kEndOfBlock).str(); },
         true, 0, {3}, [] { return std::string(3, '\0'); }},
        {"a later member's distance can reach an earlier member's bytes",
         [] {
             // Symbol 262 is length 8 and the distance is 65,536, a whole lap back from position
             // 0. The match therefore reads the window's first 8 bytes, which window_fill has set,
             // before this member has written anything.
             return BitWriter().block_header(true, 1).fixed(262).fixed_distance(31).bits(16383, 14).fixed(kEndOfBlock).str();
         },
         true, 0, {8}, [] { return std::string("ABCDEFGH"); }, "ABCDEFGH"},
    };
}

class InflateEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(InflateEdges, WritesAndEndsAsSpecified) {
    const EdgeCase& c = GetParam();
    test::Decoded d = test::decode(inflate_member, c.stream(), c.plain_deflate, kInflateInputSize, c.window_fill);
    EXPECT_EQ(d.result, c.result);
    EXPECT_EQ(d.flushes, c.flushes);
    // Joins the bytes of the write calls in order, so that the content is checked apart from the
    // way it was divided into flushes.
    std::string written;
    for (const test::IoCall& call : d.calls)
        if (call.kind == 'W') written += call.bytes;
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing up to 100,000 bytes; the message
    // gives only the size.
    EXPECT_TRUE(written == c.output()) << "written " << written.size() << " bytes";
    // This holds for the cut-off streams too: the fillers they go on decoding must not come from
    // further read calls.
    EXPECT_EQ(d.reads_after_exhausted, 0);
}

INSTANTIATE_TEST_SUITE_P(Streams, InflateEdges, ::testing::ValuesIn(edge_cases()),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and wants each one unique. The index in front keeps them
                             // distinct even if two agree in their first 60 characters.
                             return std::to_string(info.index) + "_" + name.substr(0, 60);
                         });

TEST(InflateInput, AMemberWithNoDataIsOneReadAndNoWrite) {
    // The single read returns 0 bytes, which is how the decoder learns that the member is empty.
    test::Decoded d = test::decode(inflate_member, "");
    ASSERT_EQ(d.calls.size(), 1u);
    EXPECT_EQ(d.calls[0].kind, 'R');
    EXPECT_EQ(d.calls[0].size, 0u);
}

TEST(InflateInput, ReadsTheBufferSizeAndStoredDataStraightIntoTheWindow) {
    // A stored block of 100,000 bytes read through a 1,000-byte input buffer: the first
    // read fills the buffer; the block's later bytes come in reads of at most 1,000
    // bytes that end at the window's end and at the block's end; the byte after the
    // block is read into the buffer again.
    std::string data = test::random_bytes(100000, 9);
    BitWriter w;
    // The data needs two blocks, of 65,535 and 34,465 bytes. The first leaves the window one byte
    // short of full, so the second block's first byte completes it and the rest, 34,464 bytes, is
    // the last flush.
    stored(w, false, data.substr(0, 65535));
    stored(w, true, data.substr(65535));
    test::Decoded d = test::decode(inflate_member, w.str(), true, 1000);
    ASSERT_EQ(d.result, 0);
    EXPECT_TRUE(d.output == data);
    uint32_t total = 0, largest = 0;
    for (const test::IoCall& c : d.calls)
        if (c.kind == 'R') {
            total += c.size;
            largest = std::max(largest, c.size);
        }
    // The reads add up to the stream's size, so each byte is fetched once, whether it goes to the
    // input buffer or to the window.
    EXPECT_EQ(total, w.str().size());
    // Exactly 1,000 shows both that some read uses the full buffer size and that direct reads into
    // the window never ask for more, though the window has room for it.
    EXPECT_EQ(largest, 1000u);
    EXPECT_EQ(d.flushes, (std::vector<uint32_t>{65536, 34464}));
}

}  // namespace
