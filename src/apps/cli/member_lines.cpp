/*
 * Turns the engine's events into pieces of text for write, keeping at most one member's line open
 * between its file name and its result.
 */
#include "apps/cli/member_lines.h"

#include "extract/progress_events.h"

void MemberLines::end_line(const char* tail) {
    if (!line_open_) return;
    write(tail, false);
    write("\n", false);
    line_open_ = false;
}

intptr_t MemberLines::send(uint32_t event, uintptr_t, intptr_t lparam) {
    const char* text = reinterpret_cast<const char*>(lparam);
    switch (event) {
    case EventMethod: verb_ = text; break;
    case EventTesting: verb_ = "    Testing"; break;
    case EventFileName:
        // A member that got no result, such as a directory, still has its line open here; it must
        // end before the next name is written.
        end_line("");
        write(verb_, false);
        write(": ", false);
        write(text, false);
        line_open_ = true;
        break;
    case EventTested:
    case EventExtracted: end_line("  OK"); break;
    case EventAuthentic:
        write("    -AV", false);
        write("\n", false);
        break;
    case EventSkipping:
        end_line("");
        write("   Skipping: ", false);
        write(text, false);
        write("\n", false);
        break;
    case EventWarning:
        end_line("");
        write(text, true);
        write("\n", true);
        break;
    default: break;
    }
    return 0;
}
