#include "apps/sfx/report_lines.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

HANDLE g_log = INVALID_HANDLE_VALUE;
HANDLE g_out = nullptr;
HANDLE g_err = nullptr;

bool usable(HANDLE h) { return h && h != INVALID_HANDLE_VALUE; }

void put(HANDLE h, const char* bytes, int n) {
    DWORD done = 0;
    if (usable(h) && n > 0) WriteFile(h, bytes, static_cast<DWORD>(n), &done, nullptr);
}

// ANSI text in another code page (UTF-8 for the log, the console's for the console),
// followed by a line end, in new buffers of the size the text needs: the usage with an
// unknown switch is longer than any fixed line. Each byte of the text is at most one
// UTF-16 unit, and each unit at most four bytes in any code page. Sets *length; no
// memory gives no line.
std::unique_ptr<char[]> converted_line(const char* text, UINT page, int* length) {
    int n = static_cast<int>(std::strlen(text)) + 1;
    std::unique_ptr<WCHAR[]> wide(new (std::nothrow) WCHAR[n]);
    std::unique_ptr<char[]> out(new (std::nothrow) char[4 * n + 2]);
    *length = 0;
    if (!wide || !out) return nullptr;
    int units = MultiByteToWideChar(CP_ACP, 0, text, -1, wide.get(), n);
    int m = units > 1 ? WideCharToMultiByte(page, 0, wide.get(), units - 1, out.get(), 4 * n, nullptr, nullptr) : 0;
    *length = m > 0 ? m : 0;
    out[(*length)++] = '\r';
    out[(*length)++] = '\n';
    return out;
}

}  // namespace

bool open_report_lines(const char* log_path) {
    g_out = GetStdHandle(STD_OUTPUT_HANDLE);
    g_err = GetStdHandle(STD_ERROR_HANDLE);
    // A windowed program started from a console gets no handles of its own; it writes
    // to the parent's console.
    if (!usable(g_out) && !usable(g_err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        g_out = g_err = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    }
    if (!log_path[0]) return true;
    g_log = CreateFileA(log_path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    return usable(g_log);
}

void report_line(const char* text, bool error) {
    int n = 0;
    std::unique_ptr<char[]> converted = converted_line(text, CP_UTF8, &n);
    if (converted) put(g_log, converted.get(), n);
    HANDLE console = error ? g_err : g_out;
    if (!usable(console)) console = error ? g_out : g_err;
    DWORD mode;
    converted = converted_line(text, GetConsoleMode(console, &mode) ? GetConsoleOutputCP() : CP_ACP, &n);
    if (converted) put(console, converted.get(), n);
}

void close_report_lines() {
    if (usable(g_log)) CloseHandle(g_log);
    g_log = INVALID_HANDLE_VALUE;
}

intptr_t ReportedLines::send(uint32_t event, uintptr_t wparam, intptr_t lparam) {
    MemberLines::send(event, wparam, lparam);
    return next_ ? next_->send(event, wparam, lparam) : 0;
}

void ReportedLines::write(const char* text, bool error) {
    if (std::strcmp(text, "\n") == 0) {
        line_[length_] = '\0';
        report_line(line_, error);
        length_ = 0;
        return;
    }
    size_t n = std::strlen(text);
    if (length_ + n >= sizeof line_) n = sizeof line_ - 1 - length_;
    std::memcpy(line_ + length_, text, n);
    length_ += n;
}
