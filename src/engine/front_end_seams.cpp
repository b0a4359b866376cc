/*
 * Stores the display functions and the event sink in the program state and calls them for the rest
 * of the engine. Each setter returns the value it replaced, so a caller can put it back later.
 * What is not installed is passed over, except that an authenticity record then falls back to the
 * message display.
 */
#include "engine/front_end_seams.h"

#include <cstdio>

#include "engine/program_state.h"

namespace {

// Called when the dialog answers -1; nothing acts on it in this program.
void on_event_refused() {}

}  // namespace

MessageDisplay set_message_display(MessageDisplay display) {
    MessageDisplay previous = program().display;
    program().display = display;
    return previous;
}

void show_engine_message(const char* text) {
    if (MessageDisplay display = program().display) display(text);
}

AuthenticDisplay set_authentic_display(AuthenticDisplay display) {
    AuthenticDisplay previous = program().authentic;
    program().authentic = display;
    return previous;
}

void show_authentic(const char* code, const char* owner, const char* details) {
    if (AuthenticDisplay display = program().authentic) {
        display(code, owner, details);
        return;
    }
    // A record that does not fit the 600 bytes is cut, still terminated.
    char text[600];
    std::snprintf(text, sizeof text, "Authentic files Verified!   # %s\n%s", code, owner);
    show_engine_message(text);
}

EventSink* set_event_sink(EventSink* sink) {
    EventSink* previous = program().sink;
    program().sink = sink;
    return previous;
}

EventSink* event_sink() { return program().sink; }

intptr_t send_event(uint32_t event, uintptr_t wparam, intptr_t lparam) {
    EventSink* sink = program().sink;
    if (!sink) return 0;
    intptr_t result = sink->send(event, wparam, lparam);
    // A result of -1 still goes back to the sender like any other.
    if (result == -1) on_event_refused();
    return result;
}
