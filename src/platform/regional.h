#pragma once
// The user's regional settings that the engine reads.

namespace region {

// The order in which the user writes a short date: '0' month, day, year; '1' day,
// month, year; '2' year, month, day. '0' when the system gives none.
char date_order();

}  // namespace region
