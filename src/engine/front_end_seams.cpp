#include "engine/front_end_seams.h"

#include <cstdio>

namespace {

MessageDisplay g_display = nullptr;
AuthenticDisplay g_authentic = nullptr;
EventSink* g_sink = nullptr;

}  // namespace

MessageDisplay set_message_display(MessageDisplay display) {
    MessageDisplay previous = g_display;
    g_display = display;
    return previous;
}

void show_engine_message(const char* text) {
    if (g_display) g_display(text);
}

AuthenticDisplay set_authentic_display(AuthenticDisplay display) {
    AuthenticDisplay previous = g_authentic;
    g_authentic = display;
    return previous;
}

void show_authentic(const char* code, const char* owner, const char* details) {
    if (g_authentic) {
        g_authentic(code, owner, details);
        return;
    }
    char text[600];
    std::snprintf(text, sizeof text, "Authentic files Verified!   # %s\n%s", code, owner);
    show_engine_message(text);
}

EventSink* set_event_sink(EventSink* sink) {
    EventSink* previous = g_sink;
    g_sink = sink;
    return previous;
}

EventSink* event_sink() { return g_sink; }
