#include "XOBBmpVectorRows.h"

#ifdef XOB_BMP_VECTOR_ROWS
#include <immintrin.h>

#include <atomic>
#include <cstring>

#define XOB_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace {

// The low `count` bits set, for count in [0, 64].
std::uint64_t LowBits(std::int64_t count) {
    return count >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << count) - 1;
}

// 64 bytes for a vector permute, byte i being at(i).
struct ByteTable {
    alignas(64) unsigned char mBytes[64];
};
template <typename At>
constexpr ByteTable MakeTable(At at) {
    ByteTable table{};
    for (int i = 0; i < 64; ++i) table.mBytes[i] = static_cast<unsigned char>(at(i));
    return table;
}

// Byte 4i of the palette entries, for i in [0, 64): with a channel's place
// added, that channel of the entries in two vectors of 16.
constexpr ByteTable kEveryFourth = MakeTable([](int i) { return 4 * i; });

// Interleaving three channels into words works within 128-bit lanes, so 64
// indices are first put in the order that makes each of the four stores 16
// consecutive pixels: lane k of store j is indices 16j + 4k to 16j + 4k + 3,
// taken from bytes 16k + 4j on.
constexpr ByteTable kStoreOrder =
    MakeTable([](int i) { return 16 * (i % 16 / 4) + 4 * (i / 16) + i % 4; });

// Byte i of 16 RGBA pixels from 16 blue-green-red-alpha ones, within each
// 128-bit lane as a byte shuffle takes it.
constexpr ByteTable kRedBlueSwap =
    MakeTable([](int i) { return i % 4 == 3 ? i % 16 : i % 16 - i % 4 + 2 - i % 4; });

// Byte i of 16 RGBA pixels from 16 blue-green-red ones; the alpha bytes are
// not taken.
constexpr ByteTable kBgrSpread =
    MakeTable([](int i) { return i % 4 == 3 ? 0 : 3 * (i / 4) + 2 - i % 4; });

std::atomic<bool> gVectorRowsOn{true};

}  // namespace

bool XOBBmpHasVectorRows() noexcept {
    return gVectorRowsOn.load(std::memory_order_relaxed) && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi");
}

void XOBUseBmpVectorRows(bool use) noexcept { gVectorRowsOn.store(use, std::memory_order_relaxed); }

XOB_AVX512 void XOBSplitBmpPalette(const unsigned char* head, const XOBBmpLayout& layout,
                                   XOBBmpPalettePlanes& planes) {
    const unsigned char* entries = head + layout.mPaletteOffset;
    const std::size_t count = layout.mPaletteCount;
    if (layout.mPaletteEntrySize != 4) {  // OS/2 1.x, rare: byte by byte
        std::memset(planes.mPlanes, 0, sizeof planes.mPlanes);
        for (std::size_t i = 0; i < count; ++i, entries += layout.mPaletteEntrySize) {
            for (int channel = 0; channel < 3; ++channel) {
                planes.mPlanes[channel][i] = entries[2 - channel];
            }
        }
        return;
    }
    // Four vectors of 16 entries a block; those past the palette load as 0,
    // black. A permute reads its index's low 7 bits, so bytes 32 to 63 pick
    // the same 32 entries as bytes 0 to 31: the first two vectors' in the low
    // half of `low`, the last two's in the high half of `high`.
    constexpr __mmask64 kHighHalf = 0xffffffff00000000ull;
    const __m512i every4th = _mm512_load_si512(kEveryFourth.mBytes);
    for (std::size_t block = 0; block < 4; ++block) {
        __m512i sixteen[4];
        for (std::size_t j = 0; j < 4; ++j) {
            const std::size_t first = 64 * block + 16 * j;
            sixteen[j] = first < count
                             ? _mm512_maskz_loadu_epi8(
                                   LowBits(static_cast<std::int64_t>(4 * (count - first))),
                                   entries + 4 * first)
                             : _mm512_setzero_si512();
        }
        for (int channel = 0; channel < 3; ++channel) {
            // Blue first in the file.
            const __m512i index = _mm512_add_epi8(every4th, _mm512_set1_epi8(char(2 - channel)));
            const __m512i low = _mm512_permutex2var_epi8(sixteen[0], index, sixteen[1]);
            const __m512i high = _mm512_permutex2var_epi8(sixteen[2], index, sixteen[3]);
            _mm512_store_si512(planes.mPlanes[channel] + 64 * block,
                               _mm512_mask_blend_epi8(kHighHalf, low, high));
        }
    }
}

// 64 indices a step. Each channel is looked up in its plane's two halves by
// the low 7 bits and chosen by the high one.
XOB_AVX512 void XOBDecodeBmpIndexedRowVector(const unsigned char* source, std::int64_t width,
                                             const XOBBmpPalettePlanes& planes,
                                             unsigned char* out) {
    const __m512i reorder = _mm512_load_si512(kStoreOrder.mBytes);
    __m512i plane[3][4];
    for (int channel = 0; channel < 3; ++channel) {
        for (int quarter = 0; quarter < 4; ++quarter) {
            plane[channel][quarter] = _mm512_load_si512(planes.mPlanes[channel] + 64 * quarter);
        }
    }
    const __m512i opaque = _mm512_set1_epi8(char(0xff));
    for (std::int64_t x = 0; x < width; x += 64) {
        const std::int64_t count = width - x < 64 ? width - x : 64;
        // Masked loads and stores, slower, only at the row's end. (Below, a
        // two-source permute of one vector: the one-source form trips a false
        // uninitialised warning in GCC 12's headers.)
        const __m512i stored = count == 64 ? _mm512_loadu_si512(source + x)
                                           : _mm512_maskz_loadu_epi8(LowBits(count), source + x);
        const __m512i index = _mm512_permutex2var_epi8(stored, reorder, stored);
        const __mmask64 high = _mm512_movepi8_mask(index);
        __m512i channels[3];
        for (int channel = 0; channel < 3; ++channel) {
            const __m512i* p = plane[channel];
            channels[channel] =
                _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(p[0], index, p[1]),
                                       _mm512_permutex2var_epi8(p[2], index, p[3]));
        }
        const __m512i redGreenLow = _mm512_unpacklo_epi8(channels[0], channels[1]);
        const __m512i redGreenHigh = _mm512_unpackhi_epi8(channels[0], channels[1]);
        const __m512i blueAlphaLow = _mm512_unpacklo_epi8(channels[2], opaque);
        const __m512i blueAlphaHigh = _mm512_unpackhi_epi8(channels[2], opaque);
        const __m512i pixels[4] = {_mm512_unpacklo_epi16(redGreenLow, blueAlphaLow),
                                   _mm512_unpackhi_epi16(redGreenLow, blueAlphaLow),
                                   _mm512_unpacklo_epi16(redGreenHigh, blueAlphaHigh),
                                   _mm512_unpackhi_epi16(redGreenHigh, blueAlphaHigh)};
        unsigned char* to = out + 4 * x;
        if (count == 64) {
            for (int j = 0; j < 4; ++j) _mm512_storeu_si512(to + 64 * j, pixels[j]);
        } else {
            for (int j = 0; j < 4 && 16 * j < count; ++j) {
                const auto mask = static_cast<__mmask16>(LowBits(count - 16 * j));
                _mm512_mask_storeu_epi32(to + 64 * j, mask, pixels[j]);
            }
        }
    }
}

namespace {

// 16 blue-green-red pixels, the first 48 bytes of `bgr`, as RGBA: spread to
// 64 bytes by one permute, alpha kept from the opaque vector.
XOB_AVX512 __m512i SpreadBgr(__m512i bgr) {
    constexpr __mmask64 kColourBytes = 0x7777777777777777ull;
    return _mm512_mask_permutexvar_epi8(_mm512_set1_epi32(static_cast<int>(0xff000000u)),
                                        kColourBytes, _mm512_load_si512(kBgrSpread.mBytes), bgr);
}

// 16 blue-green-red-alpha words as RGBA: red and blue swap places by a byte
// shuffle.
XOB_AVX512 __m512i SwapRedBlue(__m512i bgra, __m512i alpha) {
    return _mm512_or_si512(_mm512_shuffle_epi8(bgra, _mm512_load_si512(kRedBlueSwap.mBytes)),
                           alpha);
}

}  // namespace

// 16 pixels a step. Masks only where a full load or store would pass the row's
// end: those are slower.
XOB_AVX512 void XOBDecodeBmpBgrRowsVector(const XOBBmpRowRun& run, std::int64_t width) {
    const std::int64_t last = width % 16 == 0 ? width - 16 : width - width % 16;
    const auto lastMask = static_cast<__mmask16>(LowBits(width - last));
    const XOBBmpRowLookAhead lookAhead(run);
    const unsigned char* source = run.mStored;
    unsigned char* out = run.mOut;
    for (std::int64_t row = 0; row < run.mCount;
         ++row, source += run.mStoredStride, out += run.mOutStride) {
        const unsigned char* ahead = lookAhead.Ahead(row, source);
        std::int64_t x = 0;
        for (; x + 22 <= width; x += 16) {
            _mm_prefetch(reinterpret_cast<const char*>(ahead + 3 * x), _MM_HINT_T0);
            _mm512_storeu_si512(out + 4 * x, SpreadBgr(_mm512_loadu_si512(source + 3 * x)));
        }
        for (; x < last; x += 16) {
            _mm_prefetch(reinterpret_cast<const char*>(ahead + 3 * x), _MM_HINT_T0);
            const __m512i bgr = _mm512_maskz_loadu_epi8(LowBits(48), source + 3 * x);
            _mm512_storeu_si512(out + 4 * x, SpreadBgr(bgr));
        }
        _mm_prefetch(reinterpret_cast<const char*>(ahead + 3 * last), _MM_HINT_T0);
        const __m512i bgr = _mm512_maskz_loadu_epi8(LowBits(3 * (width - last)), source + 3 * last);
        _mm512_mask_storeu_epi32(out + 4 * last, lastMask, SpreadBgr(bgr));
    }
}

XOB_AVX512 void XOBDecodeBmpBgraRowsVector(const XOBBmpRowRun& run, std::int64_t width,
                                           std::uint32_t fill) {
    const __m512i alpha = _mm512_set1_epi32(static_cast<int>(fill));
    const std::int64_t whole = width - width % 16;
    const auto tail = static_cast<__mmask16>(LowBits(width % 16));
    const XOBBmpRowLookAhead lookAhead(run);
    const unsigned char* source = run.mStored;
    unsigned char* out = run.mOut;
    for (std::int64_t row = 0; row < run.mCount;
         ++row, source += run.mStoredStride, out += run.mOutStride) {
        const unsigned char* ahead = lookAhead.Ahead(row, source);
        for (std::int64_t x = 0; x < whole; x += 16) {
            _mm_prefetch(reinterpret_cast<const char*>(ahead + 4 * x), _MM_HINT_T0);
            _mm512_storeu_si512(out + 4 * x,
                                SwapRedBlue(_mm512_loadu_si512(source + 4 * x), alpha));
        }
        if (tail != 0) {
            _mm_prefetch(reinterpret_cast<const char*>(ahead + 4 * whole), _MM_HINT_T0);
            _mm512_mask_storeu_epi32(
                out + 4 * whole, tail,
                SwapRedBlue(_mm512_maskz_loadu_epi32(tail, source + 4 * whole), alpha));
        }
    }
}

#endif
