#pragma once
// The seams through which the engine reaches the user: a message display for the
// reporting routines and an event sink for progress events. A front end installs
// them; with none installed, messages and events go nowhere.
#include <cstdint>

// Shows one composed message (a message box on Windows, standard error in a console).
using MessageDisplay = void (*)(const char* text);
MessageDisplay set_message_display(MessageDisplay display);
void show_engine_message(const char* text);

// Shows a verified authenticity record: its six-character code, the owner text, and
// the detail text (empty when none). Without a display the engine shows the code line
// and owner through the message display.
using AuthenticDisplay = void (*)(const char* code, const char* owner, const char* details);
AuthenticDisplay set_authentic_display(AuthenticDisplay display);
void show_authentic(const char* code, const char* owner, const char* details);

// Receives progress events synchronously; its result is returned to the sender. While
// a sink is installed the main dialog counts as present: warnings become events.
class EventSink {
public:
    virtual intptr_t send(uint32_t event, uintptr_t wparam, intptr_t lparam) = 0;

protected:
    ~EventSink() = default;
};
EventSink* set_event_sink(EventSink* sink);
EventSink* event_sink();
// Sends one event through the sink; its result, 0 when no sink is installed.
intptr_t send_event(uint32_t event, uintptr_t wparam, intptr_t lparam);
