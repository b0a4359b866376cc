#pragma once
// Temporary names "<folder>/<prefix>XXXX.TMP" for the file layer's own use: the candidates
// that fs_move_to_temp_name (and fs_temp_file_name outside Windows) try one by one.
#include <cstdint>

namespace fs {

// The number of the next name to try, 1 to 0xFFFF. One count for the process, so that a
// name tried once (and perhaps still in use) is not tried again by the next call, nor by
// another thread at the same time.
uint32_t next_temp_number();
// Where the count starts: the process's number and the clock (each system's own file).
uint32_t temp_number_seed();

// "<folder><prefix>%X.TMP" in out (kPathMax), folder with its final separator (or empty),
// at most 3 characters of prefix. False when the name does not fit.
bool temp_name_candidate(char* out, const char* folder, const char* prefix, uint32_t number);

}  // namespace fs
