// CRC-32 by folding with carry-less multiplication (PCLMULQDQ), for x86 processors that
// have it; crc32_update (crc32.cpp) calls it for long pieces when the processor says so.
//
// The CRC of a message is its remainder modulo P, the polynomial 0x104C11DB7 (bit-
// reflected: bit 0 of each byte is the highest power). A 128-bit block B followed by n
// more bits of message contributes B x^n mod P; folding replaces B by a block that
// contributes the same, computed from its two halves with one carry-less product each:
// B_low x^(n+64) + B_high x^n = B_low (x^(n+64) mod P) + B_high (x^n mod P) modulo P,
// the results 96 bits wide. So a block can be carried any distance ahead and XOR-ed into
// the data there. Eight accumulators take eight consecutive blocks and each is folded
// 1,024 bits ahead per step, which keeps eight independent chains of multiplications in
// flight; at the end they are folded into one, one block apart, the one block is reduced
// to 64 bits and then to 32 bits by Barrett reduction (a multiplication by the quotient
// x^64 / P and one by P), as Intel's paper "Fast CRC Computation for Generic Polynomials
// Using PCLMULQDQ Instruction" describes.
//
// The functions carry a target attribute, so that only they use the instructions: the
// rest of the program, and the 32-bit Windows build as a whole, still runs on processors
// without them. Which one runs is decided from the CPUID feature bits.
#include "common/crc32_pclmul.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cpuid.h>
#include <immintrin.h>

namespace {

constexpr uint64_t kPolynomial = 0x104C11DB7u;  // x^32 + ... + 1, highest power first

constexpr uint64_t reflect(uint64_t v, unsigned bits) {
    uint64_t r = 0;
    for (unsigned i = 0; i < bits; ++i)
        if ((v >> i) & 1u) r |= uint64_t(1) << (bits - 1 - i);
    return r;
}

// x^n mod P in the reflected order of the data, as the multiplier of a half block: the
// 32 remainder bits reversed, and one place higher, because the product of two reflected
// values comes out one bit lower than the product of the values.
constexpr uint64_t power_mod(unsigned n) {
    uint64_t r = 1;
    for (unsigned i = 0; i < n; ++i) {
        r <<= 1;
        if ((r >> 32) & 1u) r ^= kPolynomial;
    }
    return reflect(r, 32) << 1;
}

// floor(x^64 / P), 33 bits, reflected: Barrett reduction's quotient, by long division.
constexpr uint64_t barrett_quotient() {
    uint64_t quotient = 0, rest = 0;
    for (int bit = 64; bit >= 0; --bit) {
        rest = rest << 1 | (bit == 64 ? 1u : 0u);
        if ((rest >> 32) & 1u) {
            rest ^= kPolynomial;
            quotient |= uint64_t(1) << bit;
        }
    }
    return reflect(quotient, 33);
}

// Multipliers for folding a block `bits` ahead: the low half is x^(bits+32) and the high
// half x^(bits-32) from the block's end (the 32 are the CRC's own degree).
struct FoldConstants {
    uint64_t low, high;
};
constexpr FoldConstants fold_ahead(unsigned bits) { return {power_mod(bits + 32), power_mod(bits - 32)}; }

constexpr FoldConstants kFold8 = fold_ahead(8 * 128);
constexpr FoldConstants kFold1 = fold_ahead(128);
constexpr uint64_t kFold64 = power_mod(64);  // the low 32 bits of a 64-bit remainder, 32 ahead
constexpr uint64_t kBarrettQuotient = barrett_quotient();
constexpr uint64_t kReflectedPolynomial = reflect(kPolynomial, 33);

#define QVSFX_PCLMUL_TARGET __attribute__((target("pclmul,sse4.1")))

QVSFX_PCLMUL_TARGET inline __m128i constants(FoldConstants c) {
    return _mm_set_epi64x(static_cast<long long>(c.high), static_cast<long long>(c.low));
}

QVSFX_PCLMUL_TARGET inline __m128i load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The block `x` carried ahead by the distance that `k` was made for.
QVSFX_PCLMUL_TARGET inline __m128i fold(__m128i x, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

}  // namespace

bool crc32_pclmul_available() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    return (c & bit_PCLMUL) != 0 && (c & bit_SSE4_1) != 0;
}

QVSFX_PCLMUL_TARGET uint32_t crc32_pclmul_update(uint32_t crc, const uint8_t* p, size_t length) {
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
    __m128i x = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    if (length >= 8 * 16) {
        // Eight named accumulators: as an array the compiler keeps them in memory.
        const __m128i k8 = constants(kFold8);
        __m128i a0 = x, a1 = load(p + 16), a2 = load(p + 32), a3 = load(p + 48);
        __m128i a4 = load(p + 64), a5 = load(p + 80), a6 = load(p + 96), a7 = load(p + 112);
        p += 8 * 16;
        length -= 8 * 16;
        for (; length >= 8 * 16; p += 8 * 16, length -= 8 * 16) {
            a0 = _mm_xor_si128(fold(a0, k8), load(p));
            a1 = _mm_xor_si128(fold(a1, k8), load(p + 16));
            a2 = _mm_xor_si128(fold(a2, k8), load(p + 32));
            a3 = _mm_xor_si128(fold(a3, k8), load(p + 48));
            a4 = _mm_xor_si128(fold(a4, k8), load(p + 64));
            a5 = _mm_xor_si128(fold(a5, k8), load(p + 80));
            a6 = _mm_xor_si128(fold(a6, k8), load(p + 96));
            a7 = _mm_xor_si128(fold(a7, k8), load(p + 112));
        }
        const __m128i k1 = constants(kFold1);
        x = a0;
        x = _mm_xor_si128(fold(x, k1), a1);
        x = _mm_xor_si128(fold(x, k1), a2);
        x = _mm_xor_si128(fold(x, k1), a3);
        x = _mm_xor_si128(fold(x, k1), a4);
        x = _mm_xor_si128(fold(x, k1), a5);
        x = _mm_xor_si128(fold(x, k1), a6);
        x = _mm_xor_si128(fold(x, k1), a7);
    } else {
        p += 16;
        length -= 16;
    }
    const __m128i k1 = constants(kFold1);
    for (; length >= 16; p += 16, length -= 16) x = _mm_xor_si128(fold(x, k1), load(p));

    // 128 bits to 64: the low half carried 64 bits ahead onto the high half.
    x = _mm_xor_si128(_mm_clmulepi64_si128(x, k1, 0x10), _mm_srli_si128(x, 8));
    // 64 to 32 significant bits in the upper part: the low 32 carried 32 ahead.
    const __m128i k64 = _mm_set_epi64x(0, static_cast<long long>(kFold64));
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, mask32), k64, 0x00), _mm_srli_si128(x, 4));
    // Barrett: q = (low 32 bits x quotient) mod x^32, remainder = x + q x P, in bits 32-63.
    const __m128i barrett =
        _mm_set_epi64x(static_cast<long long>(kBarrettQuotient), static_cast<long long>(kReflectedPolynomial));
    __m128i q = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x, mask32), barrett, 0x10), mask32);
    x = _mm_xor_si128(x, _mm_clmulepi64_si128(q, barrett, 0x00));
    return static_cast<uint32_t>(_mm_extract_epi32(x, 1));
}

#else

bool crc32_pclmul_available() { return false; }
uint32_t crc32_pclmul_update(uint32_t crc, const uint8_t*, size_t) { return crc; }

#endif
