#include "engine/front_end_seams.h"

namespace {

MessageDisplay g_display = nullptr;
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

EventSink* set_event_sink(EventSink* sink) {
    EventSink* previous = g_sink;
    g_sink = sink;
    return previous;
}

EventSink* event_sink() { return g_sink; }
