#pragma once
// Helpers shared by the POSIX implementation of the platform layer.
#include <ctime>
#include <string>

#include "platform/fs.h"

namespace posix {

// An engine path (UTF-8, "\" or "/") as the system takes it.
std::string to_system_path(const char* name);
// A system name (UTF-8) into dst (capacity bytes, always terminated, never cut inside
// a character).
void to_engine_name(char* dst, size_t capacity, const char* system_name);

// Records errno, mapped to the Win32 code, as the layer's last error. for_create_dir
// selects ERROR_ALREADY_EXISTS over ERROR_FILE_EXISTS for EEXIST.
void set_error_from_errno(int err, const std::string& system_path = {}, bool for_create_dir = false);
void set_error(uint32_t code);

uint32_t dos_from_unix(time_t t);
time_t unix_from_dos(uint32_t dos);

// The short-date order ('0' month first, '1' day first, '2' year first) that a
// strftime date format writes; '0' when it names no day, month or year.
char date_order_from_format(const char* format);

}  // namespace posix
