// Programs here carry no resources: every lookup finds nothing.
#include "platform/resources.h"

namespace res {

Handle res_find(Handle, uint16_t, const char*) { return 0; }
uint32_t res_size(Handle, Handle) { return 0; }
Handle res_load(Handle, Handle) { return 0; }
const void* res_lock(Handle) { return nullptr; }
void res_free(Handle) {}

}  // namespace res
