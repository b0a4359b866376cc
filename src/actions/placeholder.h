#pragma once
// Text substitution for the configured group commands and extension command lines.
#include <memory>

// A new text in which every occurrence of placeholder in text is replaced by
// replacement. Occurrences are counted overlapping (searching again one character after
// each match) but replaced left to right, continuing after each replaced one. No
// memory ends the process (error 50).
std::unique_ptr<char[]> replace_placeholder(const char* text, const char* replacement, const char* placeholder);
// The same for two placeholders at once, each with its own replacement, in one pass:
// what one replacement brings in (a destination whose name holds "%1") is never taken
// for the other placeholder.
std::unique_ptr<char[]> replace_placeholders(const char* text, const char* first, const char* first_placeholder,
                                             const char* second, const char* second_placeholder);
