/*
 * Wraps the Win32 resource calls in plain Handle values: the handle found by number and type gives
 * the size and is what gets loaded, and the loaded handle is then locked to reach the bytes.
 */
#include <windows.h>

#include "platform/resources.h"

namespace res {

namespace {

HMODULE module_of(Handle module) { return reinterpret_cast<HMODULE>(module); }

}  // namespace

Handle res_find(Handle module, uint16_t id, const char* type) {
    return reinterpret_cast<Handle>(FindResourceA(module_of(module), MAKEINTRESOURCEA(id), type));
}

uint32_t res_size(Handle module, Handle found) {
    return SizeofResource(module_of(module), reinterpret_cast<HRSRC>(found));
}

Handle res_load(Handle module, Handle found) {
    return reinterpret_cast<Handle>(LoadResource(module_of(module), reinterpret_cast<HRSRC>(found)));
}

// The pointer leads into the module's own image, so it must not outlive the module.
const void* res_lock(Handle loaded) { return LockResource(reinterpret_cast<HGLOBAL>(loaded)); }

void res_free(Handle loaded) { FreeResource(reinterpret_cast<HGLOBAL>(loaded)); }

}  // namespace res
