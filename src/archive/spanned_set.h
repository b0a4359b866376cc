#pragma once
// Archives spanned over several removable disks. ZIP disk numbers count from 0; the
// prompts and the volume labels count from 1.
#include <cstdint>

#include "common/fault.h"

class ZipReader;

constexpr int kNotSpanned = 0;
constexpr int kFirstVolume = 1;
constexpr int kOtherVolume = 2;

// 0 not spanned (or not on a removable drive), 1 the first volume of a set, 2 a volume
// whose end record names a disk other than 0.
int check_spanned_set(ZipReader& reader);
// Returns once the volume of ZIP disk n is open; ErrorCode 43 when the user abandons.
Fault switch_volume(ZipReader& reader, uint16_t n);
// The number in the label of the disk in the archive's drive, -1 when unreadable.
int volume_number(const ZipReader& reader);
// The decimal number from position 8 of a label on (0 when none).
int label_number(const char* label);
