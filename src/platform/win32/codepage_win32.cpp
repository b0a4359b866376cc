// Member-name conversions through the system's code pages.
#include <windows.h>

#include <memory>

#include "platform/codepage.h"

namespace cp {

void oem_to_ansi(char* dst, const char* src, size_t length) {
    OemToCharBuffA(src, dst, static_cast<DWORD>(length));
}

size_t utf8_to_ansi(char* dst, size_t capacity, const char* src, size_t length) {
    if (length == 0 || capacity == 0) return 0;
    int wide_len = MultiByteToWideChar(CP_UTF8, 0, src, static_cast<int>(length), nullptr, 0);
    if (wide_len <= 0) return 0;
    std::unique_ptr<wchar_t[]> wide(new (std::nothrow) wchar_t[wide_len]);
    if (!wide) return 0;
    MultiByteToWideChar(CP_UTF8, 0, src, static_cast<int>(length), wide.get(), wide_len);
    // No best fit: it could turn a look-alike into a separator or a dot.
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.get(), wide_len, dst,
                                static_cast<int>(capacity), "_", nullptr);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

size_t ansi_to_console(char* dst, size_t capacity, const char* src, size_t length) {
    if (capacity == 0) return 0;
    size_t n = length < capacity - 1 ? length : capacity - 1;
    CharToOemBuffA(src, dst, static_cast<DWORD>(n));
    dst[n] = '\0';
    return n;
}

}  // namespace cp
