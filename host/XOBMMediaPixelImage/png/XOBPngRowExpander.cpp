/*
 * Converts unfiltered PNG rows of each colour type and bit depth to RGBA8. The constructor picks
 * one routine for the image and prepares what it reads: a table of finished pixels for palette and
 * low-depth gray, or a packed key for the transparent colour. Expand then passes both to that
 * routine for each call, so the routines share one signature and ignore the arguments they don't
 * need. Nothing changes after construction.
 */
#include "XOBPngRowExpander.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using Byte = unsigned char;

// Outside the range of any key a 16-bit gray or 48-bit RGB sample can match.
constexpr std::uint64_t kNoKey = std::uint64_t{1} << 48;

std::uint32_t Pixel(unsigned red, unsigned green, unsigned blue, unsigned alpha) {
    // Going through bytes puts red first in memory whatever the processor's byte order, so the
    // word can be stored as it is by PutPixel or combined with others made here.
    const Byte bytes[4] = {static_cast<Byte>(red), static_cast<Byte>(green),
                           static_cast<Byte>(blue), static_cast<Byte>(alpha)};
    std::uint32_t pixel;
    std::memcpy(&pixel, bytes, 4);
    return pixel;
}

inline void PutPixel(Byte* rgba, std::uint32_t pixel) { std::memcpy(rgba, &pixel, 4); }

inline Byte Alpha(bool transparent) { return transparent ? 0 : 255; }

// The 8-bit value nearest a 16-bit sample (stored high byte first):
// round(v * 255 / 65535), exactly.
inline Byte Narrow(const Byte* sample) {
    const std::uint32_t value = std::uint32_t{sample[0]} << 8 | sample[1];
    // Sample 128 gives (32640 + 32895) >> 16 = 0 and 129 gives 65790 >> 16 = 1, either side of the
    // half at 128.5. The largest sample gives 255, and the product stays well within 32 bits.
    return static_cast<Byte>((value * 255 + 32895) >> 16);
}

// Palette indices, or gray samples of up to 8 bits, through the table; rows
// pack samples under 8 bits from the most significant bit down.
template <int Bits>
void ExpandIndexed(const Byte* __restrict row, Byte* __restrict rgba, std::uint32_t width,
                   const std::uint32_t* __restrict table, std::uint64_t) {
    if constexpr (Bits == 8) {
        for (std::uint32_t x = 0; x < width; ++x) PutPixel(rgba + 4 * x, table[row[x]]);
    } else {
        constexpr std::uint32_t kPerByte = 8 / Bits;
        constexpr unsigned kMask = (1u << Bits) - 1;
        std::uint32_t x = 0;
        for (; x + kPerByte <= width; x += kPerByte) {
            const unsigned byte = *row++;
            for (std::uint32_t k = 0; k < kPerByte; ++k) {
                // With 2 bits, the byte 0xE4 gives the samples 3, 2, 1, 0 in that order.
                PutPixel(rgba + 4 * (x + k), table[(byte >> (8 - Bits * (k + 1))) & kMask]);
            }
        }
        // Takes the pixels of a last, partly filled byte: for 10 pixels of 1 bit, the top two bits
        // of the second byte. When the width fills whole bytes the loop doesn't run, so no byte
        // past the row is read.
        for (unsigned shift = 8 - Bits; x < width; ++x, shift -= Bits) {
            PutPixel(rgba + 4 * x, table[(*row >> shift) & kMask]);
        }
    }
}

// Opaque gray of 8 bits, sixteen pixels a step where the processor has SSE2.
void ExpandGray8(const Byte* __restrict row, Byte* __restrict rgba, std::uint32_t width,
                 const std::uint32_t* __restrict table, std::uint64_t key) {
    std::uint32_t x = 0;
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(Pixel(0, 0, 0, 255)));
    for (; x + 16 <= width; x += 16) {
        const __m128i gray = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        // Interleaving the grays with themselves here, and the pairs again below, makes four
        // copies of each; the OR then sets the fourth, alpha, to 255.
        const __m128i pairs[2] = {_mm_unpacklo_epi8(gray, gray), _mm_unpackhi_epi8(gray, gray)};
        auto* out = reinterpret_cast<__m128i*>(rgba + 4 * std::size_t{x});
        for (int k = 0; k < 2; ++k) {
            _mm_storeu_si128(out + 2 * k,
                             _mm_or_si128(_mm_unpacklo_epi16(pairs[k], pairs[k]), opaque));
            _mm_storeu_si128(out + 2 * k + 1,
                             _mm_or_si128(_mm_unpackhi_epi16(pairs[k], pairs[k]), opaque));
        }
    }
#endif
    // The up to 15 pixels left over go through the table, or all of them without SSE2, so the
    // constructor must fill the table for this routine too.
    ExpandIndexed<8>(row + x, rgba + 4 * std::size_t{x}, width - x, table, key);
}

void ExpandGray16(const Byte* __restrict row, Byte* __restrict rgba, std::uint32_t width,
                  const std::uint32_t*, std::uint64_t key) {
    for (std::uint32_t x = 0; x < width; ++x, row += 2, rgba += 4) {
        // The key is compared with the full sample, before narrowing: 0 and 128 both narrow to 0,
        // but only one of them can be the transparent gray.
        const std::uint64_t sample = std::uint64_t{row[0]} << 8 | row[1];
        rgba[0] = rgba[1] = rgba[2] = Narrow(row);
        rgba[3] = Alpha(sample == key);
    }
}

void ExpandGrayAlpha8(const Byte* __restrict row, Byte* __restrict rgba, std::uint32_t width,
                      const std::uint32_t*, std::uint64_t) {
    for (std::uint32_t x = 0; x < width; ++x) {
        rgba[4 * x] = rgba[4 * x + 1] = rgba[4 * x + 2] = row[2 * x];
        rgba[4 * x + 3] = row[2 * x + 1];
    }
}

void ExpandGrayAlpha16(const Byte* __restrict row, Byte* __restrict rgba, std::uint32_t width,
                       const std::uint32_t*, std::uint64_t) {
    for (std::uint32_t x = 0; x < width; ++x) {
        rgba[4 * x] = rgba[4 * x + 1] = rgba[4 * x + 2] = Narrow(row + 4 * x);
        rgba[4 * x + 3] = Narrow(row + 4 * x + 2);
    }
}

// Each pixel but the last is read as a word with the next pixel's red in the
// alpha byte, which is then made opaque: one load and one store a pixel.
void ExpandRgb8(const Byte* __restrict row, Byte* __restrict rgba, std::uint32_t width,
                const std::uint32_t*, std::uint64_t) {
    const std::uint32_t color = Pixel(255, 255, 255, 0);
    const std::uint32_t opaque = Pixel(0, 0, 0, 255);
    // The last pixel is left out because a 4-byte read there would run one byte past the row: with
    // 2 pixels the row is 6 bytes, and a read from byte 3 would reach byte 6. Writing the test as
    // x + 1 also keeps a width of 0 from wrapping.
    for (std::uint32_t x = 0; x + 1 < width; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, row + 3 * x, 4);
        PutPixel(rgba + 4 * x, (pixel & color) | opaque);
    }
    // Must come before width - 1, which would wrap for an empty row.
    if (width == 0) return;
    const Byte* last = row + 3 * (width - 1);
    PutPixel(rgba + 4 * (width - 1), Pixel(last[0], last[1], last[2], 255));
}

void ExpandKeyedRgb8(const Byte* __restrict row, Byte* __restrict rgba, std::uint32_t width,
                     const std::uint32_t*, std::uint64_t key) {
    for (std::uint32_t x = 0; x < width; ++x, row += 3, rgba += 4) {
        // Packed in the order in which the constructor packs mKey: red 1, green 2, blue 3 is
        // 0x010203 in both.
        const std::uint64_t color = std::uint64_t{row[0]} << 16 | row[1] << 8 | row[2];
        rgba[0] = row[0];
        rgba[1] = row[1];
        rgba[2] = row[2];
        rgba[3] = Alpha(color == key);
    }
}

void ExpandRgb16(const Byte* __restrict row, Byte* __restrict rgba, std::uint32_t width,
                 const std::uint32_t*, std::uint64_t key) {
    for (std::uint32_t x = 0; x < width; ++x, row += 6, rgba += 4) {
        std::uint64_t color = 0;
        // Builds the 48-bit colour from its first byte down, matching a key made with 16-bit
        // shifts. Without a transparent colour the key is kNoKey, one above the largest value this
        // can reach.
        for (int i = 0; i < 6; ++i) color = color << 8 | row[i];
        rgba[0] = Narrow(row);
        rgba[1] = Narrow(row + 2);
        rgba[2] = Narrow(row + 4);
        rgba[3] = Alpha(color == key);
    }
}

void ExpandRgba8(const Byte* __restrict row, Byte* __restrict rgba, std::uint32_t width,
                 const std::uint32_t*, std::uint64_t) {
    std::memcpy(rgba, row, std::size_t{width} * 4);
}

#if defined(__SSE2__)
// Narrow on eight samples at once: with t = v + 128 (saturated, which leaves
// the result of the top 128 values at 255), round(v * 255 / 65535) is
// (t - (t >> 8)) >> 8 for every 16-bit v.
inline __m128i NarrowEight(__m128i bigEndian) {
    // Swaps the two bytes of each sample, as PNG stores the high byte first and SSE2 lanes hold it
    // last.
    const __m128i value = _mm_or_si128(_mm_slli_epi16(bigEndian, 8), _mm_srli_epi16(bigEndian, 8));
    // For v = 128, t is 256 and (256 - 1) >> 8 is 0; for v = 129, t is 257 and (257 - 1) >> 8 is
    // 1, as Narrow gives. Without saturation the top values would wrap round to near 0.
    const __m128i biased = _mm_adds_epu16(value, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_sub_epi16(biased, _mm_srli_epi16(biased, 8)), 8);
}
#endif

// `count` 16-bit samples narrowed to as many bytes, sixteen at a time where
// the processor has SSE2.
void NarrowSamples(const Byte* __restrict samples, Byte* __restrict out, std::size_t count) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= count; i += 16) {
        const auto* in = reinterpret_cast<const __m128i*>(samples + 2 * i);
        const __m128i low = NarrowEight(_mm_loadu_si128(in));
        const __m128i high = NarrowEight(_mm_loadu_si128(in + 1));
        // Each lane is already at most 255, so the saturating pack changes no value and only drops
        // the zero high bytes, keeping the samples in order.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < count; ++i) out[i] = Narrow(samples + 2 * i);
}

void ExpandRgba16(const Byte* __restrict row, Byte* __restrict rgba, std::uint32_t width,
                  const std::uint32_t*, std::uint64_t) {
    // Four samples a pixel, alpha narrowed just as the colours are: 5 pixels are 20 samples, 16 in
    // one SSE2 step and 4 singly.
    NarrowSamples(row, rgba, std::size_t{width} * 4);
}

XOBPngRowExpander::Routine IndexedRoutine(int bitDepth) {
    switch (bitDepth) {
        case 1:
            return ExpandIndexed<1>;
        case 2:
            return ExpandIndexed<2>;
        case 4:
            return ExpandIndexed<4>;
        default:
            return ExpandIndexed<8>;
    }
}

}  // namespace

XOBPngRowExpander::XOBPngRowExpander(const XOBPngChunks& chunks) noexcept {
    const XOBPngHeader& header = chunks.mHeader;
    const bool wide = header.mBitDepth == 16;
    const std::uint16_t* key = chunks.mTransparentColor;
    const bool keyed = chunks.mHasTransparentColor;
    switch (header.mColorType) {
        case XOBPngColorType::kPalette:
            // Indices past the palette read opaque black, never undefined memory.
            for (int i = 0; i < 256; ++i) {
                mTable[i] = i < chunks.mPaletteSize
                                ? Pixel(chunks.mPalette[i][0], chunks.mPalette[i][1],
                                        chunks.mPalette[i][2], chunks.mPalette[i][3])
                                : Pixel(0, 0, 0, 255);
            }
            // Any alpha of the palette is already in the table's pixels, so the routine needs no
            // key.
            mRoutine = IndexedRoutine(header.mBitDepth);
            break;
        case XOBPngColorType::kGray:
            if (wide) {
                mKey = keyed ? key[0] : kNoKey;
                mRoutine = ExpandGray16;
            } else {
                const unsigned maxSample = (1u << header.mBitDepth) - 1;
                for (unsigned v = 0; v <= maxSample; ++v) {
                    // The division is exact for each depth up to 8, as 255 is a multiple of 1, 3,
                    // 15 and 255: a 2-bit sample of 2 becomes 170, a 4-bit one of 2 becomes 34.
                    const unsigned gray = v * 255 / maxSample;
                    // The key is compared with the unscaled sample, and the outcome is stored in
                    // the table, so these images leave mKey alone.
                    mTable[v] = Pixel(gray, gray, gray, Alpha(keyed && v == key[0]));
                }
                // ExpandGray8 sets each alpha to 255, so 8-bit gray with a transparent value has
                // to go through the table instead.
                const bool opaque8 = header.mBitDepth == 8 && !keyed;
                mRoutine = opaque8 ? ExpandGray8 : IndexedRoutine(header.mBitDepth);
            }
            break;
        case XOBPngColorType::kGrayAlpha:
            mRoutine = wide ? ExpandGrayAlpha16 : ExpandGrayAlpha8;
            break;
        case XOBPngColorType::kRgb:
            if (!keyed) {
                // ExpandRgb16 serves images with and without a transparent colour and always
                // compares, so it needs a key that can't match; ExpandRgb8 ignores it.
                mKey = kNoKey;
                mRoutine = wide ? ExpandRgb16 : ExpandRgb8;
            } else {
                const int shift = wide ? 16 : 8;
                mKey = (std::uint64_t{key[0]} << shift | key[1]) << shift | key[2];
                mRoutine = wide ? ExpandRgb16 : ExpandKeyedRgb8;
            }
            break;
        case XOBPngColorType::kRgba:
            mRoutine = wide ? ExpandRgba16 : ExpandRgba8;
            // Only 8-bit RGBA rows can be used as pixels unchanged. This flag is what lets the row
            // decoder unfilter straight into the image.
            mIdentity = !wide;
            break;
    }
}
