#pragma once
// Code-page conversions for member names. Engine texts are ANSI (Windows-1252).
#include <cstddef>
#include <cstdint>

namespace cp {

// OEM (code page 437) to ANSI, in place allowed (dst may equal src); best fit where
// ANSI has no equivalent, as the system's own conversion does.
void oem_to_ansi(char* dst, const char* src, size_t length);

// UTF-8 to ANSI: writes at most capacity bytes to dst and returns the length written.
// A character that ANSI cannot hold becomes "_"; a malformed sequence becomes "_" per byte.
// dst may equal src (the result is never longer than the source).
size_t utf8_to_ansi(char* dst, size_t capacity, const char* src, size_t length);

// ANSI to the form a console shows: UTF-8 on POSIX terminals, the OEM code page on a
// Windows console. Writes at most capacity - 1 bytes and a terminator; returns the length.
size_t ansi_to_console(char* dst, size_t capacity, const char* src, size_t length);

// ANSI to code page 437, exactly: false when a character has no equal in 437 (no best
// fit; that character's byte is then "_"). dst may equal src. Writers of ZIP names use
// it to decide between a 437 name and a UTF-8 one.
bool ansi_to_oem437(char* dst, const char* src, size_t length);

// ANSI to UTF-8: writes at most capacity bytes (a character takes up to 3) and returns
// the length written; a character that does not fit whole is left out with the rest.
size_t ansi_to_utf8(char* dst, size_t capacity, const char* src, size_t length);

}  // namespace cp
