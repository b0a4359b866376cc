#pragma once
// Command dispatch, the engine's boundary for the option list and the runs: each step
// below returns its fault, and a fault ends the process here.
#include <cstdint>

// Parses the option list into the program's settings and the session's archive name
// and file spec lists (see parse_options for what the list must be).
void parse_option_list(char* const* list);

// Carries out the command of the parsed option list on the open archive. destination is
// the base directory of every output path; empty for the current directory.
int run_command(const char* destination = "");

// Threads that decode the members of the runs that follow: 0 for one per processor (the
// run may still keep to one, see member_threads), 1 for the run's own thread only.
void set_member_threads(uint32_t count);
// The N of a front end's threads switch: 1 to 999; 0 for anything else.
uint32_t member_thread_count(const char* text);

constexpr const char* kVersionLine = "Version 2.5.1   12-1-95";
constexpr int kVersionExitStatus = 20;
