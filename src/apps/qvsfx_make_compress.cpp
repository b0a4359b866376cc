// Compressing qvsfx-make's members: zlib streaming, libdeflate in memory, and the workers.
#include "apps/qvsfx_make_compress.h"

#include <algorithm>
#include <new>

#include <zlib.h>
#if QVSFX_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace make {

// The library may report 0 processors when it cannot tell, which gives one worker; 64 processors
// give 16.
unsigned default_threads() {
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : std::min(n, kMaxThreads);
}

// Each turn of the outer loop reads one piece and the inner loop drains what zlib makes of it. The
// two checks of helped differ: the one in the loop goes by expected_size, the last one by the
// bytes really read.
bool zlib_deflate(int level, uint64_t expected_size, const std::function<bool(uint8_t*, uint32_t*)>& read,
                  const std::function<bool(uint8_t*, size_t)>& put, const std::function<void(uint32_t)>& advance,
                  DeflateResult* r, bool* started) {
    *r = DeflateResult{};
    z_stream z{};
    // Raw deflate (no zlib wrapper), the largest window and memory level.
    *started = deflateInit2(&z, std::min(level, 9), Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) == Z_OK;
    if (!*started) return false;
    std::unique_ptr<uint8_t[]> in(new (std::nothrow) uint8_t[kPackChunk]);
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[kPackChunk]);
    bool ok = in && out;
    uLong crc = crc32(0L, Z_NULL, 0);
    int flush = Z_NO_FLUSH;
    while (ok && r->helped && flush != Z_FINISH) {
        uint32_t got = 0;
        if (!read(in.get(), &got)) {
            ok = false;
            break;
        }
        r->total += got;
        crc = crc32(crc, in.get(), got);
        advance(got);
        // The empty read ends the stream: zlib is called with no input and Z_FINISH, and writes
        // out what it still holds with the final block.
        flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = in.get();
        z.avail_in = got;
        // A full output buffer may mean that zlib has more to give, so it is called again with the
        // buffer emptied. Only a partly filled one shows that this input is used up and in may be
        // overwritten.
        do {
            z.next_out = out.get();
            z.avail_out = kPackChunk;
            deflate(&z, flush);
            size_t produced = kPackChunk - z.avail_out;
            r->packed += produced;
            if (!put(out.get(), produced)) {
                ok = false;
                break;
            }
        } while (z.avail_out == 0);
        // Once the deflated data is as long as the file, storing wins whatever follows.
        if (ok && r->packed >= std::max<uint64_t>(expected_size, 1) && flush != Z_FINISH) r->helped = false;
    }
    // Failed reads, failed puts and the early stop also come through here, so zlib's state is
    // freed on each path after a successful start.
    deflateEnd(&z);
    // Equal length counts as no gain. An empty file has total 0 and a few bytes of deflated data,
    // so it is not helped either.
    if (ok && r->packed >= r->total) r->helped = false;
    // After an early stop the checksum and total cover only the part read so far, not the whole
    // file.
    r->crc = static_cast<uint32_t>(crc);
    return ok;
}

bool compressed_in_memory(const FolderEntry& e, int level) {
    return !e.directory && level > 0 && e.size <= kInMemoryLimit;
}

namespace {

// The file, read in kPackChunk pieces; refuses to go past kInMemoryLimit.
class ChunkReader {
public:
    explicit ChunkReader(const FolderEntry& e)
        : handle_(fs::fs_open(e.path.c_str(), fs::kGenericRead, fs::kShareRead, fs::kOpenExisting, fs::kAttrNormal)) {}
    ~ChunkReader() {
        if (handle_ != fs::kInvalidHandle) fs::fs_close(handle_);
    }
    bool is_open() const { return handle_ != fs::kInvalidHandle; }
    // Counts the bytes really read, since the file may have grown after the walk recorded its
    // size. A total of exactly kInMemoryLimit passes; the read that crosses it fails.
    bool read(uint8_t* buffer, uint32_t capacity, uint32_t* got) {
        if (fs::fs_read(handle_, buffer, capacity, got) != 0) return false;
        total_ += *got;
        return total_ <= kInMemoryLimit;
    }

private:
    fs::Handle handle_;
    uint64_t total_ = 0;
};

void zlib_in_memory(const FolderEntry& e, int level, ChunkReader& file, Compressed* out) {
    DeflateResult r;
    bool started = false;
    bool ok = zlib_deflate(
        level, e.size, [&](uint8_t* b, uint32_t* got) { return file.read(b, kPackChunk, got); },
        [&](uint8_t* b, size_t n) {
            out->data.insert(out->data.end(), b, b + n);
            return true;
        },
        [](uint32_t) {}, &r, &started);
    // prepared stays false here, so whatever data already holds does not count.
    if (!ok) return;
    out->prepared = true;
    out->deflated = r.helped;
    out->crc = r.crc;
    out->total = r.total;
    // Swapping with an empty vector gives the memory back at once; clear() would keep the
    // capacity.
    if (!r.helped) std::vector<uint8_t>().swap(out->data);
}

#if QVSFX_HAVE_LIBDEFLATE
struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// One compressor per thread and level: level 12's holds megabytes of match-finder state.
libdeflate_compressor* thread_compressor(int level) {
    thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor;
    thread_local int compressor_level = 0;
    // A failed allocation leaves the pointer null, so the next call tries again even at the same
    // level.
    if (!compressor || compressor_level != level) {
        compressor.reset(libdeflate_alloc_compressor(level));
        compressor_level = level;
    }
    return compressor.get();
}

void libdeflate_in_memory(const FolderEntry& e, int level, ChunkReader& file, Compressed* out) {
    std::vector<uint8_t> input;
    // The last read, which yields nothing, still needs a whole piece of room. A 100-byte file
    // grows to 65636 bytes before it shrinks back to 100, so a file of the recorded size is never
    // reallocated.
    input.reserve(static_cast<size_t>(e.size) + kPackChunk);
    uint32_t got = 0;
    do {
        size_t at = input.size();
        input.resize(at + kPackChunk);
        if (!file.read(input.data() + at, kPackChunk, &got)) return;
        input.resize(at + got);
    } while (got != 0);
    libdeflate_compressor* c = thread_compressor(level);
    if (!c) return;
    out->prepared = true;
    out->total = input.size();
    // The reader's 64 MiB limit keeps the size within zlib's 32-bit length.
    out->crc = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), input.data(), static_cast<uInt>(input.size())));
    // Kept only when smaller than the file, as with zlib.
    if (input.size() > 1) {
        // The buffer is one byte shorter than the input, and libdeflate returns 0 when its output
        // does not fit. A 1000-byte file gets 999 bytes, so a result other than 0 is smaller than
        // the file.
        out->data.resize(input.size() - 1);
        size_t n = libdeflate_deflate_compress(c, input.data(), input.size(), out->data.data(), out->data.size());
        out->data.resize(n);
        out->deflated = n != 0;
    }
    if (!out->deflated) std::vector<uint8_t>().swap(out->data);
}
#endif

}  // namespace

void compress_in_memory(const FolderEntry& e, int level, Compressed* out) {
    *out = Compressed{};
    ChunkReader file(e);
    if (!file.is_open()) return;
#if QVSFX_HAVE_LIBDEFLATE
    if (level > 9) {
        libdeflate_in_memory(e, level, file, out);
        return;
    }
#endif
    zlib_in_memory(e, level, file, out);
}

// Keeps a reference to entries, which must outlive this object unchanged. The slots are marked
// before a thread starts, so this needs no lock, and the vector never grows afterwards, so
// pointers into it stay good.
ParallelCompressor::ParallelCompressor(const std::vector<FolderEntry>& entries, int level, unsigned threads)
    : entries_(entries), level_(level), slots_(entries.size()) {
    for (size_t i = 0; i < entries.size(); ++i)
        if (!compressed_in_memory(entries[i], level)) slots_[i].state = State::NotMine;
    for (unsigned t = 0; t < threads; ++t) workers_.emplace_back([this] { work(); });
}

// The flag is set under the mutex so that a worker about to wait cannot miss it. A worker that is
// compressing finishes its member first, and the joins end before the slots are destroyed.
ParallelCompressor::~ParallelCompressor() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : workers_) t.join();
}

// Members start in the walk's order. One starts when the members held leave room in the
// budget, or when none is held: the packer waits for the oldest member not yet written,
// which is then either held already or the next to start, so it always comes.
void ParallelCompressor::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        while (next_start_ < slots_.size() && slots_[next_start_].state == State::NotMine) ++next_start_;
        if (stopping_ || next_start_ == slots_.size()) return;
        uint64_t size = entries_[next_start_].size;
        // With 100 MiB held, a 40 MiB member waits, since 140 is over 128; once a release brings
        // held_ to 80 it starts.
        if (held_ != 0 && held_ + size > kWorkerBudget) {
            changed_.wait(lock);
            continue;
        }
        size_t i = next_start_++;
        held_ += size;
        slots_[i].state = State::Running;
        lock.unlock();
        // Compressed into a local without the lock, then moved into the slot under it, so whoever
        // sees Done sees a complete result.
        Compressed result;
        compress_in_memory(entries_[i], level_, &result);
        lock.lock();
        slots_[i].result = std::move(result);
        slots_[i].state = State::Done;
        changed_.notify_all();
    }
}

// The pointer is good until release(i). It can be read without the lock because no worker touches
// a slot again after Done.
Compressed* ParallelCompressor::take(size_t i) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (slots_[i].state == State::NotMine) return nullptr;
    changed_.wait(lock, [&] { return slots_[i].state == State::Done; });
    return &slots_[i].result;
}

// Does nothing for a slot that is not Done, so members left to the packer may be passed too.
// Setting NotMine makes a second call harmless: the size leaves held_ once. The notification wakes
// workers that wait for budget.
void ParallelCompressor::release(size_t i) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (slots_[i].state != State::Done) return;
        std::vector<uint8_t>().swap(slots_[i].result.data);
        slots_[i].state = State::NotMine;
        held_ -= entries_[i].size;
    }
    changed_.notify_all();
}

}  // namespace make
