#pragma once
// Path helpers that every part shares. Inside the engine "/" separates directories;
// backslashes are turned into "/" where names enter. Path buffers hold kPathMax
// characters, terminator included, as the system's own path buffers do.
#include <cstddef>

constexpr size_t kPathMax = 260;

// Copies a, then b, into out (kPathMax bytes), cut at kPathMax - 1 bytes but never inside
// a UTF-8 character; false when it was cut.
bool join_path(char* out, const char* a, const char* b);
// Turns every "\" of text into "/", in place; returns text.
char* slashes_forward(char* text);
// Ends a non-empty directory name with "/" (after turning its backslashes into "/"),
// when there is room in its kPathMax buffer; an empty name stays empty.
void end_with_slash(char* directory);
// True when a member name could leave the destination: it contains ":", begins with
// "/", or has a component of two or more dots.
bool name_leaves_destination(const char* name);
// Leaves out, in place, the components of a relative name that name no folder of their
// own: an empty one ("d//x") and "." ("./d/./x"), each before a "/". "d//./x.txt" becomes
// "d/x.txt", the file the system opens for it; a final "." or "/" stays, and a name
// that would become empty ("./") stays as it is.
void drop_empty_components(char* name);
