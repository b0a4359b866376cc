#pragma once
// The deflate decoder of the extraction run: members stored with compression method 8
// (deflate, RFC 1951) or method 9 (deflate with a 64 KiB window, below).
//
// The decoder owns no memory. It works in the run's three buffers, obtained once per
// run, and talks to the run only through InflateIo: compressed bytes come in through
// read_member_data, decoded bytes leave through write_output.
//
// What the run sees, exactly:
// - write_output receives the decoded bytes in window flushes and only in them: a full
//   flush of kInflateWindowSize bytes each time that many have been decoded since the
//   last flush, a partial flush (the bytes decoded since the last flush) at each
//   method-9 marker and at the end of a member that decoded without error. A partial flush may hand over 0 bytes (a marker or the
//   end right after a full flush). After an error nothing more is written: the bytes
//   decoded since the last flush are dropped.
// - read_member_data is asked for input_size bytes into the input buffer each time the
//   decoder needs a byte and the input buffer is used up, and also right after the
//   decoder takes the buffer's last byte with its byte reader (stored-block headers and
//   the first byte of a member). The bytes of a stored block beyond what the input
//   buffer holds are read straight into the window buffer, at most input_size bytes at
//   a time. The decoder never asks again after a call returned 0.
// - inflate_member returns 0 when the member decoded, or the warning the run raises
//   with the member's name: WarningCode::BadTable (11), BadBlockType (12) or
//   UnexpectedEnd (13). The decoder raises no warning itself.
//
// Method 9 differs from method 8 in one symbol: literal/length symbol 285 is followed
// by 16 extra bits v and means length v + 3, except that v = 0 is a marker on which the
// window's decoded bytes are flushed (no distance follows). Both methods accept the
// symbols RFC 1951 leaves unused: lengths 286 and 287 (6 extra bits) and distances 30
// and 31 (14 extra bits, reaching 65,536 bytes back).
//
// After the member's data has run out the decoder reads 0xFF bytes in its place; more
// than six such reads noticed before a literal/length code is UnexpectedEnd.
//
// The window holds the last 65,536 decoded bytes, which distances reach, and is not
// cleared between members: a distance that reaches back before the member's first byte
// copies what the window held there (an earlier member's bytes), and the CRC-32 check
// reports the member. Between members the window is the buffer's first
// kInflateWindowSize bytes, the byte at offset p being the last one decoded at a
// position congruent to p modulo 65,536 (the window of a circular decoder that starts
// each member at offset 0). While a member decodes, its bytes go after the window into
// a lap of four flushes, so that every distance reaches back in a straight line; the
// lap's last 65,536 bytes become the window only when the lap is full, which saves
// moving each flush into the window (a copy of every decoded byte). The run
// must zero the buffer once when it obtains it, so that memory never written can never
// reach an output file (new (std::nothrow) uint8_t[kInflateWindowBufferSize]()
// allocates it zeroed).
#include <cstdint>

// The run's buffer sizes.
constexpr uint32_t kInflateWorkSize = 13312;    // every decoding table
constexpr uint32_t kInflateWindowSize = 65536;  // the window, reached by method 9's distances; the flush size
// The lap: the bytes decoded in place after the window, four flushes' worth.
constexpr uint32_t kInflateLapSize = 4 * kInflateWindowSize;
// The window buffer: the window, the lap, and room for the fast loop's last steps and
// word stores to pass the lap's end.
constexpr uint32_t kInflateWindowBufferSize = kInflateWindowSize + kInflateLapSize + 512;
constexpr uint32_t kInflateInputSize = 61440;   // compressed input, read in blocks of this size

// The run's side of the decoder.
class InflateIo {
public:
    // Places up to `capacity` compressed bytes of the member in `buffer`, decrypted when
    // the member is encrypted, and returns how many; never more than the member's data
    // still unread, and 0 once it has all been read.
    virtual uint32_t read_member_data(uint8_t* buffer, uint32_t capacity) = 0;
    // Takes `length` decoded bytes (possibly 0). The run's writer keeps at most the
    // member's recorded size, stores what it keeps and adds it to the CRC-32; it returns
    // the count kept, which the decoder does not use.
    virtual uint32_t write_output(const uint8_t* data, uint32_t length) = 0;

protected:
    ~InflateIo() = default;
};

// The run's three buffers. Preconditions: work holds at least kInflateWorkSize bytes
// aligned for uint32_t (any new[] block is); window_size is at least
// kInflateWindowBufferSize; input_size is at least 1.
// None of them is touched by anything else while a member decodes.
struct InflateBuffers {
    uint8_t* work;
    uint32_t work_size;
    uint8_t* window;
    uint32_t window_size;
    uint8_t* input;
    uint32_t input_size;
};

// Decodes one member. plain_deflate is true for method 8, false for method 9.
// Preconditions: `io` is positioned at the member's compressed data. Returns 0, or the
// number of the WarningCode to raise (11, 12 or 13).
int inflate_member(InflateIo& io, bool plain_deflate, const InflateBuffers& buffers);

// The decoder's fast loop exists in two forms on x86-64: for any processor, and for
// processors with BMI2 (its bit-field and shift instructions), which the decoder uses
// when CPUID reports them. Both decode exactly alike. true runs the first form whatever
// the processor (for tests and measurements), false chooses by the processor again.
void inflate_use_generic_loop(bool generic_only);
