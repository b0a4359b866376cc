#pragma once
// Conversions between the system's file times and DOS stamps (local time, date in
// the high 16 bits: bits 9-15 years since 1980, 5-8 month, 0-4 day; time in the low
// 16 bits: bits 11-15 hours, 5-10 minutes, 0-4 seconds / 2).
#include <cstdint>

namespace fs {

// The current local time as a DOS stamp.
uint32_t dos_now();
// A time in seconds since 1970 (UTC) as a local DOS stamp; 0 outside the DOS years.
uint32_t dos_from_unix_time(int64_t seconds);

}  // namespace fs
