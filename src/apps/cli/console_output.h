#pragma once
// What the console shows: one line per member from the progress events, warnings and
// fatal messages on standard error, a progress bar for long members on a terminal.
#include "engine/front_end_seams.h"

// Writes ANSI text to a console stream in the console's own encoding.
void print_console_text(FILE* stream, const char* text);

class ConsoleEvents : public EventSink {
public:
    explicit ConsoleEvents(bool progress_bar) : progress_bar_(progress_bar) {}
    intptr_t send(uint32_t event, uintptr_t wparam, intptr_t lparam) override;
    void progress(uint32_t done, uint32_t total);

private:
    void end_line(const char* tail);
    bool progress_bar_;
    bool line_open_ = false;
    bool bar_shown_ = false;
    const char* verb_ = "";
};

// Standard error display for the engine's messages.
void show_on_stderr(const char* text);
