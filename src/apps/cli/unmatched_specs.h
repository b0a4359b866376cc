#pragma once
// After an extraction or a test: the file specs that the user gave (on the command line
// or in list files) and that no member of the archive matches by name.
#include <cstdint>

class ArchiveSession;
class OptionSettings;

// Before the run: whether the user gave specs (plain strings and list files are in the
// session's list already, -INCLUDE values go there when the run starts); without any
// the run takes every member ("*.*").
bool user_gave_specs(const ArchiveSession& session, const OptionSettings& settings);
// After it: names each include spec that matches no member on standard error ("no
// member matches: SPEC") and returns how many there were. A run that was asked for
// members the archive does not hold did not do what it was asked, so the caller reports
// it in the exit status.
uint32_t report_unmatched_specs(const ArchiveSession& session);
