#pragma once
// Texts that come from an archive (member names, the authenticity owner) reach the
// terminal only in a form that cannot act on it: a control character could otherwise
// forge an "OK" line (CR, LF), rewrite the screen or set the window title (ESC), or
// ring the bell (BEL).
#include <cstddef>
#include <string>

// Copies the UTF-8 text src (length bytes) into dst with every control character
// written as "\x" and two lower-case hex digits per byte: the C0 controls 0x01 to 0x1F,
// DEL 0x7F, the C1 controls U+0080 to U+009F (among them the string introducers DCS and
// OSC), and any byte that starts no well-formed character. A member name never holds
// "\" (it became "/" when the name entered the engine), so the form cannot be mistaken
// for a name's own text. Writes at most capacity - 1 bytes and a terminator, never half
// an escape or half a character; returns the length written.
size_t escape_controls(char* dst, size_t capacity, const char* src, size_t length);
// The same form of text (length bytes) as a new string, whole.
std::string escaped_controls(const char* text, size_t length);
