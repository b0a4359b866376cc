/*
 * Sends progress events to the installed sink, each named function choosing the event number and
 * what goes with it. All of them pass through deliver, which calls the sink directly and returns
 * its result, or 0 without a sink.
 */
#include "engine/progress_events.h"

#include "engine/front_end_seams.h"

namespace {

// Called when the dialog answers -1; nothing acts on it in this program.
void on_event_refused() {}

intptr_t deliver(uint32_t event, uintptr_t wparam, intptr_t lparam) {
    EventSink* sink = event_sink();
    if (!sink) return 0;
    intptr_t result = sink->send(event, wparam, lparam);
    if (result == -1) on_event_refused();
    return result;
}

}  // namespace

intptr_t send_event(uint32_t event) { return deliver(event, 0, 0); }

// The sink gets the pointer itself, not a copy, so text must last until the call returns.
intptr_t send_event_text(uint32_t event, const char* text) {
    return deliver(event, 0, reinterpret_cast<intptr_t>(text));
}

intptr_t send_event_code_text(uint32_t event, uint32_t code, const char* text) {
    return deliver(event, code, reinterpret_cast<intptr_t>(text));
}

void event_file_name(const char* name) { send_event_text(EventFileName, name); }
void event_tested() { send_event(EventTested); }
void event_extracted() { send_event(EventExtracted); }
void event_method(const char* verb) { send_event_text(EventMethod, verb); }
void event_skipping(const char* path) { send_event_text(EventSkipping, path); }
void event_authentic() { send_event(EventAuthentic); }
void event_testing() { send_event(EventTesting); }
