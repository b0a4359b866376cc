// DOS stamps from the system clock.
#include <windows.h>

#include "platform/dos_time.h"

namespace fs {

uint32_t dos_now() {
    SYSTEMTIME st;
    FILETIME ft;
    WORD date = 0, time = 0;
    GetLocalTime(&st);
    if (!SystemTimeToFileTime(&st, &ft) || !FileTimeToDosDateTime(&ft, &date, &time)) return 0;
    return static_cast<uint32_t>(date) << 16 | time;
}

uint32_t dos_from_unix_time(int64_t seconds) {
    // File times count 100-nanosecond steps from 1601; 1970 is 11,644,473,600 s later.
    uint64_t ticks = static_cast<uint64_t>(seconds + 11644473600LL) * 10000000u;
    FILETIME utc = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}, local;
    WORD date = 0, time = 0;
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToDosDateTime(&local, &date, &time)) return 0;
    return static_cast<uint32_t>(date) << 16 | time;
}

}  // namespace fs
