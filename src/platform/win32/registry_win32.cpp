/*
 * Gives read access to the current user's registry by open, query and close, where a key from the
 * first call serves the second until the third releases it; each returns the Win32 status, 0 for
 * success.
 */
#include <windows.h>

#include "platform/registry.h"

namespace reg {

uint32_t reg_open_user_key(const char* path, Key* key) {
    HKEY k = nullptr;
    LONG status = RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE, &k);
    *key = reinterpret_cast<Key>(k);
    return static_cast<uint32_t>(status);
}

uint32_t reg_query_value(Key key, const char* name, void* buffer, uint32_t* size) {
    DWORD n = *size;
    LONG status = RegQueryValueExA(reinterpret_cast<HKEY>(key), name, nullptr, nullptr,
                                   static_cast<BYTE*>(buffer), &n);
    *size = n;
    return static_cast<uint32_t>(status);
}

uint32_t reg_close_key(Key key) { return static_cast<uint32_t>(RegCloseKey(reinterpret_cast<HKEY>(key))); }

}  // namespace reg
