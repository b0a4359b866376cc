#include "engine/report.h"

#include <cstdio>
#include <cstdlib>

#include "archive/archive_session.h"
#include "engine/console_hooks.h"
#include "engine/front_end_seams.h"
#include "engine/program_state.h"
#include "engine/progress_events.h"

namespace {

int g_run_status = 0;
EndRunHook g_end_run_hook = nullptr;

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
    if (event_sink())
        send_event_code_text(EventWarning, static_cast<uint32_t>(code), text);
    else
        show_engine_message(text);
    g_run_status = 1;
}

void report_out_of_memory() { report_fatal(ErrorCode::OutOfMemory, ""); }

void set_end_run_hook(EndRunHook hook) { g_end_run_hook = hook; }

void end_run(int status) {
    if (g_end_run_hook) g_end_run_hook(status);
    std::fflush(nullptr);
    std::exit(status);
}

int run_status() { return g_run_status; }
void reset_run_status() { g_run_status = 0; }
