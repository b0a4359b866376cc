#pragma once
// What the console shows: one line per member from the progress events, warnings and
// fatal messages on standard error, a progress bar for long members on a terminal.
#include <cstddef>
#include <cstdio>

#include "engine/front_end_seams.h"

// Writes ANSI text to a console stream in the console's own encoding, its control
// characters escaped (escape_controls).
void print_console_text(FILE* stream, const char* text);
void print_console_text(FILE* stream, const char* text, size_t length);

class ConsoleEvents : public EventSink {
public:
    explicit ConsoleEvents(bool progress_bar) : progress_bar_(progress_bar) {}
    intptr_t send(uint32_t event, uintptr_t wparam, intptr_t lparam) override;
    void progress(uint64_t done, uint64_t total);
    // Ends a member's line that is still open: a directory member's line gets no
    // result, so when it comes last nothing else would end it.
    void finish() { end_line(""); }

private:
    void end_line(const char* tail);
    bool progress_bar_;
    bool line_open_ = false;
    bool bar_shown_ = false;
    const char* verb_ = "";
};

// Standard error display for the engine's messages.
void show_on_stderr(const char* text);
