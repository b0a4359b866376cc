#pragma once
// A file that must not outlive an interrupted run: while one is named here, Ctrl-C, a
// termination request (SIGINT, SIGTERM, SIGHUP; on Windows the console's Ctrl-C,
// Ctrl-Break, close, log-off and shut-down events) removes it before the process ends
// the way that event ends it. One file at a time.
namespace con {

// From now on an interruption removes name (ANSI, as the file functions take it).
void remove_on_interrupt(const char* name);
// Nothing is removed any more.
void keep_on_interrupt();

// Between the two, an interruption waits: it takes effect at the release, after the file
// that was made meanwhile is named (a file made and not yet named would stay behind).
void hold_interrupts();
void release_interrupts();

}  // namespace con
