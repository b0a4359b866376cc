// The small run-time pieces of the self-extractor, which keep it small.
//
// The program uses no exceptions, so the C++ library's allocation functions (which throw
// std::bad_alloc) and its handler for a pure virtual call (which prints through the
// exception machinery and the demangler) would bring in that machinery for nothing:
// about 200 KB. Every allocation in the program either checks for null (new (nothrow))
// or can only fail as the engine's out-of-memory error.
//
// MinGW's C++ headers route snprintf to MinGW's own formatter, which carries a floating-
// point formatter (30 KB with its tables) that the program never uses: every text it
// formats takes strings, characters and integers, which the system's C run-time formats
// the same way. The entry point below takes the system's formatter instead.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/report.h"

namespace {

void* allocate(std::size_t size) { return std::malloc(size ? size : 1); }

void* allocate_or_fail(std::size_t size) {
    void* p = allocate(size);
    if (!p) report_out_of_memory();
    return p;
}

}  // namespace

void* operator new(std::size_t size) { return allocate_or_fail(size); }
void* operator new[](std::size_t size) { return allocate_or_fail(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

// The library's containers report a failed or oversized allocation through these; in
// this program that is the out-of-memory error like any other.
namespace std {
void __throw_bad_alloc() { report_out_of_memory(); }
void __throw_length_error(const char*) { report_out_of_memory(); }
}  // namespace std

// C99 vsnprintf over the system run-time: the result is the length the whole text
// needs, and a text that does not fit is cut and still terminated (the system's
// _vsnprintf leaves it unterminated and answers -1).
extern "C" int __mingw_vsnprintf(char* buffer, size_t size, const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    int written = size ? _vsnprintf(buffer, size, format, args) : -1;
    if (written < 0 || static_cast<size_t>(written) >= size) {
        if (size) buffer[size - 1] = '\0';
        written = _vscprintf(format, again);
    }
    va_end(again);
    return written;
}

// Reached only through a broken object; there is nothing sensible to go on with.
extern "C" void __cxa_pure_virtual() { std::abort(); }
