#pragma once
// Member names are UTF-8 everywhere inside the programs. These helpers check UTF-8,
// turn code page 437 (the OEM set of DOS and Windows ZIP writers) into it, and cut a
// UTF-8 text without splitting a character.
#include <cstddef>
#include <cstdint>

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing
// above U+10FFFF).
bool utf8_valid(const uint8_t* text, size_t length);
// True when every byte is below 0x80.
bool ascii_only(const uint8_t* text, size_t length);
// Writes the UTF-8 form of the character u (at most U+10FFFF) to out, which holds at
// least 4 bytes; returns its length.
size_t utf8_put(char* out, uint32_t u);
// Writes the UTF-8 form of the code page 437 bytes to out, which holds at least
// 3 * length bytes; returns the length written. Bytes below 0x80 stay as they are.
size_t cp437_to_utf8(char* out, const uint8_t* text, size_t length);
// The longest leading part of text (length bytes) of at most limit bytes that ends on a
// character boundary.
size_t utf8_cut(const char* text, size_t length, size_t limit);
// Decodes one character at text[*at] (length bytes) and moves *at past it; a byte that
// starts no well-formed character is returned as -1 and *at moves by one.
long utf8_next(const uint8_t* text, size_t length, size_t* at);
