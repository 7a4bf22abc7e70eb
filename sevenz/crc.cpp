// CRC-32 of members as they are read. liblzma's own is table-driven, and checking every byte of the
// sound archive with it cost a twentieth of reading it; on processors with carry-less multiply the
// bulk of the data is folded 64 bytes at a time instead, and liblzma's takes the ends.

#include <lzma.h>

#include <cstring>

#include "sevenz/detail.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace sevenz::detail {

namespace {

#if defined(__x86_64__)

// Folds 16-byte blocks (at least four of them) of the reflected CRC-32 with the polynomial
// 0xEDB88320, over the register as it stands between the usual inversions. The constants are
// x^(k) mod P for the fold distances used, bit-reflected: 512 +/- 32 and 128 +/- 32 bits for the
// folds, 64 for the last one, and P and floor(x^64 / P) for the Barrett reduction.
#define GRAVINDOR_CLMUL __attribute__((target("pclmul,sse4.1")))

GRAVINDOR_CLMUL inline __m128i load(const std::uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

GRAVINDOR_CLMUL inline __m128i fold(__m128i x, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

GRAVINDOR_CLMUL std::uint32_t fold_blocks(std::uint32_t crc, const std::uint8_t* p, std::size_t blocks) {
    const __m128i k_512 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    const __m128i k_128 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    const __m128i k_64 = _mm_set_epi64x(0, 0x163cd6124);
    const __m128i poly = _mm_set_epi64x(0x1f7011641, 0x1db710641);
    const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);

    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
    p += 64;
    blocks -= 4;
    for (; blocks >= 4; blocks -= 4, p += 64) {
        x0 = _mm_xor_si128(fold(x0, k_512), load(p));
        x1 = _mm_xor_si128(fold(x1, k_512), load(p + 16));
        x2 = _mm_xor_si128(fold(x2, k_512), load(p + 32));
        x3 = _mm_xor_si128(fold(x3, k_512), load(p + 48));
    }
    __m128i x = _mm_xor_si128(fold(x0, k_128), x1);
    x = _mm_xor_si128(fold(x, k_128), x2);
    x = _mm_xor_si128(fold(x, k_128), x3);
    for (; blocks > 0; --blocks, p += 16) x = _mm_xor_si128(fold(x, k_128), load(p));

    // 128 bits to 64, then to 32 (each step also appends the 32 zero bits the CRC is defined with).
    x = _mm_xor_si128(_mm_srli_si128(x, 8), _mm_clmulepi64_si128(k_128, x, 0x01));
    x = _mm_xor_si128(_mm_srli_si128(x, 4), _mm_clmulepi64_si128(_mm_and_si128(x, low32), k_64, 0x00));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, low32), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
    return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(t, x), 1));
}

bool has_carryless_multiply() {
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return has;
}

#endif

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> data, std::uint32_t crc) {
#if defined(__x86_64__)
    constexpr std::size_t smallest = 256;  // below this the table is as quick
    if (data.size() >= smallest && has_carryless_multiply()) {
        const std::size_t bulk = data.size() & ~std::size_t{15};
        crc = ~fold_blocks(~crc, data.data(), bulk / 16);
        return lzma_crc32(data.data() + bulk, data.size() - bulk, crc);
    }
#endif
    return lzma_crc32(data.data(), data.size(), crc);
}

}  // namespace sevenz::detail
