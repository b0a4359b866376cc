// Linked into the inflate benchmark where it has libdeflate (natively, and in the 32-bit
// x86 Linux build of scripts/bench-inflate-i686.sh). With QVSFX_BENCH_LIBDEFLATE_NO_BMI2
// set in the environment, libdeflate is made to run its generic decoder in place of the
// one it compiles for processors with BMI2, as on a processor without BMI2: the peer of
// the product's generic loop (the 32-bit build's only one). libdeflate chooses by a
// feature word it fills on first use; this fills it first and clears the BMI2 bit (0x10
// in Debian's libdeflate 1.14, checked with a debugger: the generic decoder then runs).
// The symbols are weak, so a libdeflate without them links and runs as it is.
#include <cstdint>
#include <cstdlib>

extern "C" {
extern uint32_t libdeflate_x86_cpu_features __attribute__((weak));
void libdeflate_init_x86_cpu_features() __attribute__((weak));
}

namespace {

constexpr uint32_t kLibdeflateBmi2Bit = 0x10;

__attribute__((constructor)) void clear_bmi2_when_asked() {
    if (std::getenv("QVSFX_BENCH_LIBDEFLATE_NO_BMI2") == nullptr) return;
    if (&libdeflate_x86_cpu_features == nullptr || libdeflate_init_x86_cpu_features == nullptr) return;
    libdeflate_init_x86_cpu_features();
    libdeflate_x86_cpu_features &= ~kLibdeflateBmi2Bit;
}

}  // namespace
