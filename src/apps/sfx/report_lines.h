#pragma once
// Where the unattended self-extractor writes its lines: the log file (/log=FILE, UTF-8,
// appended) and the console it was started from, when there is one (its standard
// handles, or the parent's console). Texts are ANSI.
#include "apps/cli/member_lines.h"

// Opens the log (log_path empty: none) and finds the console. False when the log
// cannot be opened.
bool open_report_lines(const char* log_path);
// One whole line to the log and the console; error lines go to standard error.
void report_line(const char* text, bool error = true);
void close_report_lines();

// The member lines of a run, written through report_line; each event then goes on to
// next (null: nowhere), the progress window of /passive.
class ReportedLines final : public MemberLines {
public:
    explicit ReportedLines(EventSink* next) : next_(next) {}
    intptr_t send(uint32_t event, uintptr_t wparam, intptr_t lparam) override;

private:
    void write(const char* text, bool error) override;
    EventSink* next_;
    char line_[1100] = {};
    size_t length_ = 0;
};
