#pragma once
// Members on worker threads. The run's own thread walks the selected members in order
// and does everything that touches the user or the names: the names, the overwrite
// rules and their questions. A worker then makes the output file, decodes the member
// into it, checks it, dates and closes it. What a
// member shows (events, warnings) is kept with it and shown by the run's thread
// strictly in the walk's order, so the user sees what one thread shows: the same
// lines, warnings, questions (each asked only after every earlier member was shown)
// and exit status.
#include <cstdint>

#include "common/fault.h"

class CentralEntry;
struct ExtractRun;

// Whether this program has the workers at all. A program built with
// QVSFX_MEMBER_WORKERS=0 links none of them (about 5.5 KB of the self-extractor) and
// decodes on its own thread.
#ifndef QVSFX_MEMBER_WORKERS
#define QVSFX_MEMBER_WORKERS 1
#endif
constexpr bool kMemberWorkers = QVSFX_MEMBER_WORKERS != 0;

// How many threads decode the run's members: 1 keeps the run on its own thread. The
// one place that decides.
uint32_t member_threads(const ExtractRun& run);

// Starts the run's workers (threads of them, each with its own stream on the archive and
// its own decoder buffers); false when none could start: the run goes on alone.
bool start_member_workers(ExtractRun& run, uint32_t threads);
// One selected member, in the walk's order. A fault is returned after every earlier
// member was shown; a fault of an earlier member may come back in its place.
Fault extract_member_in_turn(ExtractRun& run, const CentralEntry& entry, bool* stop);
// Shows every member still outstanding, then stops the workers.
Fault finish_member_workers(ExtractRun& run);
// Stops the workers; the members not yet shown lose their output files, and the files
// they had moved aside come back (MemberPipeline::remove_output).
void abandon_member_workers(ExtractRun& run);
