#pragma once
// Texts that come from an archive (member names, the authenticity owner) reach the
// terminal only in a form that cannot act on it: a control character could otherwise
// forge an "OK" line (CR, LF), rewrite the screen or set the window title (ESC), or
// ring the bell (BEL).
#include <cstddef>

// Copies the ANSI text src (length bytes) into dst with every control character written
// as "\x" and two lower-case hex digits: the C0 controls 0x01 to 0x1F, DEL 0x7F, and the
// five bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which code page 1252 leaves unassigned and
// which therefore reach a UTF-8 terminal as the C1 controls U+0081 to U+009D (among them
// the string introducers DCS and OSC). A member name never holds "\" (it became "/" when
// the name entered the engine), so the form cannot be mistaken for a name's own text.
// Writes at most capacity - 1 bytes and a terminator, never half an escape; returns the
// length written.
size_t escape_controls(char* dst, size_t capacity, const char* src, size_t length);
