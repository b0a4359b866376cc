/*
 * Formats numbers and MS-DOS stamps for the dialogs. The number functions print plain digits,
 * which insert_thousands_separators then widens in place; format_dos_date looks up the user's
 * order and separator and leaves the layout to format_dos_date_as. Texts returned from a static
 * buffer last only until the next call of the same function.
 */
#include "ui/text_format.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

char* insert_thousands_separators(char* text) {
    size_t n = std::strlen(text);
    // n is the length of the part still without separators: "1234567" goes from 7 to 4
    // ("1234,567"), then to 1 ("1,234,567"), and the loop stops.
    while (n > 3) {
        n -= 3;
        // The ranges overlap, hence memmove; the extra 1 takes the terminator along.
        std::memmove(text + n + 1, text + n, std::strlen(text + n) + 1);
        text[n] = ',';
    }
    return text;
}

const char* format_kilobytes(int32_t kilobytes) {
    // Eleven characters of a 32-bit value, three separators, "K" and the terminator.
    static char text[20];
    std::snprintf(text, sizeof text - 4, "%ld", static_cast<long>(kilobytes));
    std::strcat(insert_thousands_separators(text), "K");
    return text;
}

// buffer holds 27 characters: 20 digits, 6 separators and the terminator.
char* format_size(uint64_t value, char* buffer) {
    std::snprintf(buffer, 21, "%llu", static_cast<unsigned long long>(value));
    return insert_thousands_separators(buffer);
}

const char* format_dos_time(uint32_t stamp) {
    static char text[12];
    // Seconds are stored halved: 0x6B9D holds 13, 28 and 29 and gives "13:28:58".
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", static_cast<unsigned>((stamp >> 11) & 0x1F),
                  static_cast<unsigned>((stamp >> 5) & 0x3F), static_cast<unsigned>((stamp & 0x1F) * 2));
    return text;
}

char* format_dos_date_as(uint32_t stamp, char order, char separator, char* buffer) {
    // The top seven bits count years from 1980: 15 gives 95, and 20 wraps to 00.
    int year = static_cast<int>(((stamp >> 25) + 80) % 100);
    int month = static_cast<int>((stamp >> 21) & 0xF);
    int day = static_cast<int>((stamp >> 16) & 0x1F);
    if (month < 1 || month > 12) month = 1;
    if (day == 0) day = 1;
    int first = month, second = day, third = year;
    if (order == '1') {
        first = day;
        second = month;
    } else if (order == '2') {
        first = year;
        second = month;
        third = day;
    }
    std::snprintf(buffer, 9, "%02d%c%02d%c%02d", first, separator, second, separator, third);
    return buffer;
}

char* format_dos_date(uint32_t stamp, char* buffer) {
    char order = '0';
    char separator = '/';
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\International", 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
        // Both values hold one character; 5 bytes take the start of a longer one.
        char value[5] = {};
        DWORD size = sizeof value;
        if (RegQueryValueExA(key, "iDate", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS) {
            order = value[0];
            // The first query replaced size with the length it read, so the full buffer size is
            // set again.
            size = sizeof value;
            value[0] = '\0';
            if (RegQueryValueExA(key, "sDate", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS)
                separator = value[0];
        }
        RegCloseKey(key);
    }
    return format_dos_date_as(stamp, order, separator, buffer);
}
