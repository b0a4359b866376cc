// DOS stamps against the system clock, in local time.
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/dos_time.h"
#include "platform/posix/posix_internal.h"

namespace posix {

uint32_t dos_from_unix(time_t t) {
    struct tm tm;
    if (!::localtime_r(&t, &tm)) return 0;
    int year = tm.tm_year + 1900;
    if (year < 1980 || year > 2107) return 0;
    uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    uint32_t time = static_cast<uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    return date << 16 | time;
}

namespace {

time_t convert_dos(uint32_t dos) {
    struct tm tm = {};
    tm.tm_year = static_cast<int>((dos >> 25) & 0x7F) + 80;
    tm.tm_mon = static_cast<int>((dos >> 21) & 0x0F) - 1;
    tm.tm_mday = static_cast<int>((dos >> 16) & 0x1F);
    tm.tm_hour = static_cast<int>((dos >> 11) & 0x1F);
    tm.tm_min = static_cast<int>((dos >> 5) & 0x3F);
    tm.tm_sec = static_cast<int>((dos & 0x1F) * 2);
    tm.tm_isdst = -1;
    return ::mktime(&tm);
}

// The last conversion, per thread: the files of one archive mostly share a few stamps,
// and mktime reads the time zone again each call (a file lookup when TZ is not set). The
// entry is kept for the TZ text it was made under.
struct LastConversion {
    bool valid = false;
    uint32_t dos = 0;
    time_t result = 0;
    bool tz_set = false;
    std::string tz;
};

}  // namespace

time_t unix_from_dos(uint32_t dos) {
    thread_local LastConversion last;
    const char* tz = std::getenv("TZ");
    const char* tz_text = tz ? tz : "";
    if (last.valid && last.dos == dos && last.tz_set == (tz != nullptr) && last.tz == tz_text) return last.result;
    last.result = convert_dos(dos);
    last.dos = dos;
    last.tz_set = tz != nullptr;
    last.tz = tz_text;
    last.valid = true;
    return last.result;
}

}  // namespace posix

namespace fs {

uint32_t dos_now() { return posix::dos_from_unix(::time(nullptr)); }
uint32_t dos_from_unix_time(int64_t seconds) { return posix::dos_from_unix(static_cast<time_t>(seconds)); }

}  // namespace fs
