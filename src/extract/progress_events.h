#pragma once
// Progress events: private window messages from the engine to the main dialog, sent
// synchronously through the installed event sink.
#include <cstdint>

enum ProgressEvent : uint32_t {
    EventFirst = 1792,
    EventFileName = 1793,
    EventTested = 1794,
    EventWarning = 1795,
    EventExtracted = 1797,
    EventMethod = 1798,
    EventSkipping = 1799,
    EventAuthentic = 1803,
    EventTesting = 1862,
    EventLast = 2048,
};

// The three sending routines; each returns the dialog's result, 0 when no dialog.
intptr_t send_event(uint32_t event);
intptr_t send_event_text(uint32_t event, const char* text);
intptr_t send_event_code_text(uint32_t event, uint32_t code, const char* text);

void event_file_name(const char* name);
void event_tested();
void event_extracted();
void event_method(const char* verb);
void event_skipping(const char* path);
void event_authentic();
void event_testing();
