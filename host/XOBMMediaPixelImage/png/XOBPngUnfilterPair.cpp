#include "XOBPngUnfilter.h"

#include "XOBPngFormat.h"
#include "XOBPngUnfilterSse2.h"

namespace {

#if XOB_PNG_UNFILTER_SSE2

using namespace xob_png_sse2;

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

#endif  // XOB_PNG_UNFILTER_SSE2

constexpr auto kPaeth = static_cast<unsigned>(XOBPngFilter::kPaeth);

}  // namespace

bool XOBUnfilterPngRowPair(unsigned filterType0, const unsigned char* filtered0,
                           unsigned filterType1, const unsigned char* filtered1,
                           const unsigned char* previous, unsigned char* row0, unsigned char* row1,
                           std::size_t rowBytes, int stride) noexcept {
#if XOB_PNG_UNFILTER_SSE2
    if (filterType0 == kPaeth && filterType1 == kPaeth && rowBytes >= 2 * std::size_t(stride)) {
        if (stride == 4) {
            PaethPair<4>(filtered0, filtered1, previous, row0, row1, rowBytes);
            return true;
        }
        if (stride == 3) {
            PaethPair<3>(filtered0, filtered1, previous, row0, row1, rowBytes);
            return true;
        }
    }
#endif
    return XOBUnfilterPngRow(filterType0, filtered0, previous, row0, rowBytes, stride) &&
           XOBUnfilterPngRow(filterType1, filtered1, row0, row1, rowBytes, stride);
}
