#pragma once
// What the console shows: one line per member from the progress events, warnings and
// fatal messages on standard error, a progress bar for long members on a terminal.
#include <cstddef>
#include <cstdio>

#include "apps/cli/member_lines.h"

// Writes UTF-8 text to a console stream (a Windows console gets it as UTF-16), its
// control characters escaped (escape_controls).
void print_console_text(FILE* stream, const char* text);
void print_console_text(FILE* stream, const char* text, size_t length);

class ConsoleEvents : public MemberLines {
public:
    // quiet: warnings and errors only, no member lines. Member lines are flushed one by
    // one on a terminal; to a file or a pipe they go in the stream's blocks (stdout is
    // flushed before anything goes to standard error, so the order stays).
    ConsoleEvents(bool progress_bar, bool quiet, bool flush_lines)
        : progress_bar_(progress_bar && !quiet), quiet_(quiet), flush_lines_(flush_lines) {}
    void progress(uint64_t done, uint64_t total);

private:
    void write(const char* text, bool error) override;
    void end_line(const char* tail) override;
    void clear_bar();
    bool progress_bar_;
    bool quiet_;
    bool flush_lines_;
    bool bar_shown_ = false;
};

// Standard error display for the engine's messages.
void show_on_stderr(const char* text);
