#pragma once
// The lines a run's progress events make on a console: "  Inflating: NAME  OK" for each
// member, "   Skipping: PATH", "    -AV" for an authentic one, and each warning's text.
// qvsfx-cli prints them; the self-extractor's unattended modes write the same lines to
// their log and console. Where the pieces go is the deriving class's choice.
#include <cstdint>

#include "engine/front_end_seams.h"

class MemberLines : public EventSink {
public:
    intptr_t send(uint32_t event, uintptr_t wparam, intptr_t lparam) override;
    // Ends a member's line that is still open: a directory member's line gets no
    // result, so when it comes last nothing else would end it.
    void finish() { end_line(""); }

protected:
    ~MemberLines() = default;
    // One piece of a line; "\n" ends it. error: a warning's line (standard error).
    virtual void write(const char* text, bool error) = 0;
    virtual void end_line(const char* tail);

private:
    bool line_open_ = false;
    const char* verb_ = "";
};
