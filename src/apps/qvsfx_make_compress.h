#pragma once
// Compressing qvsfx-make's members: zlib's streaming deflate (levels 1 to 9), libdeflate's
// whole-buffer compressor (levels 10 to 12, where the build has it), and the workers that
// compress members ahead of the packer on every core. The packer writes the members in
// the walk's order whatever finishes first, so the output does not depend on the number
// of threads.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "apps/qvsfx_make.h"

namespace make {

// The highest level: 12 where libdeflate is linked, else zlib's 9.
#if QVSFX_HAVE_LIBDEFLATE
constexpr int kMaxLevel = 12;
#else
constexpr int kMaxLevel = 9;
#endif
// The piece size of every read and of zlib's output.
constexpr uint32_t kPackChunk = 65536;
// Files up to this size are compressed in memory (by the workers, and by libdeflate);
// larger ones are deflated by zlib straight into the output, at level 9 at most.
constexpr uint64_t kInMemoryLimit = 64u << 20;
// What the workers may hold at once, besides one member of any size.
constexpr uint64_t kWorkerBudget = 128u << 20;
// The most workers qvsfx-make starts.
constexpr unsigned kMaxThreads = 16;

// One processor per worker, at most kMaxThreads.
unsigned default_threads();

// What zlib_deflate reports.
struct DeflateResult {
    bool helped = true;  // false: the deflated data is not smaller than the file
    uint32_t crc = 0;
    uint64_t packed = 0;  // bytes handed to put
    uint64_t total = 0;   // bytes read
};

// Raw deflate (no zlib wrapper) of what `read` yields, kPackChunk bytes at a time until it
// yields 0, each piece of output handed to `put`; stops early once the output is as long
// as expected_size (or 1), since storing then wins. False when read or put failed or zlib
// could not start (*started false then; nothing has been reported).
bool zlib_deflate(int level, uint64_t expected_size, const std::function<bool(uint8_t*, uint32_t*)>& read,
                  const std::function<bool(uint8_t*, size_t)>& put, const std::function<void(uint32_t)>& advance,
                  DeflateResult* result, bool* started);

// A member compressed in memory, ready for the packer to write.
struct Compressed {
    bool prepared = false;  // false: the packer compresses the member itself
    bool deflated = false;  // false: not smaller; the packer stores the file
    uint32_t crc = 0;
    uint64_t total = 0;
    std::vector<uint8_t> data;
};

// Whether a member is compressed in memory at this level.
bool compressed_in_memory(const FolderEntry& e, int level);
// Compresses the file in memory: zlib for levels 1 to 9 exactly as the packer's streaming
// does, libdeflate for 10 to 12. Not prepared when the file cannot be read, grows past
// kInMemoryLimit or memory runs short: the packer then takes its own path, which says why.
void compress_in_memory(const FolderEntry& e, int level, Compressed* out);

// Workers that compress the walk's in-memory members in order, ahead of the packer,
// within kWorkerBudget.
class ParallelCompressor {
public:
    ParallelCompressor(const std::vector<FolderEntry>& entries, int level, unsigned threads);
    ~ParallelCompressor();
    ParallelCompressor(const ParallelCompressor&) = delete;
    ParallelCompressor& operator=(const ParallelCompressor&) = delete;

    // Entry i's compressed form, waiting for it; null for a member the workers leave to
    // the packer. Asked in order, each once.
    Compressed* take(size_t i);
    // Frees entry i's memory once written.
    void release(size_t i);

private:
    enum class State { Waiting, Running, Done, NotMine };
    struct Slot {
        State state = State::Waiting;
        Compressed result;
    };
    void work();

    const std::vector<FolderEntry>& entries_;
    const int level_;
    std::vector<Slot> slots_;
    size_t next_start_ = 0;
    uint64_t held_ = 0;  // sizes of the members started and not released
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::thread> workers_;
};

}  // namespace make
