/*
 * Reads lines from and writes text to the Windows console in UTF-16, while callers see UTF-8.
 * GetConsoleMode succeeds only on console handles, so its answer chooses between the console calls
 * and the plain C streams used for files and pipes. Prompting concerns standard input and standard
 * error, so standard output can be redirected without affecting it.
 */
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform/console.h"
#include "platform/win32/wide_text.h"

#include <io.h>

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
    // restore becomes true only if the mode was both read and changed, so redirected input is left
    // alone.
    if (!echo && GetConsoleMode(in, &saved)) restore = SetConsoleMode(in, saved & ~ENABLE_ECHO_INPUT) != 0;
    char raw[1024];
    bool got;
    DWORD mode = 0;
    if (GetConsoleMode(in, &mode)) {
        // A console answers in UTF-16 whatever its code page.
        wchar_t wide[512];
        DWORD n = 0;
        got = ReadConsoleW(in, wide, 511, &n, nullptr) && n > 0;
        win32::to_utf8(raw, sizeof raw, wide, static_cast<int>(n));
    } else {
        got = std::fgets(raw, sizeof raw, stdin) != nullptr;
    }
    // Done before the failure check, so echo returns even when reading failed. The user's Enter
    // was not shown, hence the line break.
    if (restore) {
        SetConsoleMode(in, saved);
        std::fputc('\n', stderr);
    }
    if (!got) return false;
    // Cuts the line end, "\r\n" or "\n". An empty line still counts as read, and a long one is cut
    // to fit: "yes" with capacity 3 gives "ye".
    raw[std::strcspn(raw, "\r\n")] = '\0';
    size_t n = std::strlen(raw) < capacity - 1 ? std::strlen(raw) : capacity - 1;
    std::memcpy(buffer, raw, n);
    buffer[n] = '\0';
    return true;
}

void console_write(FILE* stream, const char* text, size_t length) {
    HANDLE out = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode)) {
        std::fwrite(text, 1, length, stream);
        return;
    }
    // WriteConsoleW bypasses the stream's buffer; without the flush, text written earlier could
    // appear after this.
    std::fflush(stream);
    // UTF-16 never takes more units than the UTF-8 bytes.
    std::unique_ptr<wchar_t[]> wide(new (std::nothrow) wchar_t[length + 1]);
    int n = wide ? MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), wide.get(), static_cast<int>(length) + 1)
                 : 0;
    DWORD written = 0;
    if (n > 0) WriteConsoleW(out, wide.get(), static_cast<DWORD>(n), &written, nullptr);
}

bool console_is_terminal(FILE* stream) {
    DWORD mode = 0;
    return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &mode) != 0;
}

int console_width() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    // Measures the visible window, not the wider scroll buffer. Both edges are inclusive: left 0
    // and right 119 make 120 columns.
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
        return info.srWindow.Right - info.srWindow.Left + 1;
    return 80;
}

}  // namespace con
