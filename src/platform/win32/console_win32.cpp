#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/console.h"

namespace con {

bool console_is_interactive() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) &&
           GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode);
}

bool console_read_line(char* buffer, size_t capacity, bool echo) {
    if (capacity == 0) return false;
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD saved = 0;
    bool restore = false;
    if (!echo && GetConsoleMode(in, &saved)) restore = SetConsoleMode(in, saved & ~ENABLE_ECHO_INPUT) != 0;
    char raw[1024];
    bool got = std::fgets(raw, sizeof raw, stdin) != nullptr;
    if (restore) {
        SetConsoleMode(in, saved);
        std::fputc('\n', stderr);
    }
    if (!got) return false;
    raw[std::strcspn(raw, "\r\n")] = '\0';
    // Console input arrives in the OEM code page.
    size_t n = std::strlen(raw) < capacity - 1 ? std::strlen(raw) : capacity - 1;
    OemToCharBuffA(raw, buffer, static_cast<DWORD>(n));
    buffer[n] = '\0';
    return true;
}

int console_width() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
        return info.srWindow.Right - info.srWindow.Left + 1;
    return 80;
}

}  // namespace con
