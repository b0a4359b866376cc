// The progress line: redrawn in place on a terminal at most ten times a second, and
// only once packing has taken longer than half a second, so small folders show nothing.
#include <chrono>
#include <cstdio>

#include "apps/qvsfx_make.h"

namespace make {

namespace {

constexpr int64_t kFirstDrawMs = 500;
constexpr int64_t kRedrawMs = 100;
constexpr size_t kLineWidth = 79;

int64_t now_ms() {
    using namespace std::chrono;
    // Set on the first call, so times count from there, and steady_clock does not jump when the
    // system time is changed.
    static const steady_clock::time_point start = steady_clock::now();
    return duration_cast<milliseconds>(steady_clock::now() - start).count();
}

}  // namespace

// Dates the last draw 400 ms ahead, so the 100 ms test in draw first passes 500 ms after
// construction.
Progress::Progress(bool enabled, uint32_t files, uint64_t bytes)
    : enabled_(enabled), files_total_(files), bytes_total_(bytes), last_draw_ms_(now_ms() + kFirstDrawMs - kRedrawMs) {}

// Jumps bytes_done_ to the end of the previous file's share, even if advance reported less, or
// nothing as at level 0. The empty name_ marks the first call, when no earlier file is finished.
void Progress::file(const std::string& name, uint64_t size) {
    if (!name_.empty()) ++files_done_;
    bytes_done_ = bytes_committed_;
    bytes_committed_ += size;
    name_ = name;
    draw(false);
}

void Progress::advance(uint64_t bytes) {
    bytes_done_ += bytes;
    // A file that grew since the walk must not count into the share of the next one.
    if (bytes_done_ > bytes_committed_) bytes_done_ = bytes_committed_;
    draw(false);
}

void Progress::draw(bool force) {
    if (!enabled_) return;
    int64_t t = now_ms();
    if (!force && t - last_draw_ms_ < kRedrawMs) return;
    last_draw_ms_ = t;
    unsigned percent = bytes_total_ ? static_cast<unsigned>(bytes_done_ * 100 / bytes_total_) : 100;
    char head[64];
    int n = std::snprintf(head, sizeof head, "%3u%%  %u/%u  %.1f MB  ", percent, files_done_ + 1, files_total_,
                          static_cast<double>(bytes_done_) / (1024.0 * 1024.0));
    std::string line(head, n > 0 ? static_cast<size_t>(n) : 0);
    if (line.size() < kLineWidth) {
        size_t room = kLineWidth - line.size();
        // A long name keeps its end: with a head of 21 characters room is 58, so "..." and the
        // last 55 bytes are shown.
        line += name_.size() <= room ? name_ : "..." + name_.substr(name_.size() - (room - 3));
    }
    // Padding to the full width wipes what a longer previous line left behind.
    std::fprintf(stderr, "\r%-*s", static_cast<int>(kLineWidth), line.c_str());
    std::fflush(stderr);
    drawn_ = true;
}

void Progress::finish() {
    if (!drawn_) return;
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(kLineWidth), "");
    std::fflush(stderr);
    drawn_ = false;
}

}  // namespace make
