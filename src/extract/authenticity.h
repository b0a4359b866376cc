#pragma once
// The authenticity accumulator: while the directory is read it sums the marked
// members' CRC-32 values and stamps and remembers the authenticity record (extra
// subfield tag 7); the check at the end of each run uses it.
#include <cstdint>

#include "common/fault.h"

class CentralEntry;
class RunHost;

constexpr uint16_t kAvRecordTag = 7;
constexpr uint16_t kAvMarkBits = 0x0006;   // internal attributes bit 1 or bit 2
constexpr uint16_t kAvMarkAttributes = 0x0004;

struct AvAccumulator {
    uint32_t total = 0;
    int32_t record_count = 0;
    bool marked = false;
    const uint8_t* record = nullptr;  // the subfield's 4-byte header, inside the directory
};

void av_clear(AvAccumulator& acc);
void av_add(AvAccumulator& acc, const CentralEntry& entry);
void av_crc_failed(AvAccumulator& acc, const CentralEntry& entry, uint32_t computed_crc);

// The check at the end of every run; shows its result through the run's host. Fails only
// without memory for the record's copy (ErrorCode 50).
Fault av_verify(AvAccumulator& acc, RunHost& host);
