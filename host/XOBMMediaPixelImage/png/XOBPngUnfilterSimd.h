#ifndef XOB_PNG_UNFILTER_SIMD_H
#define XOB_PNG_UNFILTER_SIMD_H

// The SIMD filter routines, built once for each instruction set by the file
// that includes this one after defining XOB_PNG_SIMD_NAMESPACE, the namespace
// they go in, and XOB_PNG_SIMD_AVX2, whether AVX2 instructions may be used;
// internal to the unfilter files.

// The Sub, Average and Paeth filters chain every byte to the byte one pixel to
// its left, so a row cannot be vectorised across pixels; a whole pixel of 3 to
// 8 bytes moves through each step at once instead, and two Paeth rows go side
// by side.

#include <emmintrin.h>
#if XOB_PNG_SIMD_AVX2
#include <immintrin.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "XOBPngUnfilterRoutines.h"

namespace XOB_PNG_SIMD_NAMESPACE {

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
    // |p - left|, |p - up| and |p - upLeft| for p = left + up - upLeft.
    const __m128i mirrored = _mm_sub_epi16(_mm_add_epi16(upLeft, upLeft), up);
#if XOB_PNG_SIMD_AVX2
    const __m128i byLeft = _mm_abs_epi16(_mm_sub_epi16(up, upLeft));
    const __m128i byUp = _mm_abs_epi16(_mm_sub_epi16(left, upLeft));
    const __m128i byUpLeft = _mm_abs_epi16(_mm_sub_epi16(left, mirrored));
    // Ties go to left, then up, as the format requires.
    const __m128i upOrUpLeft = _mm_blendv_epi8(up, upLeft, _mm_cmpgt_epi16(byUp, byUpLeft));
    const __m128i notLeft = _mm_cmpgt_epi16(byLeft, _mm_min_epi16(byUp, byUpLeft));
    const __m128i nearest = _mm_blendv_epi8(left, upOrUpLeft, notLeft);
#else
    const auto absolute = [](__m128i x, __m128i negated) { return _mm_max_epi16(x, negated); };
    const __m128i byLeft = absolute(_mm_sub_epi16(up, upLeft), _mm_sub_epi16(upLeft, up));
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
#endif
    // Both high bytes are zero, so a byte-wise add wraps the sum as the
    // filter does and leaves them zero, a step shorter than add and mask.
    return _mm_add_epi8(nearest, delta);
}

void UpBlocks(const Byte* __restrict filtered, const Byte* __restrict previous,
              Byte* __restrict row, std::size_t size) {
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(filtered + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(previous + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_add_epi8(x, b));
    }
    for (; i < size; ++i) row[i] = static_cast<Byte>(filtered[i] + previous[i]);
}

// Sub on 4- and 8-byte pixels: a prefix sum over the pixels of 16 bytes at a
// time, plus the last pixel of the block before.
template <int S>
void SubBlocks(const Byte* __restrict filtered, Byte* __restrict row, std::size_t size) {
    __m128i left = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(filtered + i));
        if constexpr (S == 4) {
            x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
            x = _mm_add_epi8(x, _mm_slli_si128(x, 8));
            x = _mm_add_epi8(x, left);
            left = _mm_shuffle_epi32(x, _MM_SHUFFLE(3, 3, 3, 3));
        } else {
            x = _mm_add_epi8(x, _mm_slli_si128(x, 8));
            x = _mm_add_epi8(x, left);
            left = _mm_unpackhi_epi64(x, x);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), x);
    }
    for (; i < size; i += S) {
        left = _mm_add_epi8(LoadPixel<S, false>(filtered + i), left);
        StorePixel<S, false>(row + i, left);
    }
}

template <int S>
void SubPixels(const Byte* __restrict filtered, Byte* __restrict row, std::size_t size) {
    __m128i left = _mm_setzero_si128();
    ForEachPixel<S>(size, [&](std::size_t i, auto wide) {
        constexpr bool kWide = decltype(wide)::value;
        left = _mm_add_epi8(LoadPixel<S, kWide>(filtered + i), left);
        StorePixel<S, kWide>(row + i, left);
    });
}

// Average in 16-bit lanes, where the sum of left and up cannot overflow: a
// step of add, shift and byte-wise add (which leaves the high bytes zero).
template <int S>
void AveragePixels(const Byte* __restrict filtered, const Byte* __restrict previous,
                   Byte* __restrict row, std::size_t size) {
    const __m128i zero = _mm_setzero_si128();
    __m128i left = zero;
    ForEachPixel<S>(size, [&](std::size_t i, auto wide) {
        constexpr bool kWide = decltype(wide)::value;
        const __m128i up = _mm_unpacklo_epi8(LoadPixel<S, kWide>(previous + i), zero);
        const __m128i delta = _mm_unpacklo_epi8(LoadPixel<S, kWide>(filtered + i), zero);
        left = _mm_add_epi8(_mm_srli_epi16(_mm_add_epi16(left, up), 1), delta);
        StorePixel<S, kWide>(row + i, _mm_packus_epi16(left, left));
    });
}

// Paeth one pixel a step, in 16-bit lanes.
template <int S>
void PaethPixels(const Byte* __restrict filtered, const Byte* __restrict previous,
                 Byte* __restrict row, std::size_t size) {
    const __m128i zero = _mm_setzero_si128();
    __m128i left = zero;
    __m128i upLeft = zero;
    ForEachPixel<S>(size, [&](std::size_t i, auto wide) {
        constexpr bool kWide = decltype(wide)::value;
        const __m128i up = _mm_unpacklo_epi8(LoadPixel<S, kWide>(previous + i), zero);
        left =
            PaethStep(left, up, upLeft, _mm_unpacklo_epi8(LoadPixel<S, kWide>(filtered + i), zero));
        StorePixel<S, kWide>(row + i, _mm_packus_epi16(left, left));
        upLeft = up;
    });
}

// Two Paeth rows of at least two pixels: the low four 16-bit lanes carry pixel
// k of row 0 and the high four pixel k - 1 of row 1, whose up and up-left
// neighbours are the row-0 pixels of the step before and the one before that.
template <int S>
void PaethPair(const Byte* __restrict filtered0, const Byte* __restrict filtered1,
               const Byte* __restrict previous, Byte* __restrict row0, Byte* __restrict row1,
               std::size_t size) {
    const __m128i zero = _mm_setzero_si128();
    // Pixel 0 of row 0 has nothing to its left: its predictor is the byte above.
    const __m128i above = LoadPixel<S, true>(previous);
    const __m128i first = _mm_add_epi8(LoadPixel<S, true>(filtered0), above);
    StorePixel<S, true>(row0, first);
    // Pixel -1 of row 1, and the up-left of its pixel 0, are zeros.
    __m128i left = _mm_unpacklo_epi8(first, zero);
    __m128i upLeft = _mm_unpacklo_epi8(above, zero);
    const auto step = [&](__m128i up0, __m128i delta0, __m128i delta1) {
        const __m128i up = _mm_unpacklo_epi64(up0, left);
        left = PaethStep(left, up, upLeft, _mm_unpacklo_epi64(delta0, delta1));
        upLeft = up;
        return _mm_packus_epi16(left, left);
    };
    std::size_t i = S;
    const auto pixels = [&](auto wide) {
        constexpr bool kWide = decltype(wide)::value;
        for (; kWide ? i + kWideBytes<S> <= size : i < size; i += S) {
            const __m128i both =
                step(_mm_unpacklo_epi8(LoadPixel<S, kWide>(previous + i), zero),
                     _mm_unpacklo_epi8(LoadPixel<S, kWide>(filtered0 + i), zero),
                     _mm_unpacklo_epi8(LoadPixel<S, true>(filtered1 + i - S), zero));
            StorePixel<S, kWide>(row0 + i, both);
            StorePixel<S, true>(row1 + i - S, _mm_srli_si128(both, 4));
        }
    };
    pixels(std::true_type{});
    pixels(std::false_type{});
    // Row 1 ends one step later, with nothing left in row 0.
    const __m128i last =
        step(zero, zero, _mm_unpacklo_epi8(LoadPixel<S, false>(filtered1 + size - S), zero));
    StorePixel<S, false>(row1 + size - S, _mm_srli_si128(last, 4));
}

template <int S>
void Sub(const Byte* __restrict filtered, const Byte* __restrict, Byte* __restrict row,
         std::size_t size) {
    if constexpr (S == 4 || S == 8) {
        SubBlocks<S>(filtered, row, size);
    } else {
        SubPixels<S>(filtered, row, size);
    }
}

// Strides of one and two bytes are left to the portable loops.
constexpr XOBPngUnfilterRoutines kRoutines = {
    UpBlocks,
    {
        {nullptr, nullptr, Sub<3>, Sub<4>, Sub<6>, Sub<8>},
        {nullptr, nullptr, AveragePixels<3>, AveragePixels<4>, AveragePixels<6>, AveragePixels<8>},
        {nullptr, nullptr, PaethPixels<3>, PaethPixels<4>, PaethPixels<6>, PaethPixels<8>},
    },
    PaethPair<3>,
    PaethPair<4>,
};
}  // namespace XOB_PNG_SIMD_NAMESPACE

#endif
