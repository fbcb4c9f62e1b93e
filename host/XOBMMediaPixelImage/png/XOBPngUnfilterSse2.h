#ifndef XOB_PNG_UNFILTER_SSE2_H
#define XOB_PNG_UNFILTER_SSE2_H

// Building blocks of the SSE2 filter routines, shared by the one-row and the
// two-row ones; internal to the unfilter files.

// The Sub, Average and Paeth filters chain every byte to the byte one pixel to
// its left, so a row cannot be vectorised across pixels; with SSE2 a whole
// pixel of 3 to 8 bytes moves through each step at once instead. Define
// XOB_PNG_NO_SIMD to build the portable loops alone.
#if defined(__SSE2__) && defined(__x86_64__) && !defined(XOB_PNG_NO_SIMD)
#define XOB_PNG_UNFILTER_SSE2 1
#include <emmintrin.h>
#else
#define XOB_PNG_UNFILTER_SSE2 0
#endif

#if XOB_PNG_UNFILTER_SSE2

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace xob_png_sse2 {

using Byte = unsigned char;

// Pixels of 3 and 6 bytes are moved as 4 and 8: the extra byte read belongs to
// the row (the next pixel), and the extra byte written is the next pixel's,
// written again in the next step. Only the last pixel, where that byte lies
// past the row, is moved byte-exact.
template <int S>
constexpr std::size_t kWideBytes = S == 3   ? 4
                                   : S == 6 ? 8
                                            : S;

template <int S, bool Wide>
inline __m128i LoadPixel(const Byte* bytes) {
    constexpr std::size_t kBytes = Wide ? kWideBytes<S> : S;
    if constexpr (kBytes == 4) {
        std::uint32_t value;
        std::memcpy(&value, bytes, 4);
        return _mm_cvtsi32_si128(static_cast<int>(value));
    } else if constexpr (kBytes == 8) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
    } else {
        std::uint64_t value = 0;
        std::memcpy(&value, bytes, kBytes);
        return _mm_cvtsi64_si128(static_cast<long long>(value));
    }
}

template <int S, bool Wide>
inline void StorePixel(Byte* bytes, __m128i pixel) {
    constexpr std::size_t kBytes = Wide ? kWideBytes<S> : S;
    if constexpr (kBytes == 4) {
        const auto value = static_cast<std::uint32_t>(_mm_cvtsi128_si32(pixel));
        std::memcpy(bytes, &value, 4);
    } else if constexpr (kBytes == 8) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes), pixel);
    } else {
        const auto value = static_cast<std::uint64_t>(_mm_cvtsi128_si64(pixel));
        std::memcpy(bytes, &value, kBytes);
    }
}

// Calls step(offset, std::bool_constant<Wide>) for each pixel of the row.
template <int S, typename Step>
inline void ForEachPixel(std::size_t size, Step step) {
    std::size_t i = 0;
    for (; i + kWideBytes<S> <= size; i += S) step(i, std::true_type{});
    for (; i < size; i += S) step(i, std::false_type{});
}

// One Paeth step in 16-bit lanes: the pixel whose stored bytes are `delta`,
// given its neighbours left, up and up-left. Each step waits for the one to its
// left, so the work that needs only the row above (the distance of the up-left
// byte from the up byte, and 2 * upLeft - up) stays off that chain, and the
// choice is made with comparisons and masks rather than by finding the
// smallest distance first.
inline __m128i PaethStep(__m128i left, __m128i up, __m128i upLeft, __m128i delta) {
    const auto absolute = [](__m128i x, __m128i negated) { return _mm_max_epi16(x, negated); };
    // |p - left|, |p - up| and |p - upLeft| for p = left + up - upLeft.
    const __m128i byLeft = absolute(_mm_sub_epi16(up, upLeft), _mm_sub_epi16(upLeft, up));
    const __m128i mirrored = _mm_sub_epi16(_mm_add_epi16(upLeft, upLeft), up);
    const __m128i byUp = absolute(_mm_sub_epi16(left, upLeft), _mm_sub_epi16(upLeft, left));
    const __m128i byUpLeft = absolute(_mm_sub_epi16(left, mirrored), _mm_sub_epi16(mirrored, left));
    // Ties go to left, then up, as the format requires.
    const __m128i notLeft =
        _mm_or_si128(_mm_cmpgt_epi16(byLeft, byUp), _mm_cmpgt_epi16(byLeft, byUpLeft));
    const __m128i takeUpLeft = _mm_cmpgt_epi16(byUp, byUpLeft);
    const __m128i upOrUpLeft =
        _mm_xor_si128(up, _mm_and_si128(_mm_xor_si128(up, upLeft), takeUpLeft));
    const __m128i nearest =
        _mm_or_si128(_mm_and_si128(notLeft, upOrUpLeft), _mm_andnot_si128(notLeft, left));
    // Both high bytes are zero, so a byte-wise add wraps the sum as the
    // filter does and leaves them zero, a step shorter than add and mask.
    return _mm_add_epi8(nearest, delta);
}

}  // namespace xob_png_sse2

#endif  // XOB_PNG_UNFILTER_SSE2

#endif
