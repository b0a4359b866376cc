#pragma once
// The engine's UTF-8 texts as the system's wide-character functions take them, and back.
// The file layer goes through the wide functions, so names on disk are right whatever
// the process's code page.
#include <windows.h>

#include <cstddef>

namespace win32 {

// A UTF-8 text as UTF-16, in a buffer of its own; empty when it does not convert or fit.
// A text that is not valid UTF-8 is taken in the ANSI code page.
class WideText {
public:
    explicit WideText(const char* utf8);
    const wchar_t* get() const { return text_; }
    operator const wchar_t*() const { return text_; }

private:
    static constexpr int kCapacity = 1024;
    wchar_t text_[kCapacity];
};

// A UTF-16 text (length units, or -1 for NUL-terminated) as UTF-8 into out (capacity
// bytes, always terminated, never cut inside a character); returns the length.
size_t to_utf8(char* out, size_t capacity, const wchar_t* text, int length = -1);

}  // namespace win32
