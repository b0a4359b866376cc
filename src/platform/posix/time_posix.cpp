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

bool local_fields_are(time_t t, int mday, int hour, int min, int sec) {
    struct tm tm;
    return ::localtime_r(&t, &tm) && tm.tm_mday == mday && tm.tm_hour == hour && tm.tm_min == min &&
           tm.tm_sec == sec;
}

// The last hour converted, per thread. mktime reads the time zone again on each call (a
// file lookup when TZ is not set), and the files of one archive mostly share a few
// hours: a stamp of the hour is its start plus minutes and seconds, when the hour is
// one of plain clock time (its first and last stamps read back as they were, so no
// change of the UTC offset falls inside it). The entry is kept for the TZ text it was
// made under.
struct LastHour {
    bool valid = false;
    bool linear = false;
    uint32_t key = 0;  // the stamp's date and hour
    time_t start = 0;
    bool tz_set = false;
    std::string tz;
};

}  // namespace

time_t unix_from_dos(uint32_t dos) {
    const int day = static_cast<int>((dos >> 16) & 0x1F);
    const int month = static_cast<int>((dos >> 21) & 0x0F);
    const int hour = static_cast<int>((dos >> 11) & 0x1F);
    const int min = static_cast<int>((dos >> 5) & 0x3F);
    const int sec = static_cast<int>((dos & 0x1F) * 2);
    // Fields out of range are left to mktime, which carries them over.
    if (day < 1 || month < 1 || month > 12 || hour > 23 || min > 59 || sec > 58) return convert_dos(dos);
    thread_local LastHour last;
    const char* tz = std::getenv("TZ");
    const char* tz_text = tz ? tz : "";
    const uint32_t key = dos >> 11;
    if (!last.valid || last.key != key || last.tz_set != (tz != nullptr) || last.tz != tz_text) {
        last.start = convert_dos(key << 11);
        last.linear = last.start != static_cast<time_t>(-1) && local_fields_are(last.start, day, hour, 0, 0) &&
                      local_fields_are(last.start + 3598, day, hour, 59, 58);
        last.key = key;
        last.tz_set = tz != nullptr;
        last.tz = tz_text;
        last.valid = true;
    }
    if (!last.linear) return convert_dos(dos);
    return last.start + min * 60 + sec;
}

}  // namespace posix

namespace fs {

uint32_t dos_now() { return posix::dos_from_unix(::time(nullptr)); }
uint32_t dos_from_unix_time(int64_t seconds) { return posix::dos_from_unix(static_cast<time_t>(seconds)); }

}  // namespace fs
