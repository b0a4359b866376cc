// Parsing the six-digit dates of AFTER and BEFORE, and today's date.
#include "options/selection_date.h"

#include "platform/dos_time.h"
#include "platform/regional.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int two_digits(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

}  // namespace

ErrorCode parse_selection_date_in_order(const char* option_value, char order, uint32_t* out) {
    const char* date = option_value + 1;
    for (int i = 0; i < 6; ++i)
        if (!is_digit(date[i])) return ErrorCode::BadSelectDate;
    if (date[6] != '\0') return ErrorCode::BadSelectDate;
    int first = two_digits(date), second = two_digits(date + 2), third = two_digits(date + 4);
    int year, month, day;
    if (order == '1') {
        day = first, month = second, year = third;
    } else if (order == '2') {
        year = first, month = second, day = third;
    } else {
        month = first, day = second, year = third;
    }
    // The day is not checked against the month's length.
    if (month < 1 || month > 12 || day < 1 || day > 31) return ErrorCode::BadSelectDate;
    // Two-digit years: 80 to 99 are 1980 to 1999, 00 to 79 are 2000 to 2079.
    year += year < 80 ? 2000 : 1900;
    *out = static_cast<uint32_t>(((year - 1980) * 16 + month) * 32 + day) << 16;
    return ErrorCode{};
}

ErrorCode parse_selection_date(const char* option_value, uint32_t* out) {
    return parse_selection_date_in_order(option_value, region::date_order(), out);
}

uint32_t today_selection_date() { return fs::dos_now() & 0xFFFF0000u; }
