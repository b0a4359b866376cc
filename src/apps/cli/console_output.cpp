#include <cstdio>
#include <cstring>

#include "apps/cli/console_output.h"
#include "apps/cli/visible_text.h"
#include "extract/progress_events.h"
#include "platform/codepage.h"
#include "platform/console.h"

namespace {

// Members below this size finish too quickly for a bar to be worth drawing.
constexpr uint32_t kBarThreshold = 4u << 20;

}  // namespace

void print_console_text(FILE* stream, const char* text) {
    print_console_text(stream, text, std::strlen(text));
}

void print_console_text(FILE* stream, const char* text, size_t length) {
    // A name of 260 characters, each escaped in four, and the text around it.
    char visible[1400];
    size_t n = escape_controls(visible, sizeof visible, text, length);
    char shown[4 * sizeof visible];
    cp::ansi_to_console(shown, sizeof shown, visible, n);
    std::fputs(shown, stream);
}

void show_on_stderr(const char* text) {
    std::fflush(stdout);
    print_console_text(stderr, text);
    std::fputc('\n', stderr);
}

void ConsoleEvents::end_line(const char* tail) {
    if (bar_shown_) {
        std::fputs("\r\x1b[K", stderr);
        bar_shown_ = false;
    }
    if (!line_open_) return;
    std::fputs(tail, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    line_open_ = false;
}

intptr_t ConsoleEvents::send(uint32_t event, uintptr_t, intptr_t lparam) {
    const char* text = reinterpret_cast<const char*>(lparam);
    switch (event) {
    case EventMethod: verb_ = text; break;
    case EventTesting: verb_ = "    Testing"; break;
    case EventFileName:
        end_line("");
        std::printf("%s: ", verb_);
        print_console_text(stdout, text);
        line_open_ = true;
        break;
    case EventTested:
    case EventExtracted: end_line("  OK"); break;
    case EventAuthentic: std::puts("    -AV"); break;
    case EventSkipping:
        end_line("");
        std::printf("   Skipping: ");
        print_console_text(stdout, text);
        std::fputc('\n', stdout);
        break;
    case EventWarning:
        end_line("");
        show_on_stderr(text);
        break;
    default: break;
    }
    return 0;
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
