#pragma once
// Helpers for the decoder's tests: the run's three buffers, an InflateIo that records
// every call, a bit writer for hand-made deflate streams, and zlib as a compressor.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "inflate/inflate.h"

namespace test {

using Decoder = int (*)(InflateIo&, bool, const InflateBuffers&);

// The run's buffers; the window starts as `window_fill` (or zeros), as the run leaves it.
class RunBuffers {
public:
    explicit RunBuffers(uint32_t input_size = kInflateInputSize, const std::string& window_fill = {});
    InflateBuffers buffers() const;
    std::string window() const;

private:
    uint32_t input_size_;
    std::unique_ptr<uint8_t[]> work_, window_, input_;
};

// One call the decoder made: 'R' read_member_data (size = bytes delivered), 'W'
// write_output (size = length, bytes = what was handed over).
struct IoCall {
    char kind;
    uint32_t size;
    std::string bytes;
    bool operator==(const IoCall&) const = default;
};

// Serves a member's compressed bytes as the run does (at most the capacity asked for,
// at most what is left) and keeps what is written as the run's writer does: at most
// `expected_size` bytes in all, with the CRC-32 of exactly those.
class RecordingIo : public InflateIo {
public:
    explicit RecordingIo(std::string data, uint32_t expected_size = UINT32_MAX);
    uint32_t read_member_data(uint8_t* buffer, uint32_t capacity) override;
    uint32_t write_output(const uint8_t* data, uint32_t length) override;

    std::vector<IoCall> calls;
    std::string output;            // the bytes kept
    uint32_t crc = 0xFFFFFFFFu;    // over the bytes kept
    int reads_after_exhausted = 0;  // calls made after one returned 0 (must stay 0)

private:
    std::string data_;
    size_t taken_ = 0;
    uint32_t expected_size_;
    bool exhausted_ = false;
};

struct Decoded {
    int result = 0;
    std::vector<IoCall> calls;
    std::string output;
    std::vector<uint32_t> flushes;  // the length of each write_output call
    std::string window;             // the window's contents afterwards
    int reads_after_exhausted = 0;
};

// Decodes one member with `decoder` (inflate_member or the reference model).
Decoded decode(Decoder decoder, const std::string& data, bool plain_deflate = true,
               uint32_t input_size = kInflateInputSize, const std::string& window_fill = {});

// Raw deflate (no zlib header) of `data` with zlib at `level`, using `strategy` and
// memory level 9; with `split` > 0 the input is fed in pieces of that size, each piece
// ending with Z_FULL_FLUSH or Z_SYNC_FLUSH alternately (block boundaries, stored
// empty blocks).
std::string zlib_deflate(const std::string& data, int level, int strategy = 0, size_t split = 0);
// Raw inflate with zlib; false when zlib rejects the stream or it does not end.
bool zlib_inflate(const std::string& compressed, std::string& out);

// A stream of one fixed-code block that reaches what zlib never writes: distances up to
// 65,536 (symbols 30 and 31), and for method 8 lengths 323-450 (symbols 286 and 287), for
// method 9 lengths up to 65,538 (symbol 285 with 16 extra bits). For method 9 a marker
// (symbol 285 with extra bits 0) follows every `marker_every` symbols when that is not 0;
// since a marker starts the window afresh, later matches do not reach back before it.
std::string fixed_block_encode(const std::string& data, bool plain_deflate, unsigned marker_every = 0);

// The members of a ZIP archive as the engine's archive reader finds them, with their
// compressed bytes.
struct ArchiveMember {
    std::string name;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint32_t size = 0;
    std::string packed;
};
std::vector<ArchiveMember> read_archive_members(const std::string& path);

// Deterministic test data.
std::string random_bytes(size_t n, uint32_t seed);
std::string text_like(size_t n, uint32_t seed);  // words from a small vocabulary

// A prefix code as RFC 1951 assigns it from code lengths (0: no code).
struct PrefixCode {
    std::vector<uint8_t> lengths;
    std::vector<uint32_t> codes;
};
PrefixCode canonical_code(const std::vector<uint8_t>& lengths);

// Writes a deflate stream bit by bit.
class BitWriter {
public:
    BitWriter& bits(uint32_t value, unsigned count);  // least significant bit first
    BitWriter& code(uint32_t code, unsigned length);  // a Huffman code, most significant bit first
    BitWriter& block_header(bool final_block, unsigned type);
    BitWriter& fixed(unsigned symbol);            // fixed literal/length code of symbol 0-287
    BitWriter& fixed_distance(unsigned symbol);   // fixed distance code of symbol 0-31
    BitWriter& symbol(const PrefixCode& code, unsigned symbol);
    // A dynamic block header for these literal/length and distance lengths, the lengths
    // sent one code-length symbol each, under a code-length code that gives the symbols
    // 0-15 four bits each.
    BitWriter& dynamic_header(bool final_block, const std::vector<uint8_t>& litlen, const std::vector<uint8_t>& dist);
    BitWriter& align();                           // zero bits up to the byte boundary
    BitWriter& byte(uint8_t b);
    BitWriter& bytes(const std::string& s);
    std::string str() const;  // the last partial byte padded with zero bits

private:
    std::string out_;
    uint32_t acc_ = 0;
    unsigned n_ = 0;
};

}  // namespace test
