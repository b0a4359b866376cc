#pragma once
// Number, date and time texts of the dialogs.
#include <cstdint>

// Puts "," between groups of three digits, in place: "7957864" becomes "7,957,864".
// The text must have room for the separators. Returns text.
char* insert_thousands_separators(char* text);
// The value with separators and "K" ("7,957,864K"), in one buffer shared by every call.
const char* format_kilobytes(int32_t kilobytes);
// The value with separators and no unit ("1,234,567"), into buffer (at least 16).
char* format_size(uint64_t value, char* buffer);

// "hh:mm:ss" of the time half of an MS-DOS stamp (low 16 bits), in one shared buffer.
const char* format_dos_time(uint32_t stamp);
// The date half (high 16 bits) in the user's short-date order and separator, two
// digits each ("12/31/95"), into buffer (at least 9). A month outside 1 to 12 and a day
// of 0 show as 01.
char* format_dos_date(uint32_t stamp, char* buffer);
// The same with the order ('1' day first, '2' year first, else month first) and the
// separator given; format_dos_date reads them from the registry.
char* format_dos_date_as(uint32_t stamp, char order, char separator, char* buffer);
