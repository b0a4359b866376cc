#pragma once
// One extraction run: what it receives (the session, the settings, the front end and
// the host through which it reports), the buffers that every member shares, the CRC-32
// register, the open output, and the state of the member being processed.
#include <atomic>
#include <cstdint>
#include <memory>

#include "archive/file_stream.h"
#include "common/fault.h"
#include "common/paths.h"
#include "extract/output_names.h"
#include "extract/traditional_cipher.h"
#include "inflate/inflate.h"

class ArchiveCursor;
class ArchiveSession;
class CentralEntry;
class FrontEnd;
class MemberPipeline;
class OptionSettings;
class RunHost;

// What a run works on, all of it passed in: nothing of the run is process-wide, so two
// runs over two sessions can go on side by side.
struct RunContext {
    ArchiveSession& session;
    OptionSettings& settings;
    FrontEnd& front_end;
    RunHost& host;
    // The directory every output path is relative to; empty for the current directory.
    const char* destination = "";
    // Threads that decode members: 0 for one per processor (member_threads decides).
    uint32_t threads = 0;
};

// What a run that hands members to workers provides to the steps of one member:
// settle() reports every earlier member (in order) before the step goes on, and returns
// the fault of an earlier member; finish_file(path) waits until every earlier member
// whose file is path, lies below it or is one of its folders is done (its lines still to
// come), for a step that looks at that path on the disk or makes it.
class RunOrder {
public:
    virtual Fault settle() = 0;
    virtual void finish_file(const char* path) = 0;

protected:
    ~RunOrder() = default;
};

// What is known about the member being processed; reset at the start of each member.
struct MemberState {
    char member_name[kPathMax] = {};
    const char* display_name = member_name;
    // The stored name was longer than member_name holds: another member's may have
    // been cut to the same text.
    bool name_cut = false;
    bool is_directory = false;
    bool decrypting = false;
    bool stop_requested = false;
    uint64_t packed_left = 0;
    uint64_t expected_size = 0;
    uint64_t written = 0;
    char message_text[kPathMax] = {};
    // The output path that display_name points at once it is built.
    char output_path[kPathMax] = {};
    // The outcome, which the run counts: extracted or tested without a warning, or
    // decoded to a CRC-32 other than the recorded one (computed_crc).
    bool good = false;
    bool crc_failed = false;
    uint32_t computed_crc = 0;
    // The output file is new, made with these attributes (see fs_new_file_has_attributes).
    bool new_file = false;
    uint32_t created_attributes = 0;
    // The output file is still to be made, by finish_member (a worker's run), with these
    // attributes; made_file: it was.
    bool create_pending = false;
    bool made_file = false;
};

// Copies a member's state to another run, display_name pointing into the copy.
void copy_member_state(MemberState& to, const MemberState& from);

// Stops and joins a run's workers (MemberPipeline), defined beside them.
struct PipelineRelease {
    void operator()(MemberPipeline* pipeline) const;
};

struct ExtractRun {
    // Out of line: several places make runs, and the record is large.
    explicit ExtractRun(const RunContext& context);

    RunContext context;
    uint32_t crc = 0xFFFFFFFFu;
    int32_t good_count = 0;
    std::unique_ptr<uint8_t[]> input;
    std::unique_ptr<uint8_t[]> window;
    std::unique_ptr<uint8_t[]> work;
    uint32_t input_size = kInflateInputSize;
    uint32_t window_size = kInflateWindowBufferSize;
    uint32_t work_size = kInflateWorkSize;
    std::unique_ptr<FileStream> output;
    // The keys of the member being decrypted.
    CipherKeys keys;
    // The base directory of every output path, ending with "/" unless empty.
    char base_directory[kPathMax] = {};
    // The fault that ends the run. Set inside the decoder's reads and writes, which
    // cannot return it: after it, nothing more is read or written, and the member's
    // steps return it at once.
    Fault fault;
    MemberState member;
    // The files this run made, so that no member lands on an earlier one's file by
    // accident.
    OutputNames output_names;
    // Where a worker reads the member's data (its own cursor on the archive, placed on
    // the data); null: the session's own cursor.
    ArchiveCursor* data_source = nullptr;
    // Set when a worker's member must end at once: nothing more is read, except into an
    // existing file it replaced in place (see read_member_data).
    const std::atomic<bool>* cancelled = nullptr;
    // A worker's run: a member that replaces an existing file first moves it aside,
    // under the name set_aside (empty: none). It is put back when the run ends before
    // the member was shown, so that the file is as one thread would have left it, and
    // deleted after the member was shown (by the worker of the slot's next member, or
    // at the run's end).
    bool sets_aside_replaced = false;
    char set_aside[kPathMax] = {};
    // The run's order while workers decode members; null on one thread.
    RunOrder* order = nullptr;
    // The walk of a run with workers: a file member's output is made by the worker
    // (create_output), which then sends the member's first events.
    bool create_in_finish = false;
    // The workers, when the run has them.
    std::unique_ptr<MemberPipeline, PipelineRelease> pipeline;
};

// The run over the selected members of run.context's session; run.good_count tells how
// many were extracted or tested without a warning. A fault's argument may point into
// run, which the caller keeps until the fault is reported.
Fault run_extraction(ExtractRun& run);
bool select_member(const RunContext& context, const CentralEntry& entry);
bool check_extract_mode(const ExtractRun& run, const CentralEntry& entry);

// Member extraction. *stop is set when the user asked to stop the run. extract_member
// is start_member, then, when *data_follows, finish_member, then count_member.
Fault extract_member(ExtractRun& run, const CentralEntry& entry, bool* stop);
// Name, version, position, password, output and the first events; the stream is left
// on the member's data when *data_follows.
Fault start_member(ExtractRun& run, const CentralEntry& entry, bool* stop, bool* data_follows);
// Decoding, the check, time and attributes, the result's events; sets the member's
// outcome, which touches nothing shared: a worker runs it.
Fault finish_member(ExtractRun& run, const CentralEntry& entry);
// Adds the member's outcome to the run's count and the authenticity check.
void count_member(ExtractRun& run, const CentralEntry& entry, const MemberState& member);
uint32_t read_member_data(ExtractRun& run, uint8_t* buffer, uint32_t n);
void copy_stored(ExtractRun& run);
const char* method_verb(uint16_t method);

// Output files. prepare_output sets *ready when the member's data has somewhere to go.
Fault prepare_output(ExtractRun& run, const CentralEntry& entry, bool* ready);
// Makes the output file of a file member (its directories when missing); false, with the
// warning, when it cannot be made.
bool create_output(ExtractRun& run, const CentralEntry& entry, uint32_t attributes);
uint32_t write_output(ExtractRun& run, const uint8_t* data, uint32_t n);
void set_output_time(FileStream& out, uint32_t dos_stamp);
void set_output_attributes(const char* path, uint32_t attributes);
int set_volume_label(const char* root_or_none, char* label);
Fault open_print_device(ExtractRun& run);
// Puts the file a worker's member moved aside back in place of the member's file (the
// run ended before the member was shown).
void put_back_set_aside(ExtractRun& run);
// Closes the member's output file and, when the run extracts to files, removes it: a
// member that failed its check, or one cut short by the end of the process.
void discard_partial_output(ExtractRun& run);
// A member's attributes as restored: the Mask setting drops read-only, hidden and system
// (bits 0 to 2); bits 3 to 15 are kept, the high half dropped.
inline uint32_t masked_attributes(uint32_t external, uint32_t mask) { return external & (~mask | 0x0000FFF8u); }
