// No registry here: no key is ever found.
#include "platform/registry.h"
#include "platform/sys_errors.h"

namespace reg {

uint32_t reg_open_user_key(const char*, Key*) { return sys::ERROR_FILE_NOT_FOUND_CODE; }
uint32_t reg_query_value(Key, const char*, void*, uint32_t*) { return sys::ERROR_FILE_NOT_FOUND_CODE; }
uint32_t reg_close_key(Key) { return sys::ERROR_INVALID_HANDLE_CODE; }

}  // namespace reg
