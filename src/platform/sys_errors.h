#pragma once
// System error codes the engine tests, with the values Windows gives them.
// The POSIX layer maps errno onto these so the engine sees one vocabulary.
#include <cstdint>

namespace sys {

constexpr uint32_t ERROR_SUCCESS_CODE = 0;
constexpr uint32_t ERROR_FILE_NOT_FOUND_CODE = 2;
constexpr uint32_t ERROR_PATH_NOT_FOUND_CODE = 3;
constexpr uint32_t ERROR_TOO_MANY_OPEN_FILES_CODE = 4;
constexpr uint32_t ERROR_ACCESS_DENIED_CODE = 5;
constexpr uint32_t ERROR_INVALID_HANDLE_CODE = 6;
constexpr uint32_t ERROR_NOT_ENOUGH_MEMORY_CODE = 8;
constexpr uint32_t ERROR_NO_MORE_FILES_CODE = 18;
constexpr uint32_t ERROR_WRITE_PROTECT_CODE = 19;
constexpr uint32_t ERROR_NOT_READY_CODE = 21;
constexpr uint32_t ERROR_HANDLE_DISK_FULL_CODE = 39;
constexpr uint32_t ERROR_FILE_EXISTS_CODE = 80;
constexpr uint32_t ERROR_INVALID_PARAMETER_CODE = 87;
constexpr uint32_t ERROR_DISK_FULL_CODE = 112;
constexpr uint32_t ERROR_INVALID_NAME_CODE = 123;
constexpr uint32_t ERROR_DIR_NOT_EMPTY_CODE = 145;
constexpr uint32_t ERROR_ALREADY_EXISTS_CODE = 183;
constexpr uint32_t ERROR_FILENAME_EXCED_RANGE_CODE = 206;

}  // namespace sys
