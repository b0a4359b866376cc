#pragma once
// The option list and list files: each string is an option (after the option
// character), a list file (after the list character), or the archive name or a file
// file spec. Every failure is reported with its number and ends the process.
#include <cstdint>

#include "engine/messages.h"

// list: strings ended by a null pointer. They must stay alive and unchanged for the
// whole run: password_text points into the PASSWORD option's text, and the password
// prompt writes the typed password there, so that option's text needs 32 writable
// characters after its "=".
void parse_option_list(char* const* list);
// Reads list file name: its option lines are applied, its other lines become exclude
// file specs (exclude true) or the archive name or include file specs.
void read_list_file(const char* name, bool exclude);
// text is the option without its option character; returns 0 or the number to report.
ErrorCode apply_option(char* text);
// True when c is the option character or the alternative one ("/").
bool is_option_char(char c);
// Every command except HELP and VERSION works on an archive.
bool command_needs_archive(int32_t command);

// Shared by the option list and list files: apply_option, reporting a failure with
// the option text as argument; and a plain string, which names the archive when the
// session has none yet and is an include file spec otherwise.
void apply_option_or_fail(char* text);
void take_plain_string(const char* text);

// A list file named inside a list file is read while the outer one stays open, each
// with a reader of its own; this many may be open at once, so that a list file that
// names itself ends with ErrorCode 41 rather than exhausting the stack.
constexpr int kMaxOpenListFiles = 8;
