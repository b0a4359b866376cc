#pragma once
// A file that must not outlive an interrupted run: while one is named here, Ctrl-C, a
// termination request (SIGINT, SIGTERM, SIGHUP; on Windows the console's Ctrl-C,
// Ctrl-Break, close, log-off and shut-down events) removes it before the process ends
// the way that event ends it. One file at a time.
namespace con {

// From now on an interruption removes name (UTF-8, as the file functions take it).
void remove_on_interrupt(const char* name);
// Nothing is removed any more.
void keep_on_interrupt();

// Between the two, an interruption waits: it takes effect at the release, after the file
// that was made meanwhile is named (a file made and not yet named would stay behind).
void hold_interrupts();
void release_interrupts();

// For a program that ends itself where that is safe, once it has tidied up what it was
// writing: from now on the first interruption is only noted (interrupt_noted), and a
// second one ends the process at once. A read from the terminal that is waiting returns
// as at the end of input. On POSIX systems a closed pipe on an output no longer ends the
// process either: the writes to it fail, and the program goes on.
void note_interrupts();
bool interrupt_noted();
// Ends the process the way the noted interruption ends it (the signal's own action; the
// status of a console's Ctrl-C on Windows).
[[noreturn]] void end_interrupted();

}  // namespace con
