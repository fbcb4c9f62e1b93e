#ifndef XOB_PNG_UNFILTER_SIMD_H
#define XOB_PNG_UNFILTER_SIMD_H

// The SIMD filter routines, built once for each instruction set by the file
// that includes this one after defining XOB_PNG_SIMD_NAMESPACE, the namespace
// they go in, and XOB_PNG_SIMD_AVX2, whether AVX2 instructions may be used;
// internal to the unfilter files.

// The Sub, Average and Paeth filters chain every byte to the byte one pixel to
// its left, so a row cannot be vectorised across pixels; a whole pixel of 3 to
// 8 bytes moves through each step at once instead, and two Paeth rows, or
// four rows of any filters, go side by side.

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

// Two Paeth rows of 8-byte pixels, which fill the eight 16-bit lanes: row 1
// runs a pixel behind row 0 in a chain of its own, taking as its up the row-0
// pixel the step before made, so that the two chains overlap.
inline void PaethPair8(const Byte* __restrict filtered0, const Byte* __restrict filtered1,
                       const Byte* __restrict previous, Byte* __restrict row0,
                       Byte* __restrict row1, std::size_t size) {
    const __m128i zero = _mm_setzero_si128();
    const auto load = [&](const Byte* bytes) {
        return _mm_unpacklo_epi8(LoadPixel<8, true>(bytes), zero);
    };
    __m128i left0 = zero;
    __m128i upLeft0 = zero;
    __m128i left1 = zero;
    __m128i upLeft1 = zero;
    __m128i above1 = zero;  // the row-0 pixel above row 1's next
    const auto stepRow1 = [&](std::size_t i) {
        left1 = PaethStep(left1, above1, upLeft1, load(filtered1 + i));
        StorePixel<8, true>(row1 + i, _mm_packus_epi16(left1, left1));
        upLeft1 = above1;
    };
    for (std::size_t i = 0; i < size; i += 8) {
        const __m128i up = load(previous + i);
        left0 = PaethStep(left0, up, upLeft0, load(filtered0 + i));
        StorePixel<8, true>(row0 + i, _mm_packus_epi16(left0, left0));
        upLeft0 = up;
        if (i > 0) stepRow1(i - 8);
        above1 = left0;
    }
    stepRow1(size - 8);
}

// Which predictor each 16-bit lane of a quad step takes, by row: Paeth lanes
// take PaethStep's; the others take their left byte, their up byte, both, or
// neither, and Average lanes half of what they take.
struct QuadMasks {
    __m128i paeth, left, up, average;
};

// The masks of a 128-bit half that holds a row of filter `low` and one of
// filter `high` (0 None, 1 Sub, 2 Up, 3 Average, 4 Paeth).
inline QuadMasks QuadMasksOf(unsigned low, unsigned high) {
    const auto lanes = [&](auto takes) {
        return _mm_set_epi64x(takes(high) ? -1 : 0, takes(low) ? -1 : 0);
    };
    return {
        lanes([](unsigned type) { return type == 4; }),
        lanes([](unsigned type) { return type == 1 || type == 3 || type == 4; }),
        lanes([](unsigned type) { return type == 2 || type == 3; }),
        lanes([](unsigned type) { return type == 3; }),
    };
}

inline __m128i Blend(__m128i a, __m128i b, __m128i takeB) {
#if XOB_PNG_SIMD_AVX2
    return _mm_blendv_epi8(a, b, takeB);
#else
    return _mm_xor_si128(a, _mm_and_si128(_mm_xor_si128(a, b), takeB));
#endif
}

inline __m128i Absolute(__m128i x) {
#if XOB_PNG_SIMD_AVX2
    return _mm_abs_epi16(x);
#else
    return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
#endif
}

// One step of any filter in each lane. A lane that is not Paeth has its
// distance by left cleared, so the Paeth choice falls to its own predictor.
inline __m128i QuadStep(__m128i left, __m128i up, __m128i upLeft, __m128i delta,
                        const QuadMasks& masks) {
    const __m128i byLeft = _mm_and_si128(Absolute(_mm_sub_epi16(up, upLeft)), masks.paeth);
    const __m128i byUp = Absolute(_mm_sub_epi16(left, upLeft));
    const __m128i byUpLeft =
        Absolute(_mm_add_epi16(_mm_sub_epi16(left, upLeft), _mm_sub_epi16(up, upLeft)));
    const __m128i upOrUpLeft = Blend(up, upLeft, _mm_cmpgt_epi16(byUp, byUpLeft));
    const __m128i notLeft = _mm_cmpgt_epi16(byLeft, _mm_min_epi16(byUp, byUpLeft));
    const __m128i sum = _mm_add_epi16(_mm_and_si128(left, masks.left), _mm_and_si128(up, masks.up));
    const __m128i own = Blend(sum, _mm_srli_epi16(sum, 1), masks.average);
    return _mm_add_epi8(Blend(own, upOrUpLeft, notLeft), delta);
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

// One step of four rows that all have filter `Same`, Paeth or Average, or of
// rows of any filters (`Same` 0) by their masks. Rows of one filter, the
// commonest quads by far, are spared the work of choosing between filters.
template <unsigned Same>
inline __m128i QuadStepOf(__m128i left, __m128i up, __m128i upLeft, __m128i delta,
                          const QuadMasks& masks) {
    if constexpr (Same == 4) {
        return PaethStep(left, up, upLeft, delta);
    } else if constexpr (Same == 3) {
        return _mm_add_epi8(_mm_srli_epi16(_mm_add_epi16(left, up), 1), delta);
    } else {
        return QuadStep(left, up, upLeft, delta, masks);
    }
}

// Four rows of 3- or 4-byte pixels, each with its own filter: at step t row k
// is at its pixel t - k, rows 0 and 1 in the low and high halves of `upper`,
// rows 2 and 3 in those of `lower`. A row's up neighbour is the pixel the row
// above had the step before, one half over, and its up-left the up of the
// step before; every move stays inside 128 bits. Rows before their first
// pixel, or past their last, run on zeros (which every filter keeps zero) and
// store nothing. The steps where every row is inside and has a byte past its
// pixel take the short path.
template <int S, unsigned Same>
void QuadRows(const unsigned* types, const Byte* const* filtered, const Byte* __restrict previous,
              Byte* const* rows, std::size_t size) {
    const QuadMasks upperMasks = QuadMasksOf(types[0], types[1]);
    const QuadMasks lowerMasks = QuadMasksOf(types[2], types[3]);
    const __m128i zero = _mm_setzero_si128();
    __m128i upper = zero, lower = zero, upperUpLeft = zero, lowerUpLeft = zero;
    // Takes the bytes above row 0's pixel and the four rows' stored bytes, 4
    // each; gives the four rows' new pixels, 4 bytes each.
    const auto step = [&](std::uint32_t above, __m128i deltas) {
        const __m128i aboveWide =
            _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(above)), zero);
        const __m128i upperUp = _mm_unpacklo_epi64(aboveWide, upper);
#if XOB_PNG_SIMD_AVX2
        const __m128i lowerUp = _mm_alignr_epi8(lower, upper, 8);
#else
        const __m128i lowerUp =
            _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(upper), _mm_castsi128_pd(lower), 1));
#endif
        upper = QuadStepOf<Same>(upper, upperUp, upperUpLeft, _mm_unpacklo_epi8(deltas, zero),
                                 upperMasks);
        lower = QuadStepOf<Same>(lower, lowerUp, lowerUpLeft, _mm_unpackhi_epi8(deltas, zero),
                                 lowerMasks);
        upperUpLeft = upperUp;
        lowerUpLeft = lowerUp;
        return _mm_packus_epi16(upper, lower);
    };
    // The four rows' new pixels, 4 bytes each.
    std::uint32_t out[4];
    const auto edgeStep = [&](std::ptrdiff_t t) {
        const __m128i deltas =
            _mm_setr_epi32(static_cast<int>(QuadLoad<S>(filtered[0], t, size)),
                           static_cast<int>(QuadLoad<S>(filtered[1], t - 1, size)),
                           static_cast<int>(QuadLoad<S>(filtered[2], t - 2, size)),
                           static_cast<int>(QuadLoad<S>(filtered[3], t - 3, size)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         step(QuadLoad<S>(previous, t, size), deltas));
        for (int k = 0; k < 4; ++k) QuadStore<S>(rows[k], t - k, size, out[k]);
    };
    const auto pixels = static_cast<std::ptrdiff_t>(size / S);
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
        std::uint32_t above;
        std::memcpy(&above, previous + t * S, 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         step(above, _mm_setr_epi32(load(0), load(1), load(2), load(3))));
        for (int k = 0; k < 4; ++k) std::memcpy(rows[k] + (t - k) * S, &out[k], 4);
    }
    for (; t < pixels + 3; ++t) edgeStep(t);
}

template <int S>
void Quad(const unsigned* types, const Byte* const* filtered, const Byte* __restrict previous,
          Byte* const* rows, std::size_t size) {
    const bool same = types[1] == types[0] && types[2] == types[0] && types[3] == types[0];
    if (same && types[0] == 4) {
        QuadRows<S, 4>(types, filtered, previous, rows, size);
    } else if (same && types[0] == 3) {
        QuadRows<S, 3>(types, filtered, previous, rows, size);
    } else {
        QuadRows<S, 0>(types, filtered, previous, rows, size);
    }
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
    PaethPair8,
    Quad<3>,
    Quad<4>,
};
}  // namespace XOB_PNG_SIMD_NAMESPACE

#endif
