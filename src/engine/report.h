#pragma once
// Numbered reporting, the engine's boundary. A fatal error shows its text and ends the
// process with its number as the exit status; nothing unwinds, the at-exit teardown
// releases what is open. A warning shows its text and returns. The parts below the
// engine return their faults; start-up and command dispatch hand them to end_on_fault.
#include "common/fault.h"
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
// Reports a fault through the routine of its kind and ends the process.
[[noreturn]] void report_fault(const Fault& fault);
// Returns on success; reports the fault and ends the process otherwise.
void end_on_fault(const Fault& fault);

// 0 when the program starts; a warning raises it to 1, a member that failed its check
// (CRC-32, size, decoding) to 2. The exit status of every front end after a run.
int run_status();
void reset_run_status();
constexpr int kStatusWarnings = 1;
constexpr int kStatusCheckFailed = 2;
// What one warning raises the run status to.
int warning_status(WarningCode code);

// Message buffer sizes: fatal texts are composed in 512 characters, warnings and
// damaged-archive texts in 520; a longer text is cut at the buffer's end.
constexpr int kFatalTextSize = 512;
constexpr int kWarningTextSize = 520;
