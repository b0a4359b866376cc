#pragma once
// Resources of a program module: find, size, load and lock a data block. On systems
// without resources every lookup finds nothing.
#include <cstdint>

namespace res {

using Handle = intptr_t;

// module 0 is the program's own. Each returns 0 when its step failed.
Handle res_find(Handle module, uint16_t id, const char* type);
uint32_t res_size(Handle module, Handle found);
Handle res_load(Handle module, Handle found);
const void* res_lock(Handle loaded);
void res_free(Handle loaded);

}  // namespace res
