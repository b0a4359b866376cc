// DOS stamps to the system clock on POSIX systems, in local time: every stamp of an
// hour comes out as mktime would make it, across changes of the UTC offset, with
// fields out of range, and when TZ changes between calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/posix/posix_internal.h"

namespace {

// A clock time as written in a stamp; fields may be out of range.
struct Clock {
    int year, month, day, hour, min, sec;
    uint32_t dos() const {
        return static_cast<uint32_t>((year - 1980) << 25 | month << 21 | day << 16 | hour << 11 | min << 5 | sec / 2);
    }
    struct tm asked() const {
        struct tm tm = {};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_min = min;
        tm.tm_sec = sec;
        tm.tm_isdst = -1;
        return tm;
    }
};

// The conversion is right when it is mktime's, or, for a clock time that happens twice
// (the hour the clocks go back), when it is one of the two.
void expect_converted(const Clock& c) {
    const time_t got = posix::unix_from_dos(c.dos());
    struct tm want = c.asked();
    const time_t made = ::mktime(&want);
    if (got == made) return;
    struct tm back;
    ASSERT_TRUE(::localtime_r(&got, &back));
    EXPECT_TRUE(back.tm_year + 1900 == c.year && back.tm_mon + 1 == c.month && back.tm_mday == c.day &&
                back.tm_hour == c.hour && back.tm_min == c.min && back.tm_sec == c.sec)
        << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.min << ":" << c.sec << ": " << got
        << ", mktime " << made;
}

class TimeZone {
public:
    explicit TimeZone(const char* tz) {
        const char* was = std::getenv("TZ");
        had_ = was != nullptr;
        if (had_) was_ = was;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~TimeZone() {
        if (had_)
            ::setenv("TZ", was_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    bool had_ = false;
    std::string was_;
};

TEST(DosTime, EveryStampOfTheDaysTheOffsetChangesIsMktimes) {
    // Rules written out, so that no time zone files are needed: New York, Lord Howe
    // Island (half an hour of summer time), India (no summer time, half-hour offset).
    struct Zone {
        const char* tz;
        int year, month, day;
    } zones[] = {
        {"EST5EDT,M3.2.0,M11.1.0", 2024, 3, 10},
        {"EST5EDT,M3.2.0,M11.1.0", 2024, 11, 3},
        {"LHST-10:30LHDT-11,M10.1.0,M4.1.0", 2024, 10, 6},
        {"LHST-10:30LHDT-11,M10.1.0,M4.1.0", 2024, 4, 7},
        {"IST-5:30", 2024, 7, 1},
        {"UTC0", 2107, 12, 31},
    };
    for (const Zone& z : zones) {
        SCOPED_TRACE(z.tz);
        TimeZone zone(z.tz);
        for (int hour = 0; hour < 24; ++hour)
            for (int min = 0; min < 60; min += 7)
                for (int sec : {0, 30, 58}) expect_converted({z.year, z.month, z.day, hour, min, sec});
        // Back and forth between two hours of the day.
        for (int i = 0; i < 20; ++i) expect_converted({z.year, z.month, z.day, 1 + (i & 1), 3 * i, 2 * i});
    }
}

TEST(DosTime, FieldsOutOfRangeCarryOverAsMktimeCarriesThem) {
    TimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    const Clock stamps[] = {
        {2023, 2, 30, 12, 0, 0},   // 30 February
        {2023, 6, 0, 12, 0, 0},    // day 0
        {2023, 13, 1, 0, 0, 0},    // month 13
        {2023, 0, 1, 0, 0, 0},     // month 0
        {2023, 6, 1, 24, 0, 0},    // hour 24
        {2023, 6, 1, 23, 61, 0},   // minute 61
        {2023, 6, 1, 23, 59, 62},  // second 62
    };
    for (const Clock& c : stamps) expect_converted(c);
}

TEST(DosTime, AChangedTzIsHonouredForTheSameStamp) {
    const uint32_t dos = Clock{2024, 7, 1, 12, 0, 0}.dos();
    time_t in_new_york, in_india;
    {
        TimeZone zone("EST5EDT,M3.2.0,M11.1.0");
        in_new_york = posix::unix_from_dos(dos);
    }
    {
        TimeZone zone("IST-5:30");
        in_india = posix::unix_from_dos(dos);
    }
    EXPECT_EQ(in_new_york - in_india, (4 + 5) * 3600 + 1800);
}

}  // namespace
