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

}  // namespace fs
