// The short-date order from the user's "Control Panel\International" registry key.
#include <windows.h>

#include "platform/regional.h"

namespace region {

char date_order() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\International", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return '0';
    // "iDate" holds one digit; 5 bytes leave room for a longer value's start.
    char value[5] = {};
    DWORD size = sizeof value;
    LONG status = RegQueryValueExA(key, "iDate", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || size == 0) return '0';
    return value[0];
}

}  // namespace region
