/*
 * Console input and output over stdio and the standard descriptors; only reading a line without
 * echo changes the terminal's state, and the same call puts it back.
 */
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/posix/posix_internal.h"

namespace con {

bool console_is_interactive() { return ::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO); }

bool console_read_line(char* buffer, size_t capacity, bool echo) {
    if (capacity == 0) return false;
    termios saved{};
    bool restore = false;
    // When input is not a terminal, tcgetattr fails and restore stays false, so piped input is
    // read with no mode change.
    if (!echo && ::tcgetattr(STDIN_FILENO, &saved) == 0) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        restore = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    char raw[1024];
    bool got = std::fgets(raw, sizeof raw, stdin) != nullptr;
    if (restore) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The Enter that ended the line was not echoed, so later output would continue on the same
        // line.
        std::fputc('\n', stderr);
    }
    if (!got) return false;
    raw[std::strcspn(raw, "\r\n")] = '\0';
    posix::to_engine_name(buffer, capacity, raw);
    return true;
}

void console_write(FILE* stream, const char* text, size_t length) { std::fwrite(text, 1, length, stream); }

bool console_is_terminal(FILE* stream) { return ::isatty(::fileno(stream)); }

int console_width() {
    winsize ws{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    return 80;
}

}  // namespace con
