#pragma once
// Selection dates for AFTER and BEFORE: a DOS date in the high 16 bits and 0
// (midnight) in the low 16, compared unsigned with member time stamps.
#include <cstdint>

#include "common/messages.h"

// option_value points at the "=" of the option; the six digits after it are read in the
// user's regional date order. Returns 0 with *out set, or ErrorCode 23.
ErrorCode parse_selection_date(const char* option_value, uint32_t* out);
// As parse_selection_date with the order given: '1' day, month, year; '2' year, month,
// day; anything else month, day, year.
ErrorCode parse_selection_date_in_order(const char* option_value, char order, uint32_t* out);
// Today's local date as a selection date.
uint32_t today_selection_date();
