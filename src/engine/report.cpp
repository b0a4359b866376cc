/*
 * Turns fault and warning numbers into text, shows it, and either ends the process or records the
 * run status. Faults go through report_fault to the routine of their kind, which finishes in
 * end_run; warnings return to the caller. The status kept in the program state only rises until
 * reset_run_status sets it back to 0.
 */
#include "engine/report.h"

#include <cstdio>
#include <cstdlib>

#include "engine/console_hooks.h"
#include "engine/front_end_seams.h"
#include "engine/program_state.h"
#include "extract/archive_session.h"
#include "extract/progress_events.h"

namespace {

// The message comes first, then the archive is released, then the usage text is shown. A null
// argument prints as empty, because %s must not be given null. UserAbandoned ends without a
// message.
[[noreturn]] void fatal(ErrorCode code, const char* argument, bool usage) {
    if (code != ErrorCode::UserAbandoned) {
        char text[kFatalTextSize];
        std::snprintf(text, sizeof text, "%s %s", message_text(code), argument ? argument : "");
        show_engine_message(text);
    }
    if (ArchiveSession* session = archive_session()) session->release_archive();
    if (usage) show_usage();
    end_run(static_cast<int>(code));
}

}  // namespace

void report_fatal(ErrorCode code, const char* argument) { fatal(code, argument, false); }

void report_fatal_usage(ErrorCode code, const char* argument) { fatal(code, argument, true); }

void report_archive_fault(ArchiveFault code, const char* argument) {
    char text[kWarningTextSize];
    if (argument && *argument)
        std::snprintf(text, sizeof text, "%s: %s", message_text(code), argument);
    else
        std::snprintf(text, sizeof text, "%s", message_text(code));
    show_engine_message(text);
    end_run(static_cast<int>(code) + kArchiveFaultStatusBias);
}

void report_warning(WarningCode code, const char* argument) {
    char text[kWarningTextSize];
    std::snprintf(text, sizeof text, "%s %s", message_text(code), argument ? argument : "");
    // The sink gets a pointer to this local buffer, which is valid only during the call.
    if (event_sink())
        send_event(EventWarning, static_cast<uint32_t>(code), reinterpret_cast<intptr_t>(text));
    else
        show_engine_message(text);
    int& status = program().run_status;
    int severity = warning_status(code);
    // Keeps the higher value: after a CRC failure (2), a skipped encrypted file (1) leaves 2.
    if (status < severity) status = severity;
}

int warning_status(WarningCode code) {
    switch (code) {
    case WarningCode::CrcFailed:
    case WarningCode::UnexpectedSize:
    case WarningCode::BadTable:
    case WarningCode::BadBlockType:
    case WarningCode::UnexpectedEnd: return kStatusCheckFailed;
    default: return kStatusWarnings;
    }
}

void report_out_of_memory() { report_fatal(ErrorCode::OutOfMemory, ""); }

void end_run(int status) {
    // A null stream flushes all open output streams, here before the at-exit teardown starts.
    std::fflush(nullptr);
    std::exit(status);
}

void report_fault(const Fault& fault) {
    // The reporting routines do not return, so an archive fault never reaches the usage test
    // below.
    if (fault.kind() == Fault::Kind::Archive) report_archive_fault(fault.archive_fault(), fault.argument());
    if (fault.shows_usage()) report_fatal_usage(fault.error(), fault.argument());
    report_fatal(fault.error(), fault.argument());
}

void end_on_fault(const Fault& fault) {
    if (fault) report_fault(fault);
}

int run_status() { return program().run_status; }
void reset_run_status() { program().run_status = 0; }
