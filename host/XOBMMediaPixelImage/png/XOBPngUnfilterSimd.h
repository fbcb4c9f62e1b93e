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

#if XOB_PNG_SIMD_AVX2
// The Paeth step of PaethStep on sixteen 16-bit lanes.
inline __m256i PaethStep(__m256i left, __m256i up, __m256i upLeft, __m256i delta) {
    const __m256i mirrored = _mm256_sub_epi16(_mm256_add_epi16(upLeft, upLeft), up);
    const __m256i byLeft = _mm256_abs_epi16(_mm256_sub_epi16(up, upLeft));
    const __m256i byUp = _mm256_abs_epi16(_mm256_sub_epi16(left, upLeft));
    const __m256i byUpLeft = _mm256_abs_epi16(_mm256_sub_epi16(left, mirrored));
    const __m256i upOrUpLeft = _mm256_blendv_epi8(up, upLeft, _mm256_cmpgt_epi16(byUp, byUpLeft));
    const __m256i notLeft = _mm256_cmpgt_epi16(byLeft, _mm256_min_epi16(byUp, byUpLeft));
    return _mm256_add_epi8(_mm256_blendv_epi8(left, upOrUpLeft, notLeft), delta);
}

// A pixel of an edge step of a quad, loaded or stored byte-exact in the low
// bytes of 4; nothing outside the row (a load gives zero).
template <int S>
inline std::uint32_t QuadLoad(const Byte* row, std::ptrdiff_t pixel, std::size_t size) {
    std::uint32_t value = 0;
    if (pixel < 0) return value;
    const std::size_t at = static_cast<std::size_t>(pixel) * S;
    if (at < size) std::memcpy(&value, row + at, S);
    return value;
}

template <int S>
inline void QuadStore(Byte* row, std::ptrdiff_t pixel, std::size_t size, std::uint32_t value) {
    if (pixel < 0) return;
    const std::size_t at = static_cast<std::size_t>(pixel) * S;
    if (at < size) std::memcpy(row + at, &value, S);
}

// Four Paeth rows of 3- or 4-byte pixels: 64-bit group k of the 256-bit state
// carries row k's pixel t - k at step t. Its up neighbour is row k - 1's
// pixel of the step before, group k - 1 of the state, and its up-left the up
// of the step before; rows before their first pixel, or past their last, run
// on zeros and store nothing. The steps where every row is inside and has a
// byte past its pixel take the short path.
template <int S>
void PaethQuad(const Byte* const* filtered, const Byte* __restrict previous, Byte* const* rows,
               std::size_t size) {
    const auto pixels = static_cast<std::ptrdiff_t>(size / S);
    __m256i left = _mm256_setzero_si256();
    __m256i upLeft = left;
    const auto step = [&](std::uint32_t up0, __m128i deltas) {
        const __m256i shifted = _mm256_permute4x64_epi64(left, _MM_SHUFFLE(2, 1, 0, 0));
        const __m256i above =
            _mm256_castsi128_si256(_mm_cvtepu8_epi16(_mm_cvtsi32_si128(static_cast<int>(up0))));
        const __m256i up = _mm256_blend_epi32(shifted, above, 0x03);
        left = PaethStep(left, up, upLeft, _mm256_cvtepu8_epi16(deltas));
        upLeft = up;
        return _mm256_packus_epi16(left, left);
    };
    const auto edgeStep = [&](std::ptrdiff_t t) {
        const __m128i deltas =
            _mm_setr_epi32(static_cast<int>(QuadLoad<S>(filtered[0], t, size)),
                           static_cast<int>(QuadLoad<S>(filtered[1], t - 1, size)),
                           static_cast<int>(QuadLoad<S>(filtered[2], t - 2, size)),
                           static_cast<int>(QuadLoad<S>(filtered[3], t - 3, size)));
        const __m256i out = step(QuadLoad<S>(previous, t, size), deltas);
        const __m128i low = _mm256_castsi256_si128(out);
        const __m128i high = _mm256_extracti128_si256(out, 1);
        QuadStore<S>(rows[0], t, size, static_cast<std::uint32_t>(_mm_cvtsi128_si32(low)));
        QuadStore<S>(rows[1], t - 1, size, static_cast<std::uint32_t>(_mm_extract_epi32(low, 1)));
        QuadStore<S>(rows[2], t - 2, size, static_cast<std::uint32_t>(_mm_cvtsi128_si32(high)));
        QuadStore<S>(rows[3], t - 3, size, static_cast<std::uint32_t>(_mm_extract_epi32(high, 1)));
    };
    // Row 0's pixel t has a byte past it up to here.
    const std::ptrdiff_t wideEnd = S == 4 ? pixels : pixels - 1;
    std::ptrdiff_t t = 0;
    for (; t < 3 || (t >= wideEnd && t < pixels + 3); ++t) edgeStep(t);
    for (; t < wideEnd; ++t) {
        const auto load = [&](int k) {
            std::uint32_t value;
            std::memcpy(&value, filtered[k] + (t - k) * S, 4);
            return static_cast<int>(value);
        };
        std::uint32_t up0;
        std::memcpy(&up0, previous + t * S, 4);
        const __m256i out = step(up0, _mm_setr_epi32(load(0), load(1), load(2), load(3)));
        const __m128i low = _mm256_castsi256_si128(out);
        const __m128i high = _mm256_extracti128_si256(out, 1);
        const auto store = [&](int k, int value) { std::memcpy(rows[k] + (t - k) * S, &value, 4); };
        store(0, _mm_cvtsi128_si32(low));
        store(1, _mm_extract_epi32(low, 1));
        store(2, _mm_cvtsi128_si32(high));
        store(3, _mm_extract_epi32(high, 1));
    }
    for (; t < pixels + 3; ++t) edgeStep(t);
}
#endif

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
#if XOB_PNG_SIMD_AVX2
    PaethQuad<3>,
    PaethQuad<4>,
#else
    nullptr,
    nullptr,
#endif
};
}  // namespace XOB_PNG_SIMD_NAMESPACE

#endif
