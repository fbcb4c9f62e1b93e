#include "XOBBmpDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "XOBBmpFormat.h"
#include "XOBByteOrder.h"

namespace {

using Error = XOBImageLoadError;

std::uint32_t Read16(const unsigned char* p) { return XOBReadLittleEndian16(p); }
std::uint32_t Read32(const unsigned char* p) { return XOBReadLittleEndian32(p); }
std::int32_t ReadSigned32(const unsigned char* p) { return static_cast<std::int32_t>(Read32(p)); }

bool IsKnownHeaderSize(std::uint32_t size) {
    for (std::uint32_t known :
         {kXOBBmpOs2v1HeaderSize, kXOBBmpInfoHeaderSize, kXOBBmpV2HeaderSize, kXOBBmpV3HeaderSize,
          kXOBBmpOs2v2HeaderSize, kXOBBmpV4HeaderSize, kXOBBmpV5HeaderSize}) {
        if (size == known) return true;
    }
    return false;
}

// One run of at most 8 bits, or no bits at all: the masks this decoder reads.
bool IsUsableMask(std::uint32_t mask) {
    if (mask == 0) return true;
    while (!(mask & 1)) mask >>= 1;
    return mask <= 0xff && (mask & (mask + 1)) == 0;
}

// One channel of a 16 or 32-bit pixel: where its bits are, and what each of its
// values means in 8 bits, round(v * 255 / (2^n - 1)). A channel without bits
// reads as `absent` (0 for a colour, 255 for alpha).
class Channel {
public:
    // `mask` must be usable.
    void Set(std::uint32_t mask, unsigned char absent) {
        mMask = mask;
        mShift = 0;
        if (mask == 0) {
            mLevels[0] = absent;
            return;
        }
        while (!(mask >> mShift & 1)) ++mShift;
        const std::uint32_t top = mask >> mShift;
        for (std::uint32_t v = 0; v <= top; ++v) {
            mLevels[v] = static_cast<unsigned char>((2 * v * 255 + top) / (2 * top));
        }
    }
    std::uint32_t Mask() const { return mMask; }
    int Shift() const { return mShift; }
    const unsigned char* Levels() const { return mLevels; }

private:
    std::uint32_t mMask = 0;
    int mShift = 0;
    unsigned char mLevels[256] = {};
};

struct BmpLayout {
    std::int64_t mWidth = 0;
    std::int64_t mHeight = 0;
    bool mTopDown = false;
    int mBitCount = 0;
    std::uint32_t mCompression = kXOBBmpRgb;
    std::uint32_t mMasks[4] = {};  // red, green, blue, alpha
    std::size_t mPaletteOffset = 0;
    std::size_t mPaletteEntrySize = 4;
    std::size_t mPaletteCount = 0;  // entries the file holds, at most 2^bits
    std::size_t mPixelOffset = 0;
    std::int32_t mPixelsPerMetreX = 0;
    std::int32_t mPixelsPerMetreY = 0;
};

bool IsValidDepth(std::uint32_t compression, int bitCount) {
    switch (compression) {
        case kXOBBmpRgb:
            return bitCount == 1 || bitCount == 2 || bitCount == 4 || bitCount == 8 ||
                   bitCount == 16 || bitCount == 24 || bitCount == 32;
        case kXOBBmpRle8:
            return bitCount == 8;
        case kXOBBmpRle4:
            return bitCount == 4;
        case kXOBBmpBitfields:
        case kXOBBmpAlphaBitfields:
            return bitCount == 16 || bitCount == 32;
        default:  // JPEG, PNG, CMYK and whatever else
            return false;
    }
}

// The masks come from the info header where it has room for them (Windows
// headers of 52 bytes and up: red, green, blue; 56 and up: alpha too); those
// the compression asks for beyond that follow the header. Without BITFIELDS
// the format's defaults hold, which have no alpha.
bool ReadMasks(const unsigned char* data, std::size_t size, std::uint32_t headerSize,
               BmpLayout& layout, std::size_t& afterMasks) {
    afterMasks = kXOBBmpFileHeaderSize + headerSize;
    if (layout.mCompression != kXOBBmpBitfields && layout.mCompression != kXOBBmpAlphaBitfields) {
        if (layout.mBitCount == 16) {
            layout.mMasks[0] = 0x7c00;
            layout.mMasks[1] = 0x03e0;
            layout.mMasks[2] = 0x001f;
        } else if (layout.mBitCount == 32) {
            layout.mMasks[0] = 0xff0000;
            layout.mMasks[1] = 0xff00;
            layout.mMasks[2] = 0xff;
        }
        return true;
    }
    const std::size_t inHeader = headerSize >= kXOBBmpV3HeaderSize   ? 4
                                 : headerSize >= kXOBBmpV2HeaderSize ? 3
                                                                     : 0;
    const std::size_t wanted = layout.mCompression == kXOBBmpAlphaBitfields ? 4 : 3;
    const std::size_t following = wanted > inHeader ? wanted - inHeader : 0;
    if (size < afterMasks + 4 * following) return false;
    for (std::size_t i = 0; i < std::max(wanted, inHeader); ++i) {
        const std::size_t at = i < inHeader ? kXOBBmpFileHeaderSize + XOBBmpField::kMasks + 4 * i
                                            : afterMasks + 4 * (i - inHeader);
        layout.mMasks[i] = Read32(data + at);
    }
    afterMasks += 4 * following;
    return true;
}

bool MasksFit(const BmpLayout& layout) {
    const std::uint64_t pixelBits = (std::uint64_t(1) << layout.mBitCount) - 1;
    std::uint32_t seen = 0;
    for (std::uint32_t mask : layout.mMasks) {
        if ((mask & ~pixelBits) != 0 || (mask & seen) != 0 || !IsUsableMask(mask)) return false;
        seen |= mask;
    }
    return true;
}

Error ReadLayout(const unsigned char* data, std::size_t size, const XOBImageLimits& limits,
                 BmpLayout& layout) {
    if (size < kXOBBmpFileHeaderSize + 4) return Error::kCorrupt;
    const std::uint32_t headerSize =
        Read32(data + kXOBBmpFileHeaderSize + XOBBmpField::kHeaderSize);
    if (!IsKnownHeaderSize(headerSize) || size < kXOBBmpFileHeaderSize + headerSize) {
        return Error::kCorrupt;
    }
    const unsigned char* info = data + kXOBBmpFileHeaderSize;
    std::uint32_t planes = 0;
    std::size_t declaredColours = 0;
    if (headerSize == kXOBBmpOs2v1HeaderSize) {
        layout.mWidth = Read16(info + XOBBmpField::kOs2Width);
        layout.mHeight = Read16(info + XOBBmpField::kOs2Height);
        planes = Read16(info + XOBBmpField::kOs2Planes);
        layout.mBitCount = static_cast<int>(Read16(info + XOBBmpField::kOs2BitCount));
        layout.mPaletteEntrySize = 3;
    } else {
        layout.mWidth = ReadSigned32(info + XOBBmpField::kWidth);
        layout.mHeight = ReadSigned32(info + XOBBmpField::kHeight);
        planes = Read16(info + XOBBmpField::kPlanes);
        layout.mBitCount = static_cast<int>(Read16(info + XOBBmpField::kBitCount));
        layout.mCompression = Read32(info + XOBBmpField::kCompression);
        layout.mPixelsPerMetreX = ReadSigned32(info + XOBBmpField::kPixelsPerMetreX);
        layout.mPixelsPerMetreY = ReadSigned32(info + XOBBmpField::kPixelsPerMetreY);
        declaredColours = Read32(info + XOBBmpField::kColoursUsed);
        // OS/2 2.x numbers Huffman 1D and RLE24 where Windows has BITFIELDS and
        // JPEG; neither is read.
        if (headerSize == kXOBBmpOs2v2HeaderSize && layout.mCompression > kXOBBmpRle4) {
            return Error::kCorrupt;
        }
    }
    if (layout.mHeight < 0) {
        layout.mTopDown = true;
        layout.mHeight = -layout.mHeight;
    }
    if (planes != 1 || !IsValidDepth(layout.mCompression, layout.mBitCount)) return Error::kCorrupt;
    const Error sizeError = XOBCheckImageSize(layout.mWidth, layout.mHeight, limits);
    if (sizeError != Error::kNone) return sizeError;

    std::size_t afterMasks = 0;
    if (!ReadMasks(data, size, headerSize, layout, afterMasks) || !MasksFit(layout)) {
        return Error::kCorrupt;
    }
    layout.mPixelOffset = Read32(data + XOBBmpField::kPixelOffset);
    if (layout.mPixelOffset < afterMasks || layout.mPixelOffset > size) return Error::kCorrupt;
    if (layout.mBitCount <= 8) {
        // A palette may be shorter than the depth allows (the pixel data can
        // start right after it) and may claim more entries than it can use.
        const std::size_t full = std::size_t(1) << layout.mBitCount;
        const std::size_t declared = declaredColours == 0 ? full : std::min(declaredColours, full);
        const std::size_t held = (layout.mPixelOffset - afterMasks) / layout.mPaletteEntrySize;
        layout.mPaletteOffset = afterMasks;
        layout.mPaletteCount = std::min(declared, held);
    }
    return Error::kNone;
}

// Where the `fileRow`-th row that the file stores lies in the image.
class RowMap {
public:
    RowMap(unsigned char* pixels, const BmpLayout& layout)
        : mPixels(pixels),
          mHeight(layout.mHeight),
          mRowBytes(static_cast<std::size_t>(layout.mWidth) * 4),
          mTopDown(layout.mTopDown) {}
    unsigned char* operator()(std::int64_t fileRow) const {
        const std::int64_t y = mTopDown ? fileRow : mHeight - 1 - fileRow;
        return mPixels + static_cast<std::size_t>(y) * mRowBytes;
    }

private:
    unsigned char* mPixels;
    std::int64_t mHeight;
    std::size_t mRowBytes;
    bool mTopDown;
};

std::uint64_t RowBits(const BmpLayout& layout) {
    return static_cast<std::uint64_t>(layout.mWidth) * static_cast<std::uint64_t>(layout.mBitCount);
}

// Bytes from one stored row to the next: rows are padded to 4 bytes.
std::uint64_t Stride(const BmpLayout& layout) { return (RowBits(layout) + 31) / 32 * 4; }

using Palette = unsigned char[256][4];

// Entries past the file's palette are opaque black.
void ReadPalette(const unsigned char* data, const BmpLayout& layout, Palette& palette) {
    for (auto& entry : palette) {
        entry[0] = entry[1] = entry[2] = 0;
        entry[3] = 0xff;
    }
    const unsigned char* source = data + layout.mPaletteOffset;
    for (std::size_t i = 0; i < layout.mPaletteCount; ++i, source += layout.mPaletteEntrySize) {
        palette[i][0] = source[2];
        palette[i][1] = source[1];
        palette[i][2] = source[0];
    }
}

void DecodeIndexedRow(const unsigned char* source, std::int64_t width, int bitCount,
                      const Palette& palette, unsigned char* out) {
    if (bitCount == 8) {
        for (std::int64_t x = 0; x < width; ++x, out += 4) std::memcpy(out, palette[source[x]], 4);
        return;
    }
    // The leftmost pixel sits in the highest bits of its byte.
    const unsigned indexMask = (1u << bitCount) - 1;
    int shift = 8 - bitCount;
    for (std::int64_t x = 0; x < width; ++x, out += 4) {
        std::memcpy(out, palette[*source >> shift & indexMask], 4);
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
bool HasByteMasks(const BmpLayout& layout) {
    return layout.mMasks[0] == 0xff0000 && layout.mMasks[1] == 0xff00 && layout.mMasks[2] == 0xff &&
           (layout.mMasks[3] == 0 || layout.mMasks[3] == 0xff000000);
}

template <int kBytes>
void DecodeMaskedRow(const unsigned char* source, std::int64_t width, const Channel (&channels)[4],
                     unsigned char* out) {
    // Held in locals, channel by channel: a store through `out` may alias
    // anything, and would otherwise force every mask and shift to be loaded
    // again for each pixel.
    const Channel& r = channels[0];
    const Channel& g = channels[1];
    const Channel& b = channels[2];
    const Channel& a = channels[3];
    const std::uint32_t rMask = r.Mask(), gMask = g.Mask(), bMask = b.Mask(), aMask = a.Mask();
    const int rShift = r.Shift(), gShift = g.Shift(), bShift = b.Shift(), aShift = a.Shift();
    const unsigned char *rLevels = r.Levels(), *gLevels = g.Levels(), *bLevels = b.Levels(),
                        *aLevels = a.Levels();
    for (std::int64_t x = 0; x < width; ++x, source += kBytes, out += 4) {
        const std::uint32_t pixel = kBytes == 2 ? Read16(source) : Read32(source);
        out[0] = rLevels[(pixel & rMask) >> rShift];
        out[1] = gLevels[(pixel & gMask) >> gShift];
        out[2] = bLevels[(pixel & bMask) >> bShift];
        out[3] = aLevels[(pixel & aMask) >> aShift];
    }
}

void DecodeUncompressed(const unsigned char* data, const BmpLayout& layout, const RowMap& rows) {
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
        Palette palette;
        ReadPalette(data, layout, palette);
        eachRow([&](const unsigned char* source, unsigned char* out) {
            DecodeIndexedRow(source, width, layout.mBitCount, palette, out);
        });
    } else if (layout.mBitCount == 24) {
        const BgrRowFunction decodeRow = ChooseBgrRow();
        eachRow([&](const unsigned char* source, unsigned char* out) {
            decodeRow(source, width, out);
        });
    } else if (layout.mBitCount == 32 && HasByteMasks(layout)) {
        const std::uint32_t fill = layout.mMasks[3] == 0 ? 0xff000000u : 0;
        eachRow([&](const unsigned char* source, unsigned char* out) {
            DecodeBgraRow(source, width, fill, out);
        });
    } else {
        Channel channels[4];
        for (int c = 0; c < 4; ++c) channels[c].Set(layout.mMasks[c], c == 3 ? 0xff : 0);
        eachRow([&](const unsigned char* source, unsigned char* out) {
            if (layout.mBitCount == 16) {
                DecodeMaskedRow<2>(source, width, channels, out);
            } else {
                DecodeMaskedRow<4>(source, width, channels, out);
            }
        });
    }
}

// RLE8 and RLE4: runs of one index (RLE4: two alternating), absolute runs
// padded to 16 bits, and escapes for end of line, end of bitmap and a jump
// ahead. Pixels that no run writes stay transparent. A run past the row's end
// or a jump past the image is kCorrupt, and so is data that ends before the
// last row without an end-of-bitmap escape.
Error DecodeRunLength(const unsigned char* data, std::size_t size, const BmpLayout& layout,
                      const RowMap& rows, unsigned char* pixels) {
    const bool fourBit = layout.mCompression == kXOBBmpRle4;
    const std::int64_t width = layout.mWidth;
    const std::int64_t height = layout.mHeight;
    Palette palette;
    ReadPalette(data, layout, palette);
    std::memset(pixels, 0, static_cast<std::size_t>(width * height * 4));

    const unsigned char* in = data + layout.mPixelOffset;
    const unsigned char* const end = data + size;
    std::int64_t x = 0;
    std::int64_t y = 0;
    while (y < height) {
        if (end - in < 2) return Error::kCorrupt;
        const unsigned count = in[0];
        const unsigned value = in[1];
        in += 2;
        if (count > 0) {  // a run of `count` pixels
            if (x + count > width) return Error::kCorrupt;
            unsigned char* out = rows(y) + x * 4;
            for (unsigned i = 0; i < count; ++i, out += 4) {
                const unsigned index = !fourBit ? value : (i & 1) ? value & 0xf : value >> 4;
                std::memcpy(out, palette[index], 4);
            }
            x += count;
        } else if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // jump right and up
            if (end - in < 2) return Error::kCorrupt;
            x += in[0];
            y += in[1];
            in += 2;
            if (x > width || y > height) return Error::kCorrupt;
        } else {  // `value` pixels given one by one
            const std::size_t bytes = fourBit ? (value + 1) / 2 : value;
            if (static_cast<std::size_t>(end - in) < bytes || x + value > width) {
                return Error::kCorrupt;
            }
            unsigned char* out = rows(y) + x * 4;
            for (unsigned i = 0; i < value; ++i, out += 4) {
                const unsigned index = !fourBit  ? in[i]
                                       : (i & 1) ? in[i / 2] & 0xf
                                                 : in[i / 2] >> 4;
                std::memcpy(out, palette[index], 4);
            }
            in += std::min<std::size_t>((bytes + 1) & ~std::size_t(1), end - in);
            x += value;
        }
    }
    return Error::kNone;
}

// The pixel data must be all there, but the last row may lack its padding.
bool HoldsPixelData(std::size_t size, const BmpLayout& layout) {
    const std::uint64_t lastRow = (RowBits(layout) + 7) / 8;
    const std::uint64_t needed = Stride(layout) * (layout.mHeight - 1) + lastRow;
    return needed <= size - layout.mPixelOffset;
}

}  // namespace

bool XOBSniffBmp(const unsigned char* data, std::size_t size) noexcept {
    return size >= 2 && data[0] == 'B' && data[1] == 'M';
}

XOBImageLoadError XOBDecodeBmp(const unsigned char* data, std::size_t size,
                               const XOBImageLimits& limits, XOBDecodeTarget& target) {
    if (!XOBSniffBmp(data, size)) return Error::kUnknownFormat;
    BmpLayout layout;
    const Error layoutError = ReadLayout(data, size, limits, layout);
    if (layoutError != Error::kNone) return layoutError;
    const bool runLength = layout.mCompression == kXOBBmpRle8 || layout.mCompression == kXOBBmpRle4;
    if (!runLength && !HoldsPixelData(size, layout)) return Error::kCorrupt;

    if (layout.mPixelsPerMetreX > 0 && layout.mPixelsPerMetreY > 0) {
        target.SetResolution(static_cast<float>(layout.mPixelsPerMetreX) / 1000.0f,
                             static_cast<float>(layout.mPixelsPerMetreY) / 1000.0f);
    }
    unsigned char* pixels =
        target.AllocatePixels(static_cast<int>(layout.mWidth), static_cast<int>(layout.mHeight));
    if (!pixels) return Error::kOutOfMemory;
    const RowMap rows(pixels, layout);
    if (runLength) return DecodeRunLength(data, size, layout, rows, pixels);
    DecodeUncompressed(data, layout, rows);
    return Error::kNone;
}
