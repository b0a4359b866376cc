/*
 * Carries the reader's and the run's reports to the engine's free functions and the current front
 * end; it holds no state of its own.
 */
#include "engine/engine_host.h"

#include <cstdint>

#include "engine/program_state.h"
#include "engine/report.h"
#include "extract/front_end.h"

void EngineHost::warning(WarningCode code, const char* argument) { report_warning(code, argument); }
// An answer other than kAnswerAbandon counts as going on, so false means abandon.
bool EngineHost::ask_last_disk() { return asked_front_end().ask_last_disk() != kAnswerAbandon; }
bool EngineHost::ask_disk(int number) { return asked_front_end().ask_disk(number) != kAnswerAbandon; }

void EngineHost::event(ProgressEvent event, const char* text) {
    send_event(event, 0, reinterpret_cast<intptr_t>(text));
}

// The leading :: picks the free function; without it the member would call itself without end.
void EngineHost::console_print(const char* line) { ::console_print(line); }
void EngineHost::console_data(const uint8_t* data, size_t length) { ::console_data(data, length); }
void EngineHost::progress_echo(uint64_t done, uint64_t total) { ::progress_echo(done, total); }

void EngineHost::show_authentic(const char* code, const char* owner, const char* details) {
    ::show_authentic(code, owner, details);
}
