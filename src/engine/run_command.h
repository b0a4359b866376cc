#pragma once
// Command dispatch, the engine's boundary for the option list and the runs: each step
// below returns its fault, and a fault ends the process here.

// Parses the option list into the program's settings and the session's archive name
// and file spec lists (see parse_options for what the list must be).
void parse_option_list(char* const* list);

// Carries out the command of the parsed option list on the open archive. destination is
// the base directory of every output path; empty for the current directory.
int run_command(const char* destination = "");

constexpr const char* kVersionLine = "Version 2.5.1   12-1-95";
constexpr int kVersionExitStatus = 20;
