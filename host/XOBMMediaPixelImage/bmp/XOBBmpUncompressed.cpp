#include "XOBBmpUncompressed.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "XOBBmp64Bit.h"
#include "XOBBmpBitfields.h"
#include "XOBBmpPalette.h"
#include "XOBBmpVectorRows.h"
#include "XOBByteOrder.h"
#include "XOBDecodeBudget.h"
#include "XOBImageDecoder.h"

namespace {

std::uint64_t RowBits(const XOBBmpLayout& layout) {
    return static_cast<std::uint64_t>(layout.mWidth) * static_cast<std::uint64_t>(layout.mBitCount);
}

// Bytes from one stored row to the next: rows are padded to 4 bytes.
std::uint64_t Stride(const XOBBmpLayout& layout) { return (RowBits(layout) + 31) / 32 * 4; }

// The bytes of a stored row without its padding.
std::uint64_t StoredRowBytes(const XOBBmpLayout& layout) { return (RowBits(layout) + 7) / 8; }

void DecodeIndexedRow(const unsigned char* source, std::int64_t width, int bitCount,
                      const XOBBmpPalette& palette, unsigned char* out) {
    if (bitCount == 8) {
        // Four pixels a store.
        std::int64_t x = 0;
        for (; x + 4 <= width; x += 4) {
            unsigned char four[16];
            std::memcpy(four, palette.mColours[source[x]], 4);
            std::memcpy(four + 4, palette.mColours[source[x + 1]], 4);
            std::memcpy(four + 8, palette.mColours[source[x + 2]], 4);
            std::memcpy(four + 12, palette.mColours[source[x + 3]], 4);
            std::memcpy(out + 4 * x, four, 16);
        }
        for (; x < width; ++x) std::memcpy(out + 4 * x, palette.mColours[source[x]], 4);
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
// no wider copy applies, and the tail of one where it does. Each pixel is
// read before it is written, so the row may lie in the last three quarters of
// `out` (rows read straight into the pixels).
void DecodeBgrPixels(const unsigned char* source, std::int64_t from, std::int64_t width,
                     unsigned char* out) {
    source += from * 3;
    out += from * 4;
    for (std::int64_t x = from; x < width; ++x, source += 3, out += 4) {
        const unsigned char blue = source[0];
        const unsigned char green = source[1];
        const unsigned char red = source[2];
        out[0] = red;
        out[1] = green;
        out[2] = blue;
        out[3] = 0xff;
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Four pixels a step with one byte shuffle. Each load takes 16 bytes for the
// 12 it uses and so must stop 16 bytes short of the row's end, which may be the
// file's: the last two to five pixels are left to the byte loop. A row in the
// last three quarters of `out` converts in place: each store ends at least 4
// bytes before the next load begins.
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

// A converter of one row as one of a run of them.
template <void (*decodeRow)(const unsigned char*, std::int64_t, unsigned char*)>
void DecodeBgrRows(const XOBBmpRowRun& run, std::int64_t width) {
    const unsigned char* stored = run.mStored;
    unsigned char* out = run.mOut;
    for (std::int64_t row = 0; row < run.mCount;
         ++row, stored += run.mStoredStride, out += run.mOutStride) {
        decodeRow(stored, width, out);
    }
}

using BgrRowsFunction = void (*)(const XOBBmpRowRun& run, std::int64_t width);

// The widest byte shuffle the processor has; a 3-byte stride defeats the
// compiler's own vectorising without one.
BgrRowsFunction ChooseBgrRows() {
#ifdef XOB_BMP_VECTOR_ROWS
    if (XOBBmpHasVectorRows()) return XOBDecodeBmpBgrRowsVector;
#endif
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("ssse3")) return DecodeBgrRows<DecodeBgrRowShuffled>;
#endif
    return DecodeBgrRows<DecodeBgrRowByBytes>;
}

// 32-bit pixels with the usual masks, blue in the low byte: each output word is
// the stored one with red and blue swapped, and `fill` set in the alpha byte
// when the file has no alpha. Word by word, so `source` may be `out` (rows
// read straight into the pixels).
void DecodeBgraPixels(const unsigned char* source, std::int64_t count, std::uint32_t fill,
                      unsigned char* out) {
    for (std::int64_t x = 0; x < count; ++x) {
        const std::uint32_t p = XOBReadLittleEndian32(source + 4 * x);
        XOBWriteLittleEndian32(out + 4 * x,
                               (p & 0xff00ff00u) | (p >> 16 & 0xffu) | (p & 0xffu) << 16 | fill);
    }
}

void DecodeBgraRow(const unsigned char* source, std::int64_t width, std::uint32_t fill,
                   unsigned char* out) {
    std::int64_t x = 0;
#if defined(__SSE2__)
    // Four pixels a step: red and blue, masked out, trade places as the two
    // 16-bit halves of each word do. Each store follows its own load only.
    const __m128i redBlue = _mm_set1_epi32(0x00ff00ff);
    const __m128i greenAlpha = _mm_set1_epi32(static_cast<int>(0xff00ff00u));
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(fill));
    constexpr int kSwapHalves = _MM_SHUFFLE(2, 3, 0, 1);
    for (; x + 4 <= width; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * x));
        const __m128i swapped = _mm_shufflehi_epi16(
            _mm_shufflelo_epi16(_mm_and_si128(p, redBlue), kSwapHalves), kSwapHalves);
        const __m128i kept = _mm_or_si128(_mm_and_si128(p, greenAlpha), alpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_or_si128(kept, swapped));
    }
#endif
    DecodeBgraPixels(source + 4 * x, width - x, fill, out + 4 * x);
}

void DecodeBgraRows(const XOBBmpRowRun& run, std::int64_t width, std::uint32_t fill) {
    const unsigned char* stored = run.mStored;
    unsigned char* out = run.mOut;
    for (std::int64_t row = 0; row < run.mCount;
         ++row, stored += run.mStoredStride, out += run.mOutStride) {
        DecodeBgraRow(stored, width, fill, out);
    }
}

using BgraRowsFunction = void (*)(const XOBBmpRowRun& run, std::int64_t width, std::uint32_t fill);

BgraRowsFunction ChooseBgraRows() {
#ifdef XOB_BMP_VECTOR_ROWS
    if (XOBBmpHasVectorRows()) return XOBDecodeBmpBgraRowsVector;
#endif
    return DecodeBgraRows;
}

// A converter of one row at a time as one of runs, for the palette rows.
template <typename DecodeRow>
auto RowByRow(DecodeRow decodeRow) {
    return [decodeRow](const XOBBmpRowRun& run) {
        const unsigned char* stored = run.mStored;
        unsigned char* out = run.mOut;
        for (std::int64_t row = 0; row < run.mCount;
             ++row, stored += run.mStoredStride, out += run.mOutStride) {
            decodeRow(stored, out);
        }
    };
}

// Each row of a file read into the end of its pixels (it is no longer than
// they are), its padding elsewhere, then converted in place by
// decodeRows(run), front to back; rows come a batch a read, and each batch is
// converted while it is still in the cache.
template <typename DecodeRows>
XOBImageLoadError EachRowReadIntoPixels(XOBByteSource& source, const XOBBmpLayout& layout,
                                        const XOBBmpRowMap& rows, DecodeRows decodeRows) {
    constexpr std::size_t kBatchBytes = std::size_t(256) << 10;
    constexpr std::int64_t kMaxBatchRows = 256;
    const std::uint64_t stride = Stride(layout);
    const auto storedBytes = static_cast<std::size_t>(StoredRowBytes(layout));
    const auto paddingBytes = static_cast<std::size_t>(stride - storedBytes);
    const auto pixelBytes = static_cast<std::size_t>(layout.mWidth) * 4;
    const std::int64_t batchRows =
        std::clamp<std::int64_t>(static_cast<std::int64_t>(kBatchBytes / stride), 1, kMaxBatchRows);
    unsigned char padding[4];
    XOBByteSpan spans[2 * kMaxBatchRows];
    std::uint64_t offset = layout.mPixelOffset;
    for (std::int64_t first = 0; first < layout.mHeight; first += batchRows) {
        const std::int64_t end = std::min(layout.mHeight, first + batchRows);
        std::size_t count = 0;
        for (std::int64_t row = first; row < end; ++row) {
            spans[count++] = {rows(row) + pixelBytes - storedBytes, storedBytes};
            // The last row may lack its padding.
            if (paddingBytes > 0 && row + 1 < layout.mHeight) {
                spans[count++] = {padding, paddingBytes};
            }
        }
        const XOBImageLoadError error = source.ReadScattered(offset, spans, count);
        if (error != XOBImageLoadError::kNone) return error;
        offset += static_cast<std::uint64_t>(end - first) * stride;
        // Each row lies in the end of its own pixels.
        XOBBmpRowRun run = rows.Run(nullptr, 0, first, end - first);
        run.mStored = run.mOut + pixelBytes - storedBytes;
        run.mStoredStride = run.mOutStride;
        decodeRows(run);
    }
    return XOBImageLoadError::kNone;
}

// Each row of a file read into a small buffer charged to `budget`, a batch of
// rows in one read as the file stores them, and converted from there by
// decodeRows(run). Palette rows go this way: a quarter of their pixels
// or less, read into the pixels they would land thinly over lines that the
// conversion then writes again, where this buffer stays in the cache from
// batch to batch and each line of pixels is written once.
template <typename DecodeRows>
XOBImageLoadError EachRowReadThroughBuffer(XOBByteSource& source, const XOBBmpLayout& layout,
                                           const XOBBmpRowMap& rows, XOBDecodeBudget& budget,
                                           DecodeRows decodeRows) {
    constexpr std::size_t kBufferBytes = std::size_t(128) << 10;
    const std::uint64_t stride = Stride(layout);
    const auto paddingBytes = static_cast<std::size_t>(stride - StoredRowBytes(layout));
    const std::int64_t batchRows = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(kBufferBytes / stride), 1, layout.mHeight);
    const auto bufferBytes = static_cast<std::size_t>(batchRows * stride);
    XOBChargedBuffer buffer;
    unsigned char* const stored = buffer.Allocate(budget, bufferBytes);
    if (!stored) {
        if (budget.Refused()) return budget.FailOverBudget("a batch of BMP rows", bufferBytes);
        return XOBFailLoad(XOBImageLoadError::kOutOfMemory,
                           "no memory for a batch of BMP rows (%zu bytes)", bufferBytes);
    }
    std::uint64_t offset = layout.mPixelOffset;
    for (std::int64_t first = 0; first < layout.mHeight; first += batchRows) {
        const std::int64_t end = std::min(layout.mHeight, first + batchRows);
        auto bytes = static_cast<std::size_t>((end - first) * stride);
        if (end == layout.mHeight) bytes -= paddingBytes;  // the last row may lack its padding
        const XOBImageLoadError error = source.Read(offset, stored, bytes);
        if (error != XOBImageLoadError::kNone) return error;
        offset += bytes;
        decodeRows(rows.Run(stored, static_cast<std::ptrdiff_t>(stride), first, end - first));
    }
    return XOBImageLoadError::kNone;
}

// Calls decodeRows(run) for runs of rows that together are every row, in the
// file's order (XOBBmpRowRun). From memory the rows are read where they lie,
// all in one run; from a file, palette rows and short ones through a buffer,
// the others into their pixels, a batch a run.
template <typename DecodeRows>
XOBImageLoadError EachRow(XOBByteSource& source, const XOBBmpLayout& layout,
                          const XOBBmpRowMap& rows, XOBDecodeBudget& budget,
                          DecodeRows decodeRows) {
    if (const unsigned char* data = source.Bytes()) {
        decodeRows(rows.Run(data + layout.mPixelOffset, static_cast<std::ptrdiff_t>(Stride(layout)),
                            0, layout.mHeight));
        return XOBImageLoadError::kNone;
    }
    // A read's vector costs the kernel about what copying a kilobyte does, so
    // short rows are read through the buffer too: a million one-pixel rows
    // scattered into their pixels took a hundred times the copy.
    constexpr std::uint64_t kMinStrideReadIntoPixels = 1024;
    if (layout.mBitCount <= 8 || Stride(layout) < kMinStrideReadIntoPixels) {
        return EachRowReadThroughBuffer(source, layout, rows, budget, decodeRows);
    }
    return EachRowReadIntoPixels(source, layout, rows, decodeRows);
}

// Red, green and blue in bytes 2, 1 and 0, alpha in byte 3 or nowhere: what
// nearly every 32-bit file holds, and what DecodeBgraRow reads.
bool HasByteMasks(const XOBBmpLayout& layout) {
    return layout.mMasks[0] == 0xff0000 && layout.mMasks[1] == 0xff00 && layout.mMasks[2] == 0xff &&
           (layout.mMasks[3] == 0 || layout.mMasks[3] == 0xff000000);
}

}  // namespace

bool XOBReadsBmpRowsInPlace(const XOBBmpLayout& layout) {
    const bool uncompressed =
        layout.mEncoding == XOBBmpEncoding::kRgb || layout.mEncoding == XOBBmpEncoding::kBitfields;
    return uncompressed && (layout.mBitCount <= 8 || layout.mBitCount == 24 ||
                            (layout.mBitCount == 32 && HasByteMasks(layout)));
}

bool XOBHoldsBmpPixelData(std::size_t size, const XOBBmpLayout& layout) {
    const std::uint64_t needed = Stride(layout) * (layout.mHeight - 1) + StoredRowBytes(layout);
    return needed <= size - layout.mPixelOffset;
}

XOBImageLoadError XOBDecodeBmpUncompressed(XOBByteSource& source, const unsigned char* head,
                                           const XOBBmpLayout& layout, const XOBBmpRowMap& rows,
                                           XOBDecodeBudget& budget) {
    const std::int64_t width = layout.mWidth;
    if (layout.mBitCount <= 8) {
#ifdef XOB_BMP_VECTOR_ROWS
        if (layout.mBitCount == 8 && XOBBmpHasVectorRows()) {
            XOBBmpPalettePlanes planes;
            XOBSplitBmpPalette(head, layout, planes);
            return EachRow(source, layout, rows, budget,
                           RowByRow([&](const unsigned char* stored, unsigned char* out) {
                               XOBDecodeBmpIndexedRowVector(stored, width, planes, out);
                           }));
        }
#endif
        XOBBmpPalette palette;
        XOBReadBmpPalette(head, layout, palette);
        return EachRow(source, layout, rows, budget,
                       RowByRow([&](const unsigned char* stored, unsigned char* out) {
                           DecodeIndexedRow(stored, width, layout.mBitCount, palette, out);
                       }));
    }
    if (layout.mBitCount == 24) {
        const BgrRowsFunction decodeRows = ChooseBgrRows();
        return EachRow(source, layout, rows, budget,
                       [&](const XOBBmpRowRun& run) { decodeRows(run, width); });
    }
    if (layout.mBitCount == 32 && HasByteMasks(layout)) {
        const std::uint32_t fill = layout.mMasks[3] == 0 ? 0xff000000u : 0;
        const BgraRowsFunction decodeRows = ChooseBgraRows();
        return EachRow(source, layout, rows, budget,
                       [&](const XOBBmpRowRun& run) { decodeRows(run, width, fill); });
    }
    // The layouts that XOBReadsBmpRowsInPlace leaves out, from memory.
    const std::uint64_t stride = Stride(layout);
    const unsigned char* const first = source.Bytes() + layout.mPixelOffset;
    if (layout.mBitCount == 64) {
        for (std::int64_t row = 0; row < layout.mHeight; ++row) {
            XOBDecodeBmp64BitRow(first + row * stride, width, rows(row));
        }
    } else {
        XOBDecodeBmpMaskedRows(first, stride, layout.mBitCount, layout.mMasks, rows);
    }
    return XOBImageLoadError::kNone;
}
