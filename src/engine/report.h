#pragma once
// Numbered reporting. A fatal error shows its text and ends the process with its
// number as the exit status; nothing unwinds, the at-exit teardown releases what is
// open. A warning shows its text and returns.
#include "engine/messages.h"

[[noreturn]] void report_fatal(ErrorCode code, const char* argument);
// As report_fatal, and shows the usage text before the process ends.
[[noreturn]] void report_fatal_usage(ErrorCode code, const char* argument);
// Exit status code + 60. A null or empty argument leaves the text alone.
[[noreturn]] void report_archive_fault(ArchiveFault code, const char* argument);
// argument must not be null.
void report_warning(WarningCode code, const char* argument);
[[noreturn]] void report_out_of_memory();
// Ends the process after the registered at-exit teardown.
[[noreturn]] void end_run(int status);
// What end_run does instead of ending the process; it must not return. Only the fuzz
// harness installs one, to go on with its next input.
using EndRunHook = void (*)(int status);
void set_end_run_hook(EndRunHook hook);

// 0 when the program starts; a warning sets it to 1.
int run_status();
void reset_run_status();

// Message buffer sizes: fatal texts are composed in 512 characters, warnings and
// damaged-archive texts in 520; a longer text is cut at the buffer's end.
constexpr int kFatalTextSize = 512;
constexpr int kWarningTextSize = 520;
