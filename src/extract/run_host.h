#pragma once
// The extraction run's way to the user, which the engine provides: the warnings, the
// progress events, the console front end's output hooks and the authenticity result.
// The run never shows anything itself and reads no process-wide variable.
#include <cstddef>
#include <cstdint>

#include "common/messages.h"
#include "extract/progress_events.h"

class RunHost : public WarningSink {
public:
    // text may be null for events without one.
    virtual void event(ProgressEvent event, const char* text) = 0;
    virtual void console_print(const char* line) = 0;
    // CONSOLE command: member data as it is decoded.
    virtual void console_data(const uint8_t* data, size_t length) = 0;
    // Bytes done of the member's total, after each write.
    virtual void progress_echo(uint64_t done, uint64_t total) = 0;
    // A verified authenticity record: its six-character code, owner and detail texts.
    virtual void show_authentic(const char* code, const char* owner, const char* details) = 0;

protected:
    ~RunHost() = default;
};
