#pragma once
// Carries out the command of the parsed option list on the open archive.
int run_command();

// The extraction run; until it arrives, a stand-in that selects nothing.
int run_extraction(class ArchiveSession& session);

constexpr const char* kVersionLine = "Version 2.5.1   12-1-95";
constexpr int kVersionExitStatus = 20;
