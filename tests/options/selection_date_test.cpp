// Selection dates in each regional date order, today's date, and where the order comes
// from on each system.
#include <gtest/gtest.h>

#include <string>

#include "options/selection_date.h"
#include "platform/dos_time.h"
#include "platform/regional.h"

#ifdef _WIN32
#include <windows.h>

#include <cstring>
#else
#include <cstdlib>

#include "platform/posix/posix_internal.h"
#endif

namespace {

// Checks how six digits after "=" become a selection date: a DOS stamp with the date in the high
// 16 bits and a zero time. The table test passes the field order in directly, while the regional
// tests cover where that order comes from: the registry on Windows, the locale elsewhere. date()
// builds the expected stamps for both. The regional tests change user or process settings and
// restore them afterwards, so they must not run beside code that reads the same settings.
constexpr uint32_t date(int year, int month, int day) {
    // Years count from 1980, with 4 bits for the month and 5 for the day: 31 December 1995 is (15
    // * 16 + 12) * 32 + 31 = 0x1F9F, giving 0x1F9F0000.
    return static_cast<uint32_t>(((year - 1980) * 16 + month) * 32 + day) << 16;
}

// Zero can stand for failure because month and day start at 1, so the smallest real stamp is
// 0x00210000.
struct DateCase {
    char order;
    const char* value;  // from the "="
    uint32_t expected;  // 0: ErrorCode 23
};

class SelectionDates : public ::testing::TestWithParam<DateCase> {};

TEST_P(SelectionDates, ParseInRegionalOrder) {
    const DateCase& c = GetParam();
    // A nonzero start value makes a parser that reports success without storing a date fail the
    // comparison.
    uint32_t out = 0xDEADBEEF;
    ErrorCode result = parse_selection_date_in_order(c.value, c.order, &out);
    if (c.expected) {
        EXPECT_EQ(result, ErrorCode{}) << c.order << c.value;
        EXPECT_EQ(out, c.expected) << c.order << c.value;
    } else {
        EXPECT_EQ(result, ErrorCode::BadSelectDate) << c.order << c.value;
    }
}

// Two-digit years from 80 mean 19xx and lower ones 20xx, so 80 gives 1980 and 79 gives 2079. The
// day is limited to 31 whatever the month, which is why 31 February is accepted. The texts with a
// space or a minus sign have six characters after the "=", so they test the digit check and not
// the length check.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionDates,
    ::testing::Values(
        // Day, month, year.
        DateCase{'1', "=311295", date(1995, 12, 31)}, DateCase{'1', "=123195", 0}, DateCase{'1', "=010100", date(2000, 1, 1)},
        // Year, month, day.
        DateCase{'2', "=951231", date(1995, 12, 31)}, DateCase{'2', "=123195", 0}, DateCase{'2', "=790101", date(2079, 1, 1)},
        // Month, day, year: "0" and any other order, also none at all.
        DateCase{'0', "=123195", date(1995, 12, 31)}, DateCase{'0', "=311295", 0},
        DateCase{'x', "=123195", date(1995, 12, 31)}, DateCase{'\0', "=123195", date(1995, 12, 31)},
        DateCase{'0', "=022900", date(2000, 2, 29)}, DateCase{'0', "=023195", date(1995, 2, 31)},
        DateCase{'0', "=010180", date(1980, 1, 1)}, DateCase{'0', "=123179", date(2079, 12, 31)},
        DateCase{'0', "=000195", 0}, DateCase{'0', "=130195", 0}, DateCase{'0', "=120095", 0},
        DateCase{'0', "=123295", 0},
        // Exactly six digits.
        DateCase{'0', "=12319", 0}, DateCase{'0', "=12a195", 0}, DateCase{'0', "=1231950", 0},
        DateCase{'0', "=", 0}, DateCase{'0', "= 12319", 0}, DateCase{'0', "=-12319", 0}));

TEST(SelectionDates, TodayIsMidnightOfTheLocalDate) {
    // Reading the clock on both sides lets the test pass even if midnight falls between the calls.
    uint32_t before = fs::dos_now() & 0xFFFF0000u;
    uint32_t today = today_selection_date();
    uint32_t after = fs::dos_now() & 0xFFFF0000u;
    EXPECT_EQ(today & 0xFFFFu, 0u);
    EXPECT_GE(today, before);
    EXPECT_LE(today, after);
    EXPECT_GE(today, date(2024, 1, 1));
}

#ifdef _WIN32

// The order is the first character of "iDate" under "Control Panel\International".
class RegionalOrder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\International", 0, nullptr, 0,
                                  KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr),
                  ERROR_SUCCESS);
        // Holds the buffer's capacity going in and the stored byte count coming out; TearDown
        // writes back that many bytes.
        DWORD size = sizeof saved_;
        had_value_ = RegQueryValueExA(key_, "iDate", nullptr, nullptr, reinterpret_cast<BYTE*>(saved_), &size) ==
                     ERROR_SUCCESS;
        saved_size_ = size;
    }
    void TearDown() override {
        // A value that was absent before the test is deleted again, not left behind as an empty
        // string.
        if (had_value_)
            RegSetValueExA(key_, "iDate", 0, REG_SZ, reinterpret_cast<const BYTE*>(saved_), saved_size_);
        else
            RegDeleteValueA(key_, "iDate");
        RegCloseKey(key_);
    }
    void set(const char* value) {
        // The length includes the terminator, which is part of a REG_SZ value's data.
        ASSERT_EQ(RegSetValueExA(key_, "iDate", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                 static_cast<DWORD>(std::strlen(value) + 1)),
                  ERROR_SUCCESS);
    }

    HKEY key_ = nullptr;
    char saved_[64] = {};
    DWORD saved_size_ = 0;
    bool had_value_ = false;
};

// The value changes several times within one process, so date_order has to read it afresh and not
// keep its first answer.
TEST_F(RegionalOrder, ReadFromTheRegistry) {
    uint32_t out = 0;
    set("1");
    EXPECT_EQ(region::date_order(), '1');
    EXPECT_EQ(parse_selection_date("=311295", &out), ErrorCode{});
    EXPECT_EQ(out, date(1995, 12, 31));
    set("2");
    EXPECT_EQ(region::date_order(), '2');
    EXPECT_EQ(parse_selection_date("=951231", &out), ErrorCode{});
    set("0");
    // The text accepted under "1" now has 31 in the month's place.
    EXPECT_EQ(parse_selection_date("=311295", &out), ErrorCode::BadSelectDate);
    RegDeleteValueA(key_, "iDate");
    EXPECT_EQ(region::date_order(), '0');
}

#else

// The first day, month or year conversion in the format decides the order, and a format with none
// gives '0'. Flags and modifiers such as "-", "E" and "O" are passed over, and "%%" is a literal
// percent sign, so "%%d %m" starts with the month.
TEST(RegionalOrder, FromTheLocaleDateFormat) {
    struct Case {
        const char* format;
        char order;
    } cases[] = {
        {"%m/%d/%y", '0'}, {"%d/%m/%Y", '1'}, {"%d.%m.%Y", '1'}, {"%e.%m.%Y", '1'},  {"%Y-%m-%d", '2'},
        {"%F", '2'},       {"%D", '0'},       {"%Od/%Om/%Ey", '1'}, {"%-d/%-m/%y", '1'}, {"%y\xe5\xb9\xb4%m", '2'},
        {"%b %d, %Y", '0'}, {"%%d %m", '0'},  {"", '0'},          {"no date", '0'},   {"%", '0'},
    };
    for (const Case& c : cases) EXPECT_EQ(posix::date_order_from_format(c.format), c.order) << c.format;
}

TEST(RegionalOrder, CLocaleAndMissingLocaleGiveMonthFirst) {
    const char* saved = std::getenv("LC_ALL");
    // Copied because setenv may invalidate the pointer that getenv returned; afterwards that
    // pointer is only tested for null, to tell an unset variable from an empty one.
    std::string kept = saved ? saved : "";
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(region::date_order(), '0');
    setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
    EXPECT_EQ(region::date_order(), '0');
    if (saved)
        setenv("LC_ALL", kept.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

#endif

}  // namespace
