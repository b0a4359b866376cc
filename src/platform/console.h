#pragma once
// The terminal, for console front ends: whether a person can answer, and reading one
// answer line with or without echo.
#include <cstddef>
#include <cstdio>

namespace con {

// True when standard input and standard error are both a terminal.
bool console_is_interactive();
// Reads one line (without its line end) into buffer; false at end of input.
bool console_read_line(char* buffer, size_t capacity, bool echo);
// Writes UTF-8 text to stream: a Windows console gets it through the wide-character
// function, anything else (a terminal, a file, a pipe) the UTF-8 bytes.
void console_write(FILE* stream, const char* text, size_t length);
// True when stream is a terminal (a console on Windows), not a file or a pipe.
bool console_is_terminal(FILE* stream);
// Width of the terminal on standard error in columns, 80 when unknown.
int console_width();

}  // namespace con
