/*
 * Drives a member decoder over in-memory data and records what it does, and makes the streams,
 * archives and data it is fed. decode joins fresh RunBuffers to a RecordingIo, runs the decoder
 * once and copies out its calls, output and final window, so two decoders can be compared call by
 * call. Streams come from zlib, from the greedy matcher in fixed_block_encode, or bit by bit from
 * BitWriter, on which that matcher is built. read_archive_members instead goes through the
 * engine's own session, which has to be installed before the archive is opened.
 */
#include "inflate_test_support.h"

#include <zlib.h>

#include <cstring>

#include "extract/archive_session.h"
#include "engine/program_state.h"
#include "engine/report.h"
#include "engine/startup.h"
#include "common/crc32.h"

namespace test {

RunBuffers::RunBuffers(uint32_t input_size, const std::string& window_fill)
    : input_size_(input_size),
      work_(new uint8_t[kInflateWorkSize]()),
      window_(new uint8_t[kInflateWindowBufferSize]()),
      input_(new uint8_t[input_size]()) {
    // The arrays start zeroed, so a short fill leaves zeros behind it and a long one is cut at
    // kInflateWindowSize.
    std::memcpy(window_.get(), window_fill.data(), std::min<size_t>(window_fill.size(), kInflateWindowSize));
}

// The result holds raw pointers into this object, which must outlive each use of them.
InflateBuffers RunBuffers::buffers() const {
    return InflateBuffers{work_.get(), kInflateWorkSize, window_.get(), kInflateWindowBufferSize, input_.get(), input_size_};
}

std::string RunBuffers::window() const { return std::string(reinterpret_cast<const char*>(window_.get()), kInflateWindowSize); }

RecordingIo::RecordingIo(std::string data, uint32_t expected_size)
    : data_(std::move(data)), expected_size_(expected_size) {}

uint32_t RecordingIo::read_member_data(uint8_t* buffer, uint32_t capacity) {
    // Tested before this call's own result is known, so the first read that delivers 0 bytes is
    // not counted, only those after it.
    if (exhausted_) ++reads_after_exhausted;
    size_t n = std::min<size_t>(capacity, data_.size() - taken_);
    std::memcpy(buffer, data_.data() + taken_, n);
    taken_ += n;
    if (n == 0) exhausted_ = true;
    calls.push_back(IoCall{'R', static_cast<uint32_t>(n), {}});
    return static_cast<uint32_t>(n);
}

uint32_t RecordingIo::write_output(const uint8_t* data, uint32_t length) {
    // Recorded before trimming, so calls shows all that the decoder handed over while output and
    // crc cover only the bytes kept. With an expected size of 10 and 8 bytes kept, a write of 5 is
    // recorded as 5 but keeps and returns 2.
    calls.push_back(IoCall{'W', length, std::string(reinterpret_cast<const char*>(data), length)});
    uint32_t keep = length;
    if (output.size() + keep > expected_size_) keep = static_cast<uint32_t>(expected_size_ - output.size());
    output.append(reinterpret_cast<const char*>(data), keep);
    crc = crc32_update(crc, data, keep);
    return keep;
}

Decoded decode(Decoder decoder, const std::string& data, bool plain_deflate, uint32_t input_size,
               const std::string& window_fill) {
    RunBuffers run(input_size, window_fill);
    RecordingIo io(data);
    Decoded d;
    d.result = decoder(io, plain_deflate, run.buffers());
    d.calls = io.calls;
    d.output = io.output;
    for (const IoCall& c : io.calls)
        if (c.kind == 'W') d.flushes.push_back(c.size);
    d.window = run.window();
    d.reads_after_exhausted = io.reads_after_exhausted;
    return d;
}

std::string zlib_deflate(const std::string& data, int level, int strategy, size_t split) {
    z_stream z{};
    // Negative window bits make zlib write raw deflate with a 32 KiB window and no header or
    // trailer.
    deflateInit2(&z, level, Z_DEFLATED, -15, 9, strategy);
    std::string out;
    char chunk[65536];
    size_t at = 0;
    int piece = 0;
    bool done = false;
    while (!done) {
        size_t n = split ? std::min(split, data.size() - at) : data.size() - at;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + at));
        z.avail_in = static_cast<uInt>(n);
        at += n;
        // Ten bytes with a split of 4 go in as 4, 4 and 2 with full flush, sync flush and finish.
        // Empty data meets the end at once, so it still gets its Z_FINISH.
        int flush = at == data.size() ? Z_FINISH : (piece++ % 2 ? Z_SYNC_FLUSH : Z_FULL_FLUSH);
        int rc;
        do {
            z.next_out = reinterpret_cast<Bytef*>(chunk);
            z.avail_out = sizeof chunk;
            // A full chunk may mean that zlib holds more output, so the same flush is repeated
            // until room is left over; a finish must also reach Z_STREAM_END.
            rc = deflate(&z, flush);
            out.append(chunk, sizeof chunk - z.avail_out);
        } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
        done = flush == Z_FINISH;
    }
    deflateEnd(&z);
    return out;
}

bool zlib_inflate(const std::string& compressed, std::string& out) {
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.avail_in = static_cast<uInt>(compressed.size());
    out.clear();
    char chunk[65536];
    int rc;
    do {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        // A stream cut short uses up its input without reaching Z_STREAM_END, which ends the loop
        // and makes the result false.
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - z.avail_out);
    } while (rc == Z_OK && (z.avail_in != 0 || z.avail_out == 0));
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

namespace {

// Length symbol, extra-bit count and base for a length of 3-258, or of 323-450 (method 8).
void length_code(uint32_t length, unsigned& symbol, unsigned& extra, uint32_t& base) {
    for (symbol = 287; symbol >= 257; --symbol) {
        // The formula would give 285 the range 259-322, which it does not have in either method,
        // so 258 comes out as symbol 284 with extra value 31.
        if (symbol == 285) continue;
        extra = symbol < 265 ? 0 : (symbol - 257) / 4 - 1;
        base = symbol < 265 ? symbol - 254 : 3 + ((4 + (symbol - 257) % 4) << extra);
        // Length 100 stops at symbol 279, with base 99 and 4 extra bits. A length of 259-322
        // matches nothing, so callers must not pass one.
        if (base <= length && length < base + (1u << extra)) return;
    }
}

void distance_code(uint32_t distance, unsigned& symbol, unsigned& extra, uint32_t& base) {
    for (symbol = 31;; --symbol) {
        extra = symbol < 4 ? 0 : symbol / 2 - 1;
        base = symbol < 4 ? symbol + 1 : 1 + ((2 + symbol % 2) << extra);
        // Bases fall with the symbol, so the first one not above the distance is right: 40000
        // gives symbol 30, base 32769 and 14 extra bits. The distance must be at least 1, or the
        // loop has no stop.
        if (base <= distance) return;
    }
}

}  // namespace

std::string fixed_block_encode(const std::string& data, bool plain_deflate, unsigned marker_every) {
    // 65538 is 3 plus the largest 16-bit value.
    const uint32_t max_length = plain_deflate ? 450 : 65538;
    const size_t n = data.size();
    std::vector<int64_t> last(1 << 16, -1);  // last position of each 3-byte hash
    // Needs three bytes from `at` on. Different triples may share a hash, so a candidate is only a
    // hint until its bytes are compared.
    auto hash = [&](size_t at) {
        return (static_cast<uint8_t>(data[at]) * 2654435761u ^ static_cast<uint8_t>(data[at + 1]) * 40503u ^
                static_cast<uint8_t>(data[at + 2])) & 0xFFFF;
    };
    BitWriter w;
    w.block_header(true, 1);
    // A marker starts the window afresh at the write position: later matches may not
    // reach back before it.
    unsigned symbols = 0;
    size_t window_start = 0;
    auto symbol_done = [&](size_t next) {
        // A match counts as one symbol, like a literal.
        if (!plain_deflate && marker_every != 0 && ++symbols % marker_every == 0) {
            w.fixed(285).bits(0, 16);
            window_start = next;
        }
    };
    for (size_t at = 0; at < n;) {
        uint32_t length = 0, distance = 0;
        if (at + 3 <= n) {
            int64_t from = last[hash(at)];
            last[hash(at)] = static_cast<int64_t>(at);
            // This also turns away the -1 of an unused slot, and must come first because the
            // subtraction after it is unsigned.
            if (from >= static_cast<int64_t>(window_start) && at - from <= 65536) {
                // The source may run on into the bytes being matched, so a run of one byte becomes
                // a single match at distance 1.
                uint32_t l = 0;
                while (at + l < n && l < max_length && data[from + l] == data[at + l]) ++l;
                // Method 8 has no code for 259-322; 258 is the longest below that.
                if (plain_deflate && l > 258 && l < 323) l = 258;
                if (l >= 3) {
                    length = l;
                    distance = static_cast<uint32_t>(at - from);
                }
            }
        }
        if (length == 0) {
            w.fixed(static_cast<uint8_t>(data[at++]));
            symbol_done(at);
            continue;
        }
        unsigned symbol, extra;
        uint32_t base;
        if (length > 258 && !plain_deflate) {
            // The length is above 258 here, so the extra value is at least 256 and cannot be taken
            // for a marker's 0.
            w.fixed(285).bits(length - 3, 16);
        } else {
            length_code(length, symbol, extra, base);
            w.fixed(symbol).bits(length - base, extra);
        }
        distance_code(distance, symbol, extra, base);
        w.fixed_distance(symbol).bits(distance - base, extra);
        // Only some positions inside a match are indexed, which keeps long matches cheap: for
        // length 200 these are offsets 1, 98 and 195.
        for (size_t k = 1; k < length && at + k + 3 <= n; k += 97) last[hash(at + k)] = static_cast<int64_t>(at + k);
        at += length;
        symbol_done(at);
    }
    return w.fixed(256).str();
}

std::vector<ArchiveMember> read_archive_members(const std::string& path) {
    auto session = std::make_unique<ArchiveSession>();
    set_archive_session(session.get());
    session->set_archive_name(path.c_str());
    open_session(*session);
    std::vector<ArchiveMember> members;
    for (uint32_t i = 0; i < session->entry_count(); ++i) {
        const CentralEntry& e = session->entries()[i];
        ArchiveMember m{std::string(e.name(), e.name_length()), e.method(), e.crc(), static_cast<uint32_t>(e.uncompressed_size()),
                        std::string(static_cast<size_t>(e.compressed_size()), '\0')};
        end_on_fault(session->open_member(e));
        // packed already has the compressed size, so the read fills it in place; an empty member
        // has nothing to read.
        if (!m.packed.empty()) end_on_fault(session->read_archive_exact(&m.packed[0], static_cast<uint32_t>(e.compressed_size())));
        members.push_back(std::move(m));
    }
    // The session is destroyed on return, so the engine's pointer to it is cleared first.
    set_archive_session(nullptr);
    return members;
}

namespace {
// A xorshift step. A state of 0 would stay 0, which is why the callers add a constant to the
// multiplied seed: seed 0 then still works.
uint32_t next_random(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}
}  // namespace

std::string random_bytes(size_t n, uint32_t seed) {
    uint32_t s = seed * 2654435761u + 1;
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(next_random(s) >> 24);
    return out;
}

std::string text_like(size_t n, uint32_t seed) {
    static const char* const kWords[] = {"the ",   "window ", "of ",   "deflate ", "stream ", "and ",  "block ",
                                         "code ",  "length ", "tree ", "bits ",    "\n",      "data ", "zip ",
                                         "member ", "table ", "a ",    "flush ",   "CRC ",    "in "};
    uint32_t s = seed * 2654435761u + 7;
    std::string out;
    while (out.size() < n) out += kWords[next_random(s) % 20];
    out.resize(n);
    return out;
}

PrefixCode canonical_code(const std::vector<uint8_t>& lengths) {
    PrefixCode c{lengths, std::vector<uint32_t>(lengths.size(), 0)};
    unsigned count[16] = {}, next[17] = {};
    for (uint8_t l : lengths) count[l]++;
    count[0] = 0;
    // The first code of each length follows from the shorter ones: lengths 2, 1, 3, 3 give first
    // codes 0, 2 and 6 for lengths 1 to 3, so the symbols get 2, 0, 6 and 7. Lengths may not
    // exceed 15.
    for (unsigned k = 1; k < 16; ++k) next[k + 1] = (next[k] + count[k]) << 1;
    for (size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s] != 0) c.codes[s] = next[lengths[s]]++;
    return c;
}

BitWriter& BitWriter::bits(uint32_t value, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        // n_ stays below 8 between calls, so acc_ never holds more than one unfinished byte.
        acc_ |= ((value >> i) & 1u) << n_;
        if (++n_ == 8) {
            out_ += static_cast<char>(acc_);
            acc_ = 0;
            n_ = 0;
        }
    }
    return *this;
}

BitWriter& BitWriter::code(uint32_t code, unsigned length) {
    // A decoder meets the top bit of a Huffman code first, so the code goes out bit by bit from
    // the top; length 0 writes nothing.
    for (unsigned i = length; i-- > 0;) bits((code >> i) & 1u, 1);
    return *this;
}

BitWriter& BitWriter::block_header(bool final_block, unsigned type) { return bits(final_block ? 1 : 0, 1).bits(type, 2); }

BitWriter& BitWriter::fixed(unsigned s) {
    // The four ranges are the fixed code's: 'A' (65) is 0x71 in 8 bits, and the end of block, 256,
    // is seven zero bits.
    if (s < 144) return code(0x30 + s, 8);
    if (s < 256) return code(0x190 + (s - 144), 9);
    if (s < 280) return code(s - 256, 7);
    return code(0xC0 + (s - 280), 8);
}

BitWriter& BitWriter::fixed_distance(unsigned s) { return code(s, 5); }

BitWriter& BitWriter::symbol(const PrefixCode& c, unsigned s) { return code(c.codes.at(s), c.lengths.at(s)); }

BitWriter& BitWriter::dynamic_header(bool final_block, const std::vector<uint8_t>& litlen,
                                     const std::vector<uint8_t>& dist) {
    block_header(final_block, 2);
    // The counts must fit their five-bit fields: 257 to 288 literal/length lengths and 1 to 32
    // distance lengths.
    bits(static_cast<uint32_t>(litlen.size() - 257), 5);
    bits(static_cast<uint32_t>(dist.size() - 1), 5);
    bits(19 - 4, 4);
    // In the header's order 16, 17, 18, 0, 8, 7, 9, ...: 16-18 get no code, 0-15 four bits.
    static const uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    // Sixteen codes of four bits fill the code space exactly, so a decoder's completeness check
    // passes.
    for (uint8_t s : kOrder) bits(s < 16 ? 4 : 0, 3);
    for (uint8_t l : litlen) code(l, 4);  // symbol s has the canonical code s
    for (uint8_t l : dist) code(l, 4);
    return *this;
}

// The outer remainder makes this write nothing when already aligned; after 3 bits it writes 5.
BitWriter& BitWriter::align() { return bits(0, (8 - n_) % 8); }

BitWriter& BitWriter::byte(uint8_t b) { return bits(b, 8); }

BitWriter& BitWriter::bytes(const std::string& s) {
    for (char c : s) byte(static_cast<uint8_t>(c));
    return *this;
}

std::string BitWriter::str() const {
    // Works on a copy, so writing can go on in the middle of the partial byte afterwards.
    std::string s = out_;
    if (n_ != 0) s += static_cast<char>(acc_);
    return s;
}

}  // namespace test
