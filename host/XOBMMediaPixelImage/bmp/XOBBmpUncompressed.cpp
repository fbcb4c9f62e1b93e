#include "XOBBmpUncompressed.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "XOBBmp64Bit.h"
#include "XOBBmpBitfields.h"
#include "XOBBmpPalette.h"

namespace {

std::uint64_t RowBits(const XOBBmpLayout& layout) {
    return static_cast<std::uint64_t>(layout.mWidth) * static_cast<std::uint64_t>(layout.mBitCount);
}

// Bytes from one stored row to the next: rows are padded to 4 bytes.
std::uint64_t Stride(const XOBBmpLayout& layout) { return (RowBits(layout) + 31) / 32 * 4; }

void DecodeIndexedRow(const unsigned char* source, std::int64_t width, int bitCount,
                      const XOBBmpPalette& palette, unsigned char* out) {
    if (bitCount == 8) {
        for (std::int64_t x = 0; x < width; ++x, out += 4) {
            std::memcpy(out, palette.mColours[source[x]], 4);
        }
        return;
    }
    // The leftmost pixel sits in the highest bits of its byte.
    const unsigned indexMask = (1u << bitCount) - 1;
    int shift = 8 - bitCount;
    for (std::int64_t x = 0; x < width; ++x, out += 4) {
        std::memcpy(out, palette.mColours[*source >> shift & indexMask], 4);
        if (shift == 0) {
            shift = 8 - bitCount;
            ++source;
        } else {
            shift -= bitCount;
        }
    }
}

// Pixels `from` to `width` of a 24-bit row, byte by byte: the whole row where
// no wider copy applies, and the tail of one where it does.
void DecodeBgrPixels(const unsigned char* source, std::int64_t from, std::int64_t width,
                     unsigned char* out) {
    source += from * 3;
    out += from * 4;
    for (std::int64_t x = from; x < width; ++x, source += 3, out += 4) {
        out[0] = source[2];
        out[1] = source[1];
        out[2] = source[0];
        out[3] = 0xff;
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Four pixels a step with one byte shuffle. Each load takes 16 bytes for the
// 12 it uses and so must stop 16 bytes short of the row's end, which may be the
// file's: the last two to five pixels are left to the byte loop.
__attribute__((target("ssse3"))) void DecodeBgrRowShuffled(const unsigned char* source,
                                                           std::int64_t width, unsigned char* out) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    std::int64_t x = 0;
    for (; x + 6 <= width; x += 4) {
        const __m128i bgr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x * 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4),
                         _mm_or_si128(_mm_shuffle_epi8(bgr, order), alpha));
    }
    DecodeBgrPixels(source, x, width, out);
}
#endif

void DecodeBgrRowByBytes(const unsigned char* source, std::int64_t width, unsigned char* out) {
    DecodeBgrPixels(source, 0, width, out);
}

using BgrRowFunction = void (*)(const unsigned char* source, std::int64_t width,
                                unsigned char* out);

// The byte shuffle where the processor has it; a 3-byte stride defeats the
// compiler's own vectorising without one.
BgrRowFunction ChooseBgrRow() {
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("ssse3")) return DecodeBgrRowShuffled;
#endif
    return DecodeBgrRowByBytes;
}

std::uint32_t LoadLittleEndian32(const unsigned char* p) {
    std::uint32_t value;
    std::memcpy(&value, p, 4);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    value = __builtin_bswap32(value);
#endif
    return value;
}

void StoreLittleEndian32(unsigned char* p, std::uint32_t value) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    value = __builtin_bswap32(value);
#endif
    std::memcpy(p, &value, 4);
}

// 32-bit pixels with the usual masks, blue in the low byte: each output word is
// the stored one with red and blue swapped, and `fill` set in the alpha byte
// when the file has no alpha. Whole words and no tables, so the compiler
// vectorises it.
void DecodeBgraPixels(const unsigned char* __restrict source, std::int64_t count,
                      std::uint32_t fill, unsigned char* __restrict out) {
    for (std::int64_t x = 0; x < count; ++x) {
        const std::uint32_t p = LoadLittleEndian32(source + 4 * x);
        StoreLittleEndian32(out + 4 * x,
                            (p & 0xff00ff00u) | (p >> 16 & 0xffu) | (p & 0xffu) << 16 | fill);
    }
}

void DecodeBgraRow(const unsigned char* source, std::int64_t width, std::uint32_t fill,
                   unsigned char* out) {
    // Blocks of a fixed count, which -O2 vectorises as it does not a loop of
    // unknown length; then the rest.
    constexpr std::int64_t kBlock = 16;
    std::int64_t x = 0;
    for (; x + kBlock <= width; x += kBlock) {
        DecodeBgraPixels(source + 4 * x, kBlock, fill, out + 4 * x);
    }
    DecodeBgraPixels(source + 4 * x, width - x, fill, out + 4 * x);
}

// Red, green and blue in bytes 2, 1 and 0, alpha in byte 3 or nowhere: what
// nearly every 32-bit file holds, and what DecodeBgraRow reads.
bool HasByteMasks(const XOBBmpLayout& layout) {
    return layout.mMasks[0] == 0xff0000 && layout.mMasks[1] == 0xff00 && layout.mMasks[2] == 0xff &&
           (layout.mMasks[3] == 0 || layout.mMasks[3] == 0xff000000);
}

}  // namespace

bool XOBHoldsBmpPixelData(std::size_t size, const XOBBmpLayout& layout) {
    const std::uint64_t lastRow = (RowBits(layout) + 7) / 8;
    const std::uint64_t needed = Stride(layout) * (layout.mHeight - 1) + lastRow;
    return needed <= size - layout.mPixelOffset;
}

void XOBDecodeBmpUncompressed(const unsigned char* data, const XOBBmpLayout& layout,
                              const XOBBmpRowMap& rows) {
    const std::uint64_t stride = Stride(layout);
    const std::int64_t width = layout.mWidth;
    const unsigned char* const first = data + layout.mPixelOffset;
    const auto eachRow = [&](auto decodeRow) {
        const unsigned char* source = first;
        for (std::int64_t row = 0; row < layout.mHeight; ++row, source += stride) {
            decodeRow(source, rows(row));
        }
    };
    if (layout.mBitCount <= 8) {
        XOBBmpPalette palette;
        XOBReadBmpPalette(data, layout, palette);
        eachRow([&](const unsigned char* source, unsigned char* out) {
            DecodeIndexedRow(source, width, layout.mBitCount, palette, out);
        });
    } else if (layout.mBitCount == 24) {
        const BgrRowFunction decodeRow = ChooseBgrRow();
        eachRow([&](const unsigned char* source, unsigned char* out) {
            decodeRow(source, width, out);
        });
    } else if (layout.mBitCount == 64) {
        eachRow([&](const unsigned char* source, unsigned char* out) {
            XOBDecodeBmp64BitRow(source, width, out);
        });
    } else if (layout.mBitCount == 32 && HasByteMasks(layout)) {
        const std::uint32_t fill = layout.mMasks[3] == 0 ? 0xff000000u : 0;
        eachRow([&](const unsigned char* source, unsigned char* out) {
            DecodeBgraRow(source, width, fill, out);
        });
    } else {
        XOBDecodeBmpMaskedRows(first, stride, layout.mBitCount, layout.mMasks, rows);
    }
}
