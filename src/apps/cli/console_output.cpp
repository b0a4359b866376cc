#include <cstdio>
#include <cstring>
#include <string>

#include "apps/cli/console_output.h"
#include "apps/cli/visible_text.h"
#include "extract/progress_events.h"
#include "platform/console.h"

namespace {

// Members below this size finish too quickly for a bar to be worth drawing.
constexpr uint32_t kBarThreshold = 4u << 20;

}  // namespace

void print_console_text(FILE* stream, const char* text) {
    print_console_text(stream, text, std::strlen(text));
}

void print_console_text(FILE* stream, const char* text, size_t length) {
    // Whole: a stored name may be far longer than a path (the listing shows it as stored),
    // and every byte of it may take four when escaped.
    std::string visible = escaped_controls(text, length);
    con::console_write(stream, visible.data(), visible.size());
}

void show_on_stderr(const char* text) {
    std::fflush(stdout);
    print_console_text(stderr, text);
    std::fputc('\n', stderr);
}

void ConsoleEvents::clear_bar() {
    if (!bar_shown_) return;
    std::fputs("\r\x1b[K", stderr);
    bar_shown_ = false;
}

void ConsoleEvents::end_line(const char* tail) {
    clear_bar();
    MemberLines::end_line(tail);
}

void ConsoleEvents::write(const char* text, bool error) {
    if (quiet_ && !error) return;
    clear_bar();
    if (error) std::fflush(stdout);
    FILE* stream = error ? stderr : stdout;
    if (text[0] == '\n' && !text[1]) {
        std::fputc('\n', stream);
        if (error || flush_lines_) std::fflush(stream);
    } else {
        print_console_text(stream, text);
    }
}

void ConsoleEvents::progress(uint64_t done, uint64_t total) {
    if (!progress_bar_ || total < kBarThreshold) return;
    int width = con::console_width() - 10;
    if (width < 10) width = 10;
    if (width > 60) width = 60;
    int filled = static_cast<int>(static_cast<uint64_t>(done) * width / total);
    std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "############################################################",
                 width - filled, "", static_cast<int>(static_cast<uint64_t>(done) * 100 / total));
    std::fflush(stderr);
    bar_shown_ = true;
}
