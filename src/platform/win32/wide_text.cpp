#include "platform/win32/wide_text.h"

#include <cstring>

#include "common/name_text.h"

namespace win32 {

WideText::WideText(const char* utf8) {
    // Text that is not UTF-8 came from an ANSI interface of a Windows older than 1903,
    // whose code page stays the system's: a path the user typed or chose.
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8);
    UINT page = utf8_valid(bytes, std::strlen(utf8)) ? CP_UTF8 : CP_ACP;
    int n = MultiByteToWideChar(page, 0, utf8, -1, text_, kCapacity);
    if (n <= 0) text_[0] = L'\0';
}

size_t to_utf8(char* out, size_t capacity, const wchar_t* text, int length) {
    if (capacity == 0) return 0;
    // A character takes at most 3 bytes per UTF-16 unit; convert whole, then cut.
    char whole[3 * 1024 + 1];
    int n = WideCharToMultiByte(CP_UTF8, 0, text, length, whole, sizeof whole - 1, nullptr, nullptr);
    if (n <= 0) n = 0;
    if (length < 0 && n > 0) --n;  // the converted terminator
    size_t kept = utf8_cut(whole, static_cast<size_t>(n), capacity - 1);
    std::memcpy(out, whole, kept);
    out[kept] = '\0';
    return kept;
}

}  // namespace win32
