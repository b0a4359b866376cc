// Decoding and CRC-32 throughput of the product's inflater against zlib and libdeflate.
//
//   qvsfx-inflate-bench CORPUS [RUNS]
//
// CORPUS holds one folder per class of data (text, source, binary, compressed,
// repetitive, ...) with plain files, and a folder deflate64 with ZIP archives whose
// members 7-Zip wrote with -mm=Deflate64 (scripts/bench-inflate.sh prepares it). The
// program compresses every file of a class with zlib at levels 1, 6 and 9 and with
// libdeflate at level 12, checks that every decoder gives back the file, then times the
// decoders on each set, interleaved: each of RUNS rounds (default 7) times each decoder
// once, in an order that rotates from round to round, and the table shows the median.
// Throughput is megabytes (10^6 bytes) of output per second. The product's decoder
// reads through read_member_data in blocks of 61,440 bytes and writes through
// write_output in window flushes, which here copy into the output buffer, as the run
// does into its file. zlib is measured twice: used the way an extractor uses it, reading
// the same 61,440-byte blocks and writing its output through a 65,536-byte buffer (the
// "zlib" column, the bar the ratio is set against), and decoding straight from memory
// into memory ("zlib mem"). libdeflate only decodes whole buffers in memory; it too is
// measured twice: memory to memory (the "libdeflate" column), and as an extractor would
// have to drive it ("libd io": the member read in the run's blocks into one buffer,
// decoded whole, written out in the run's pieces), which pays the same copies as the
// product's column and shows what the decoding alone accounts for. Method-9
// members are compared with zlib decoding the same bytes compressed at level 9, as zlib
// has no decoder for method 9. The CRC-32 rows compare crc32_update with zlib's crc32()
// and libdeflate's libdeflate_crc32() over the corpus in 64 KiB pieces (the run's
// flushes), once as the processor chooses and once with the tables only.
// QVSFX_BENCH_GENERIC_LOOP in the environment runs the decoder's generic fast loop on a
// processor with BMI2 too. QVSFX_BENCH_NO_COPY times the product's decoder without the
// copy of its flushes into the output buffer (they are checked with it), which leaves
// the decoding alone against libdeflate's memory-to-memory column: the output stays
// where a write would take it from in both.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#if QVSFX_BENCH_LIBDEFLATE
#include <libdeflate.h>
#endif

#include "common/crc32.h"
#include "inflate/inflate.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Stream {
    std::string packed;
    std::string plain;
};

struct Set {
    std::string label;
    std::string encoder;
    bool method9 = false;
    std::vector<Stream> streams;
    size_t plain_bytes() const {
        size_t n = 0;
        for (const Stream& s : streams) n += s.plain.size();
        return n;
    }
};

std::string read_whole(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

uint32_t le16(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s[at]) | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8;
}
uint32_t le32(const std::string& s, size_t at) { return le16(s, at) | le16(s, at + 2) << 16; }

std::string zlib_compress(const std::string& data, int level) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The product's decoder over the run's three buffers, obtained once.
class ProductDecoder final : public InflateIo {
public:
    ProductDecoder()
        : work_(new uint8_t[kInflateWorkSize]()),
          window_(new uint8_t[kInflateWindowBufferSize]()),
          input_(new uint8_t[kInflateInputSize]()) {}

    bool decode(const Stream& s, bool method9, std::string& out) {
        in_ = reinterpret_cast<const uint8_t*>(s.packed.data());
        left_ = s.packed.size();
        out_ = reinterpret_cast<uint8_t*>(&out[0]);
        room_ = out.size();
        written_ = 0;
        InflateBuffers b{work_.get(), kInflateWorkSize, window_.get(), kInflateWindowBufferSize, input_.get(), kInflateInputSize};
        return inflate_member(*this, !method9, b) == 0 && written_ == s.plain.size();
    }
    // false: the flushes are counted but not copied out (their bytes stay in the window
    // buffer, where the run's write would take them from).
    void set_copy_flushes(bool copy) { copy_flushes_ = copy; }

    uint32_t read_member_data(uint8_t* buffer, uint32_t capacity) override {
        size_t n = std::min<size_t>(capacity, left_);
        std::memcpy(buffer, in_, n);
        in_ += n;
        left_ -= n;
        return static_cast<uint32_t>(n);
    }
    uint32_t write_output(const uint8_t* data, uint32_t length) override {
        size_t n = std::min<size_t>(length, room_ - written_);
        if (copy_flushes_) std::memcpy(out_ + written_, data, n);
        written_ += n;
        return static_cast<uint32_t>(n);
    }

private:
    std::unique_ptr<uint8_t[]> work_, window_, input_;
    const uint8_t* in_ = nullptr;
    size_t left_ = 0;
    uint8_t* out_ = nullptr;
    size_t room_ = 0, written_ = 0;
    bool copy_flushes_ = true;
};

// zlib as an extractor drives it: input read in blocks into a buffer, output written
// from a buffer each time it fills.
class ZlibRunIoDecoder {
public:
    ZlibRunIoDecoder() : input_(new uint8_t[kInflateInputSize]), output_(new uint8_t[kInflateWindowSize]) {
        inflateInit2(&z_, -15);
    }
    ~ZlibRunIoDecoder() { inflateEnd(&z_); }
    bool decode(const Stream& s, std::string& out) {
        inflateReset(&z_);
        const uint8_t* from = reinterpret_cast<const uint8_t*>(s.packed.data());
        size_t left = s.packed.size(), written = 0;
        z_.avail_in = 0;
        int rc = Z_OK;
        while (rc == Z_OK) {
            if (z_.avail_in == 0) {
                size_t n = std::min<size_t>(kInflateInputSize, left);
                std::memcpy(input_.get(), from, n);
                from += n;
                left -= n;
                z_.next_in = input_.get();
                z_.avail_in = static_cast<uInt>(n);
            }
            z_.next_out = output_.get();
            z_.avail_out = kInflateWindowSize;
            rc = inflate(&z_, Z_NO_FLUSH);
            size_t n = std::min<size_t>(kInflateWindowSize - z_.avail_out, out.size() - written);
            std::memcpy(&out[written], output_.get(), n);
            written += n;
            if (rc == Z_BUF_ERROR && (z_.avail_in != 0 || left != 0)) rc = Z_OK;
        }
        return rc == Z_STREAM_END && written == s.plain.size();
    }

private:
    z_stream z_{};
    std::unique_ptr<uint8_t[]> input_, output_;
};

class ZlibDecoder {
public:
    ZlibDecoder() { inflateInit2(&z_, -15); }
    ~ZlibDecoder() { inflateEnd(&z_); }
    bool decode(const Stream& s, std::string& out) {
        inflateReset(&z_);
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(s.packed.data()));
        z_.avail_in = static_cast<uInt>(s.packed.size());
        z_.next_out = reinterpret_cast<Bytef*>(&out[0]);
        z_.avail_out = static_cast<uInt>(out.size());
        return inflate(&z_, Z_FINISH) == Z_STREAM_END && z_.total_out == s.plain.size();
    }

private:
    z_stream z_{};
};

#if QVSFX_BENCH_LIBDEFLATE
class LibdeflateDecoder {
public:
    LibdeflateDecoder() : d_(libdeflate_alloc_decompressor()) {}
    ~LibdeflateDecoder() { libdeflate_free_decompressor(d_); }
    bool decode(const Stream& s, std::string& out) {
        size_t got = 0;
        return libdeflate_deflate_decompress(d_, s.packed.data(), s.packed.size(), &out[0], s.plain.size(), &got) ==
                   LIBDEFLATE_SUCCESS &&
               got == s.plain.size();
    }

private:
    libdeflate_decompressor* d_;
};

// libdeflate as an extractor would have to drive it, having no streaming interface: the
// member's compressed bytes read in the run's blocks into one buffer of the member's
// size, decoded whole into another, and written out in the run's 65,536-byte pieces.
// The same copies as the product's column pays (reads into its input buffer, flushes
// out), so the two columns differ only in the decoding; the memory is the member's size
// twice over, where the product's is fixed.
class LibdeflateRunIoDecoder {
public:
    LibdeflateRunIoDecoder() : d_(libdeflate_alloc_decompressor()) {}
    ~LibdeflateRunIoDecoder() { libdeflate_free_decompressor(d_); }
    bool decode(const Stream& s, std::string& out) {
        grow(input_, input_size_, s.packed.size());
        grow(output_, output_size_, s.plain.size());
        for (size_t at = 0; at < s.packed.size(); at += kInflateInputSize)
            std::memcpy(input_.get() + at, s.packed.data() + at, std::min<size_t>(kInflateInputSize, s.packed.size() - at));
        size_t got = 0;
        if (libdeflate_deflate_decompress(d_, input_.get(), s.packed.size(), output_.get(), s.plain.size(), &got) !=
                LIBDEFLATE_SUCCESS ||
            got != s.plain.size() || got > out.size())
            return false;
        for (size_t at = 0; at < got; at += kInflateWindowSize)
            std::memcpy(&out[at], output_.get() + at, std::min<size_t>(kInflateWindowSize, got - at));
        return true;
    }

private:
    static void grow(std::unique_ptr<uint8_t[]>& buffer, size_t& size, size_t need) {
        if (need <= size && buffer) return;
        buffer.reset(new uint8_t[std::max<size_t>(need, 1)]);
        size = need;
    }
    libdeflate_decompressor* d_;
    std::unique_ptr<uint8_t[]> input_, output_;
    size_t input_size_ = 0, output_size_ = 0;
};
#endif

enum Peer { kProduct, kZlibRunIo, kZlib, kLibdeflate, kLibdeflateRunIo, kPeers };
constexpr const char* kPeerNames[kPeers] = {"qvsfx", "zlib", "zlib mem", "libdeflate", "libd io"};

struct Decoders {
    ProductDecoder product;
    ZlibRunIoDecoder zlib_run_io;
    ZlibDecoder zlib;
#if QVSFX_BENCH_LIBDEFLATE
    LibdeflateDecoder libdeflate;
    LibdeflateRunIoDecoder libdeflate_run_io;
#endif
    bool available(Peer p, const Set& set) const {
        if (p == kProduct) return true;
        if (set.method9) return false;
        return (p != kLibdeflate && p != kLibdeflateRunIo) || QVSFX_BENCH_LIBDEFLATE;
    }
    bool decode(Peer p, const Set& set, const Stream& s, std::string& out) {
        switch (p) {
            case kProduct:
                return product.decode(s, set.method9, out);
            case kZlibRunIo:
                return zlib_run_io.decode(s, out);
            case kZlib:
                return zlib.decode(s, out);
            default:
#if QVSFX_BENCH_LIBDEFLATE
                return p == kLibdeflate ? libdeflate.decode(s, out) : libdeflate_run_io.decode(s, out);
#else
                return false;
#endif
        }
    }
};

// Seconds for one pass of `reps` decodes of the whole set.
double time_pass(Decoders& d, Peer p, const Set& set, int reps, std::string& out) {
    auto t0 = Clock::now();
    for (int r = 0; r < reps; ++r)
        for (const Stream& s : set.streams) d.decode(p, set, s, out);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Row {
    std::string label, encoder;
    double megabytes = 0;
    double mbps[kPeers] = {};  // 0: not measured
};

std::string cell(double v) {
    char b[32];
    if (v > 0)
        std::snprintf(b, sizeof b, "%.0f", v);
    else
        std::snprintf(b, sizeof b, "-");
    return b;
}

std::string ratio(double a, double b) {
    char s[32];
    if (a > 0 && b > 0)
        std::snprintf(s, sizeof s, "%.2f", a / b);
    else
        std::snprintf(s, sizeof s, "-");
    return s;
}

void print_header() {
    std::printf("| %-10s | %-15s | %6s | %6s | %6s | %8s | %10s | %7s | %6s | %6s | %6s | %8s |\n", "class",
                "compressed by", "MB", "qvsfx", "zlib", "zlib mem", "libdeflate", "libd io", "/zlib", "/mem", "/libd",
                "/libd io");
    std::printf("|%s|%s|-------:|-------:|-------:|---------:|-----------:|--------:|-------:|-------:|-------:|---------:|\n",
                std::string(12, '-').c_str(), std::string(17, '-').c_str());
}

void print_row(const Row& r) {
    std::printf("| %-10s | %-15s | %6.1f | %6s | %6s | %8s | %10s | %7s | %6s | %6s | %6s | %8s |\n", r.label.c_str(),
                r.encoder.c_str(), r.megabytes, cell(r.mbps[kProduct]).c_str(), cell(r.mbps[kZlibRunIo]).c_str(),
                cell(r.mbps[kZlib]).c_str(), cell(r.mbps[kLibdeflate]).c_str(), cell(r.mbps[kLibdeflateRunIo]).c_str(),
                ratio(r.mbps[kProduct], r.mbps[kZlibRunIo]).c_str(), ratio(r.mbps[kProduct], r.mbps[kZlib]).c_str(),
                ratio(r.mbps[kProduct], r.mbps[kLibdeflate]).c_str(),
                ratio(r.mbps[kProduct], r.mbps[kLibdeflateRunIo]).c_str());
}

std::vector<Set> load_corpus(const std::filesystem::path& root) {
    std::vector<Set> sets;
    std::vector<std::filesystem::path> classes;
    for (const auto& e : std::filesystem::directory_iterator(root))
        if (e.is_directory()) classes.push_back(e.path());
    std::sort(classes.begin(), classes.end());
#if QVSFX_BENCH_LIBDEFLATE
    libdeflate_compressor* c12 = libdeflate_alloc_compressor(12);
#endif
    for (const auto& dir : classes) {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        std::string label = dir.filename().string();
        if (label == "deflate64") {
            // Members of method 9 from each archive, found through its central directory.
            Set set{label, "7-Zip Deflate64", true, {}};
            for (const auto& f : files) {
                std::string zip = read_whole(f);
                size_t end = zip.rfind(std::string("PK\x05\x06", 4));
                if (end == std::string::npos) continue;
                size_t at = le32(zip, end + 16);
                for (uint32_t n = le16(zip, end + 10); n-- > 0;) {
                    uint32_t method = le16(zip, at + 10), packed = le32(zip, at + 20), size = le32(zip, at + 24);
                    size_t local = le32(zip, at + 42);
                    at += 46 + le16(zip, at + 28) + le16(zip, at + 30) + le16(zip, at + 32);
                    if (method != 9) continue;
                    size_t data = local + 30 + le16(zip, local + 26) + le16(zip, local + 28);
                    // The expected bytes: the member decoded, checked against its recorded CRC-32.
                    Stream s{zip.substr(data, packed), std::string(size, '\0')};
                    ProductDecoder check;
                    uint32_t crc = le32(zip, local + 14);
                    if (!check.decode(s, true, s.plain) ||
                        ~crc32_update(0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(s.plain.data()), size) != crc) {
                        std::fprintf(stderr, "%s: a member fails to decode\n", f.string().c_str());
                        continue;
                    }
                    set.streams.push_back(std::move(s));
                }
            }
            if (set.streams.empty()) continue;
            // zlib's figure for the same bytes.
            Set same{label, "zlib -9 (same)", false, {}};
            for (const Stream& s : set.streams) same.streams.push_back(Stream{zlib_compress(s.plain, 9), s.plain});
            sets.push_back(std::move(set));
            sets.push_back(std::move(same));
            continue;
        }
        std::vector<std::string> plain;
        for (const auto& f : files) plain.push_back(read_whole(f));
        for (int level : {1, 6, 9}) {
            Set set{label, "zlib -" + std::to_string(level), false, {}};
            for (const std::string& p : plain) set.streams.push_back(Stream{zlib_compress(p, level), p});
            sets.push_back(std::move(set));
        }
#if QVSFX_BENCH_LIBDEFLATE
        Set set{label, "libdeflate -12", false, {}};
        for (const std::string& p : plain) {
            std::string out(libdeflate_deflate_compress_bound(c12, p.size()), '\0');
            out.resize(libdeflate_deflate_compress(c12, p.data(), p.size(), &out[0], out.size()));
            set.streams.push_back(Stream{out, p});
        }
        sets.push_back(std::move(set));
#endif
    }
#if QVSFX_BENCH_LIBDEFLATE
    libdeflate_free_compressor(c12);
#endif
    return sets;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: qvsfx-inflate-bench CORPUS [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    // The product's generic fast loop on any processor (the x86-64 build has a second
    // one for BMI2, which it runs where CPUID reports it).
    if (std::getenv("QVSFX_BENCH_GENERIC_LOOP") != nullptr) inflate_use_generic_loop(true);
    const bool copy_flushes = std::getenv("QVSFX_BENCH_NO_COPY") == nullptr;
    std::vector<Set> sets = load_corpus(argv[1]);
    if (sets.empty()) {
        std::fprintf(stderr, "no data in %s\n", argv[1]);
        return 2;
    }
    Decoders d;
    print_header();
    double total_bytes = 0, total_time[kPeers] = {};
    bool total_complete[kPeers] = {true, true, true, QVSFX_BENCH_LIBDEFLATE != 0, QVSFX_BENCH_LIBDEFLATE != 0};
    for (const Set& set : sets) {
        size_t largest = 0;
        for (const Stream& s : set.streams) largest = std::max(largest, s.plain.size());
        std::string out(largest, '\0');
        bool ok = true;
        d.product.set_copy_flushes(true);  // the check needs the output
        for (int p = 0; p < kPeers; ++p) {
            if (!d.available(Peer(p), set)) continue;
            for (const Stream& s : set.streams) {
                std::string o(s.plain.size(), '\0');
                if (!d.decode(Peer(p), set, s, o) || o != s.plain) {
                    std::fprintf(stderr, "%s %s: %s decodes wrongly\n", set.label.c_str(), set.encoder.c_str(),
                                 kPeerNames[p]);
                    ok = false;
                }
            }
        }
        if (!ok) return 1;
        const double bytes = static_cast<double>(set.plain_bytes());
        const int reps = std::max(1, static_cast<int>(16e6 / std::max(bytes, 1.0)));
        std::vector<double> times[kPeers];
        d.product.set_copy_flushes(copy_flushes);
        for (int r = 0; r < runs; ++r)
            for (int k = 0; k < kPeers; ++k) {
                Peer p = Peer((k + r) % kPeers);
                if (d.available(p, set)) times[p].push_back(time_pass(d, p, set, reps, out) / reps);
            }
        Row row{set.label, set.encoder, bytes / 1e6, {}};
        for (int p = 0; p < kPeers; ++p)
            if (!times[p].empty()) row.mbps[p] = bytes / 1e6 / median(times[p]);
        print_row(row);
        if (set.method9) continue;
        if (set.encoder == "zlib -9 (same)") continue;
        total_bytes += bytes;
        for (int p = 0; p < kPeers; ++p) {
            if (times[p].empty()) total_complete[p] = false;
            else total_time[p] += median(times[p]);
        }
    }
    Row all{"all", "method 8", total_bytes / 1e6, {}};
    for (int p = 0; p < kPeers; ++p)
        if (total_complete[p] && total_time[p] > 0) all.mbps[p] = total_bytes / 1e6 / total_time[p];
    print_row(all);

    // CRC-32 over the corpus's plain bytes, in the run's 64 KiB flushes.
    std::string data;
    for (const Set& set : sets)
        if (set.encoder == "zlib -6")
            for (const Stream& s : set.streams) data += s.plain;
    if (data.empty()) data.assign(1 << 20, 'x');
    const auto* p = reinterpret_cast<const uint8_t*>(data.data());
    const int reps = std::max(1, static_cast<int>(256e6 / static_cast<double>(data.size())));
    uint32_t sink = 0;
    // One pass of the CRC-32 over the data in 64 KiB pieces by peer p (kProduct, kZlibRunIo
    // for zlib's crc32(), kLibdeflate), in seconds.
    auto pass = [&](Peer peer) {
        auto t0 = Clock::now();
        for (int k = 0; k < reps; ++k)
            for (size_t at = 0; at < data.size(); at += 65536) {
                uint32_t n = static_cast<uint32_t>(std::min<size_t>(65536, data.size() - at));
                if (peer == kProduct)
                    sink ^= crc32_update(0xFFFFFFFFu, p + at, n);
                else if (peer == kZlibRunIo)
                    sink ^= static_cast<uint32_t>(crc32(0, p + at, n));
#if QVSFX_BENCH_LIBDEFLATE
                else
                    sink ^= libdeflate_crc32(0, p + at, n);
#endif
            }
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    const Peer crc_peers[] = {kProduct, kZlibRunIo, kLibdeflate};
    const int crc_count = QVSFX_BENCH_LIBDEFLATE ? 3 : 2;
    std::vector<double> crc_times[kPeers];
    for (int r = 0; r < runs; ++r)
        for (int k = 0; k < crc_count; ++k) {
            Peer peer = crc_peers[(k + r) % crc_count];
            crc_times[peer].push_back(pass(peer));
        }
    double mb = static_cast<double>(data.size()) * reps / 1e6;
    Row crc{"crc32", "64 KiB pieces", mb, {}};
    for (Peer peer : crc_peers)
        if (!crc_times[peer].empty()) crc.mbps[peer] = mb / median(crc_times[peer]);
    print_row(crc);
    // The same with the tables only, as on a processor without carry-less multiplication.
    crc32_use_tables_only(true);
    std::vector<double> table_times;
    for (int r = 0; r < runs; ++r) table_times.push_back(pass(kProduct));
    crc32_use_tables_only(false);
    Row tables{"crc32", "tables only", mb, {}};
    tables.mbps[kProduct] = mb / median(table_times);
    tables.mbps[kZlibRunIo] = crc.mbps[kZlibRunIo];
    tables.mbps[kLibdeflate] = crc.mbps[kLibdeflate];
    print_row(tables);
    return sink == 0x12345678u ? 3 : 0;  // keeps the sums alive
}
