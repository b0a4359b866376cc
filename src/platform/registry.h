#pragma once
// Reading values of the current user's registry. Results are the system's error codes
// (0 for success). Systems without a registry find no key.
#include <cstdint>

namespace reg {

using Key = intptr_t;

// Opens HKEY_CURRENT_USER\path for querying values.
uint32_t reg_open_user_key(const char* path, Key* key);
// Reads value name into buffer (capacity in *size; buffer null asks only for the size);
// *size becomes the value's size.
uint32_t reg_query_value(Key key, const char* name, void* buffer, uint32_t* size);
uint32_t reg_close_key(Key key);

}  // namespace reg
