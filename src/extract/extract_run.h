#pragma once
// One extraction run: the buffers that every member shares, the CRC-32 register, the
// open output, and the state of the member being processed.
#include <cstdint>
#include <memory>

#include "archive/file_stream.h"
#include "platform/fs.h"

class ArchiveSession;
class CentralEntry;

constexpr uint32_t kRunInputSize = 61440;
constexpr uint32_t kRunWindowSize = 65536;
constexpr uint32_t kRunWorkSize = 10240;

// What is known about the member being processed; reset at the start of each member.
struct MemberState {
    char member_name[fs::kPathMax] = {};
    const char* display_name = member_name;
    bool is_directory = false;
    bool decrypting = false;
    bool stop_requested = false;
    uint32_t packed_left = 0;
    uint32_t expected_size = 0;
    uint32_t written = 0;
    char message_text[fs::kPathMax] = {};
    // The output path that display_name points at once it is built.
    char output_path[fs::kPathMax] = {};
};

struct ExtractRun {
    uint32_t crc = 0xFFFFFFFFu;
    int32_t good_count = 0;
    std::unique_ptr<uint8_t[]> input;
    std::unique_ptr<uint8_t[]> window;
    std::unique_ptr<uint8_t[]> work;
    uint32_t input_size = kRunInputSize;
    uint32_t window_size = kRunWindowSize;
    uint32_t work_size = kRunWorkSize;
    std::unique_ptr<FileStream> output;

    // The run context: the archive being extracted and the base directory of every
    // output path (empty: the current directory).
    ArchiveSession* archive = nullptr;
    const char* base_directory = "";
    MemberState member;
};

int32_t run_extraction(ArchiveSession& archive);
bool select_member(ArchiveSession& archive, const CentralEntry& entry);
bool check_extract_mode(ArchiveSession& archive, const CentralEntry& entry);

// Member extraction.
int extract_member(ExtractRun& run, const CentralEntry& entry);
uint32_t read_member_data(ExtractRun& run, uint8_t* buffer, uint32_t n);
int copy_stored(ExtractRun& run);
const char* method_verb(uint16_t method);

// Output files.
int prepare_output(ExtractRun& run, const CentralEntry& entry);
uint32_t write_output(ExtractRun& run, const uint8_t* data, uint32_t n);
void set_output_time(FileStream& out, uint32_t dos_stamp);
void set_output_attributes(const char* path, uint32_t attributes);
int set_volume_label(const char* root_or_none, char* label);
int open_print_device(ExtractRun& run);
// A member's attributes as restored: the Mask setting drops read-only, hidden and system
// (bits 0 to 2); bits 3 to 15 are kept, the high half dropped.
inline uint32_t masked_attributes(uint32_t external, uint32_t mask) { return external & (~mask | 0x0000FFF8u); }
// True when a member name could leave the destination: it contains ":", begins with
// "/", or has a ".." component.
bool name_leaves_destination(const char* name);
