#pragma once
// Carries out the command of the parsed option list on the open archive.
int run_command();


constexpr const char* kVersionLine = "Version 2.5.1   12-1-95";
constexpr int kVersionExitStatus = 20;
