// Member-name conversions through the system's code pages.
#include <windows.h>

#include <cstring>
#include <memory>

#include "platform/codepage.h"

namespace cp {

// Converts byte for byte: dst needs room for length bytes, and no terminator is added.
void oem_to_ansi(char* dst, const char* src, size_t length) {
    OemToCharBuffA(src, dst, static_cast<DWORD>(length));
}

size_t utf8_to_ansi(char* dst, size_t capacity, const char* src, size_t length) {
    if (length == 0 || capacity == 0) return 0;
    // The first call only measures. With an explicit length, no terminator is counted or written,
    // so the caller must use the returned size.
    int wide_len = MultiByteToWideChar(CP_UTF8, 0, src, static_cast<int>(length), nullptr, 0);
    if (wide_len <= 0) return 0;
    std::unique_ptr<wchar_t[]> wide(new (std::nothrow) wchar_t[wide_len]);
    if (!wide) return 0;
    MultiByteToWideChar(CP_UTF8, 0, src, static_cast<int>(length), wide.get(), wide_len);
    // No best fit: it could turn a look-alike into a separator or a dot.
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.get(), wide_len, dst,
                                static_cast<int>(capacity), "_", nullptr);
    // A result too large for dst makes the conversion fail, so the caller gets 0 and not a
    // shortened name.
    return n > 0 ? static_cast<size_t>(n) : 0;
}

size_t ansi_to_console(char* dst, size_t capacity, const char* src, size_t length) {
    if (capacity == 0) return 0;
    // One byte is kept for the terminator: with capacity 4 and length 10, 3 bytes are converted
    // and 3 is returned.
    size_t n = length < capacity - 1 ? length : capacity - 1;
    CharToOemBuffA(src, dst, static_cast<DWORD>(n));
    dst[n] = '\0';
    return n;
}

namespace {

// ANSI text as UTF-16; null when it cannot be converted.
std::unique_ptr<wchar_t[]> ansi_to_wide(const char* src, size_t length, int* wide_len) {
    *wide_len = MultiByteToWideChar(CP_ACP, 0, src, static_cast<int>(length), nullptr, 0);
    if (*wide_len <= 0) return nullptr;
    std::unique_ptr<wchar_t[]> wide(new (std::nothrow) wchar_t[*wide_len]);
    if (wide) MultiByteToWideChar(CP_ACP, 0, src, static_cast<int>(length), wide.get(), *wide_len);
    return wide;
}

}  // namespace

// Fills exactly length bytes of dst, without a terminator, and returns true only when every
// character had an exact place in code page 437.
bool ansi_to_oem437(char* dst, const char* src, size_t length) {
    if (length == 0) return true;
    int wide_len = 0;
    std::unique_ptr<wchar_t[]> wide = ansi_to_wide(src, length, &wide_len);
    BOOL defaulted = FALSE;
    // Code page 437 has one byte per character, so n equals length only when each source byte was
    // a character of its own.
    int n = wide ? WideCharToMultiByte(437, WC_NO_BEST_FIT_CHARS, wide.get(), wide_len, dst,
                                       static_cast<int>(length), "_", &defaulted)
                 : 0;
    // Reached when conversion failed or the ANSI page used two bytes for some character. ASCII
    // stays and other bytes become "_", which keeps the length: "a" and one two-byte character
    // give 2 converted bytes for a length of 3, so dst becomes "a__".
    if (n != static_cast<int>(length)) {
        for (size_t i = 0; i < length; ++i) dst[i] = static_cast<unsigned char>(src[i]) < 0x80 ? src[i] : '_';
        return false;
    }
    return !defaulted;
}

size_t ansi_to_utf8(char* dst, size_t capacity, const char* src, size_t length) {
    if (length == 0 || capacity == 0) return 0;
    int wide_len = 0;
    std::unique_ptr<wchar_t[]> wide = ansi_to_wide(src, length, &wide_len);
    if (!wide) return 0;
    // Character by character, so that one that does not fit whole ends the text.
    size_t out = 0;
    for (int i = 0; i < wide_len; ++i) {
        char one[4];
        int n = WideCharToMultiByte(CP_UTF8, 0, wide.get() + i, 1, one, sizeof one, nullptr, nullptr);
        // With capacity 4 and two characters of 3 bytes each, the first is copied, 3 + 3 exceeds
        // 4, and 3 is returned. No terminator is written.
        if (n <= 0 || out + static_cast<size_t>(n) > capacity) break;
        std::memcpy(dst + out, one, static_cast<size_t>(n));
        out += static_cast<size_t>(n);
    }
    return out;
}

}  // namespace cp
