#include "platform/temp_names.h"

#include <atomic>
#include <cstdio>

#include "common/paths.h"

namespace fs {

uint32_t next_temp_number() {
    // Started at the first call from the process and the clock, so that two processes
    // working in one folder seldom try the same names; a name in use is skipped either
    // way. (Constant-initialized, so that no guard is needed for it.)
    static std::atomic<uint32_t> next{0};
    uint32_t n = next.fetch_add(1, std::memory_order_relaxed);
    if (n == 0) {
        n = temp_number_seed();
        next.store(n + 1, std::memory_order_relaxed);
    }
    n &= 0xFFFF;
    return n != 0 ? n : 1;
}

bool temp_name_candidate(char* out, const char* folder, const char* prefix, uint32_t number) {
    const int n = std::snprintf(out, kPathMax, "%s%.3s%X.TMP", folder, prefix, number);
    return n > 0 && n < static_cast<int>(kPathMax);
}

}  // namespace fs
