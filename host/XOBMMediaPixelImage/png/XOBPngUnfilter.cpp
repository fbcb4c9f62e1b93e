#include "XOBPngUnfilter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "XOBPngFormat.h"
#include "XOBPngUnfilterSse2.h"

namespace {

using Byte = unsigned char;
using RowFunction = void (*)(const Byte* __restrict, const Byte* __restrict, Byte* __restrict,
                             std::size_t);

void None(const Byte* __restrict filtered, const Byte* __restrict, Byte* __restrict row,
          std::size_t size) {
    std::memcpy(row, filtered, size);
}

template <int S>
void SubPortable(const Byte* __restrict filtered, Byte* __restrict row, std::size_t size) {
    const std::size_t head = size < S ? size : S;
    for (std::size_t i = 0; i < head; ++i) row[i] = filtered[i];
    for (std::size_t i = S; i < size; ++i) row[i] = static_cast<Byte>(filtered[i] + row[i - S]);
}

template <int S>
void AveragePortable(const Byte* __restrict filtered, const Byte* __restrict previous,
                     Byte* __restrict row, std::size_t size) {
    const std::size_t head = size < S ? size : S;
    for (std::size_t i = 0; i < head; ++i) {
        row[i] = static_cast<Byte>(filtered[i] + (previous[i] >> 1));
    }
    for (std::size_t i = S; i < size; ++i) {
        row[i] = static_cast<Byte>(filtered[i] + ((row[i - S] + previous[i]) >> 1));
    }
}

inline Byte PaethPredictor(int left, int up, int upLeft) {
    const int byLeft = std::abs(up - upLeft);
    const int byUp = std::abs(left - upLeft);
    const int byUpLeft = std::abs(left + up - 2 * upLeft);
    const int nearest = byLeft <= byUp && byLeft <= byUpLeft ? left
                        : byUp <= byUpLeft                   ? up
                                                             : upLeft;
    return static_cast<Byte>(nearest);
}

template <int S>
void PaethPortable(const Byte* __restrict filtered, const Byte* __restrict previous,
                   Byte* __restrict row, std::size_t size) {
    // With nothing to the left the predictor is always the byte above.
    const std::size_t head = size < S ? size : S;
    for (std::size_t i = 0; i < head; ++i) row[i] = static_cast<Byte>(filtered[i] + previous[i]);
    for (std::size_t i = S; i < size; ++i) {
        row[i] = static_cast<Byte>(filtered[i] +
                                   PaethPredictor(row[i - S], previous[i], previous[i - S]));
    }
}

#if XOB_PNG_UNFILTER_SSE2

using namespace xob_png_sse2;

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

template <int S>
void AveragePixels(const Byte* __restrict filtered, const Byte* __restrict previous,
                   Byte* __restrict row, std::size_t size) {
    const __m128i one = _mm_set1_epi8(1);
    __m128i left = _mm_setzero_si128();
    ForEachPixel<S>(size, [&](std::size_t i, auto wide) {
        constexpr bool kWide = decltype(wide)::value;
        const __m128i up = LoadPixel<S, kWide>(previous + i);
        // _mm_avg_epu8 rounds up; the filter rounds down.
        const __m128i mean =
            _mm_sub_epi8(_mm_avg_epu8(left, up), _mm_and_si128(_mm_xor_si128(left, up), one));
        left = _mm_add_epi8(LoadPixel<S, kWide>(filtered + i), mean);
        StorePixel<S, kWide>(row + i, left);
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

#endif  // XOB_PNG_UNFILTER_SSE2

void Up(const Byte* __restrict filtered, const Byte* __restrict previous, Byte* __restrict row,
        std::size_t size) {
#if XOB_PNG_UNFILTER_SSE2
    UpBlocks(filtered, previous, row, size);
#else
    for (std::size_t i = 0; i < size; ++i) row[i] = static_cast<Byte>(filtered[i] + previous[i]);
#endif
}

template <int S>
void Sub(const Byte* __restrict filtered, const Byte* __restrict, Byte* __restrict row,
         std::size_t size) {
#if XOB_PNG_UNFILTER_SSE2
    if constexpr (S == 4 || S == 8) {
        SubBlocks<S>(filtered, row, size);
        return;
    } else if constexpr (S >= 3) {
        SubPixels<S>(filtered, row, size);
        return;
    }
#endif
    SubPortable<S>(filtered, row, size);
}

template <int S>
void Average(const Byte* __restrict filtered, const Byte* __restrict previous, Byte* __restrict row,
             std::size_t size) {
#if XOB_PNG_UNFILTER_SSE2
    if constexpr (S >= 3) {
        AveragePixels<S>(filtered, previous, row, size);
        return;
    }
#endif
    AveragePortable<S>(filtered, previous, row, size);
}

template <int S>
void Paeth(const Byte* __restrict filtered, const Byte* __restrict previous, Byte* __restrict row,
           std::size_t size) {
#if XOB_PNG_UNFILTER_SSE2
    if constexpr (S >= 3) {
        PaethPixels<S>(filtered, previous, row, size);
        return;
    }
#endif
    PaethPortable<S>(filtered, previous, row, size);
}

// Strides 1, 2, 3, 4, 6 and 8 (5 and 7 do not occur) by the filters that chain
// along the row: Sub, Average and Paeth.
constexpr int kStrideSlot[9] = {-1, 0, 1, 2, 3, -1, 4, -1, 5};
int ChainedFilterSlot(unsigned filterType) {
    switch (static_cast<XOBPngFilter>(filterType)) {
        case XOBPngFilter::kSub:
            return 0;
        case XOBPngFilter::kAverage:
            return 1;
        default:
            return 2;
    }
}
constexpr RowFunction kChainedFilters[3][6] = {
    {Sub<1>, Sub<2>, Sub<3>, Sub<4>, Sub<6>, Sub<8>},
    {Average<1>, Average<2>, Average<3>, Average<4>, Average<6>, Average<8>},
    {Paeth<1>, Paeth<2>, Paeth<3>, Paeth<4>, Paeth<6>, Paeth<8>},
};

}  // namespace

bool XOBUnfilterPngRow(unsigned filterType, const unsigned char* filtered,
                       const unsigned char* previous, unsigned char* row, std::size_t rowBytes,
                       int stride) noexcept {
    switch (static_cast<XOBPngFilter>(filterType)) {
        case XOBPngFilter::kNone:
            None(filtered, previous, row, rowBytes);
            return true;
        case XOBPngFilter::kUp:
            Up(filtered, previous, row, rowBytes);
            return true;
        case XOBPngFilter::kSub:
        case XOBPngFilter::kAverage:
        case XOBPngFilter::kPaeth:
            kChainedFilters[ChainedFilterSlot(filterType)][kStrideSlot[stride]](filtered, previous,
                                                                                row, rowBytes);
            return true;
        default:
            return false;
    }
}
