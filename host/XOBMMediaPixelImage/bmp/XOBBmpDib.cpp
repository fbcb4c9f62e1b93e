#include "XOBBmpDib.h"

#include <algorithm>
#include <cstring>

#include "XOBBmpFormat.h"
#include "XOBBmpRowMap.h"
#include "XOBBmpUncompressed.h"
#include "XOBByteOrder.h"

namespace {

using Error = XOBImageLoadError;

void PutLittleEndian32(unsigned char* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The head of a bitmap file made of a DIB: a file header, then the DIB's first
// bytes with its height divided, which is what XOBReadBmpLayout reads. The
// offsets it finds count from the file header, kXOBBmpFileHeaderSize bytes
// before the DIB's.
class DibFileHead {
public:
    DibFileHead(const unsigned char* dib, std::size_t size, int heightDivisor) : mSize(size) {
        const std::size_t copied = std::min(size, sizeof mBytes - kXOBBmpFileHeaderSize);
        std::memset(mBytes, 0, kXOBBmpFileHeaderSize);
        mBytes[0] = 'B';
        mBytes[1] = 'M';
        std::memcpy(mBytes + kXOBBmpFileHeaderSize, dib, copied);
        if (copied < 4) return;
        unsigned char* info = mBytes + kXOBBmpFileHeaderSize;
        if (XOBReadLittleEndian32(info) == kXOBBmpOs2v1HeaderSize) {
            if (copied < XOBBmpField::kOs2Height + 2) return;
            const int height =
                XOBReadLittleEndian16(info + XOBBmpField::kOs2Height) / heightDivisor;
            info[XOBBmpField::kOs2Height] = static_cast<unsigned char>(height);
            info[XOBBmpField::kOs2Height + 1] = static_cast<unsigned char>(height >> 8);
        } else if (copied >= XOBBmpField::kHeight + 4) {
            const auto height =
                static_cast<std::int32_t>(XOBReadLittleEndian32(info + XOBBmpField::kHeight));
            PutLittleEndian32(info + XOBBmpField::kHeight,
                              static_cast<std::uint32_t>(height / heightDivisor));
        }
    }

    // `offset` counts from the DIB; at most the DIB's size.
    void SetPixelOffset(std::size_t offset) {
        PutLittleEndian32(mBytes + XOBBmpField::kPixelOffset,
                          static_cast<std::uint32_t>(kXOBBmpFileHeaderSize + offset));
    }
    Error ReadLayout(const XOBImageLimits& limits, XOBBmpLayout& layout) const {
        return XOBReadBmpLayout(mBytes, kXOBBmpFileHeaderSize + mSize, limits, layout);
    }

private:
    // Only the file header and the DIB's bytes copied after it are read:
    // XOBReadBmpLayout reads no more than the file's first bytes.
    unsigned char mBytes[kXOBBmpHeadBytes];
    std::size_t mSize;
};

// A field of the info header at `at`, or 0 where the header stops before it.
std::uint32_t Field32(const unsigned char* info, std::size_t at) {
    return at + 4 <= XOBReadLittleEndian32(info) ? XOBReadLittleEndian32(info + at) : 0;
}

// The masks that BITFIELDS (three) and ALPHABITFIELDS (four) put after a
// Windows header too short to hold them (52 bytes hold red, green and blue,
// 56 alpha as well), as XOBReadBmpLayout reads them.
std::size_t TrailingMaskBytes(const XOBBmpLayout& layout, std::uint32_t headerSize,
                              std::uint32_t compression) {
    if (layout.mEncoding != XOBBmpEncoding::kBitfields) return 0;
    const std::size_t inHeader = headerSize >= kXOBBmpV3HeaderSize   ? 4
                                 : headerSize >= kXOBBmpV2HeaderSize ? 3
                                                                     : 0;
    const std::size_t wanted = compression == kXOBBmpAlphaBitfields ? 4 : 3;
    return wanted > inHeader ? 4 * (wanted - inHeader) : 0;
}

}  // namespace

XOBImageLoadError XOBReadBmpDibLayout(const unsigned char* data, std::size_t size,
                                      int heightDivisor, const XOBImageLimits& limits,
                                      XOBBmpLayout& layout) {
    if (size > UINT32_MAX - kXOBBmpFileHeaderSize) {
        return XOBFailLoad(Error::kOverLimits, "bitmap of %zu bytes is larger than BMP allows",
                           size);
    }
    if (size < 4) {
        return XOBFailLoad(Error::kCorrupt, "bitmap of %zu bytes ends before its info header",
                           size);
    }
    // First with the pixels at the end, which reads and checks the headers and
    // masks whatever the palette holds, then where the palette ends.
    DibFileHead head(data, size, heightDivisor);
    head.SetPixelOffset(size);
    const Error headerError = head.ReadLayout(limits, layout);
    if (headerError != Error::kNone) return headerError;
    const std::uint32_t headerSize = XOBReadLittleEndian32(data);
    const std::uint32_t compression =
        headerSize == kXOBBmpOs2v1HeaderSize ? 0 : Field32(data, XOBBmpField::kCompression);
    if (layout.mEncoding != XOBBmpEncoding::kRgb &&
        layout.mEncoding != XOBBmpEncoding::kBitfields) {
        return XOBFailLoad(Error::kUnsupported,
                           "BMP compression %u is not read in a bitmap without a file header: "
                           "only uncompressed rows are",
                           compression);
    }
    const std::uint32_t coloursUsed =
        headerSize == kXOBBmpOs2v1HeaderSize ? 0 : Field32(data, XOBBmpField::kColoursUsed);
    const std::uint64_t colours = coloursUsed > 0         ? coloursUsed
                                  : layout.mBitCount <= 8 ? std::uint64_t(1) << layout.mBitCount
                                                          : 0;
    const std::uint64_t pixelOffset = headerSize +
                                      TrailingMaskBytes(layout, headerSize, compression) +
                                      colours * layout.mPaletteEntrySize;
    if (pixelOffset > size) {
        return XOBFailLoad(Error::kCorrupt,
                           "bitmap of %zu bytes ends inside its palette of %llu colours", size,
                           static_cast<unsigned long long>(colours));
    }
    head.SetPixelOffset(static_cast<std::size_t>(pixelOffset));
    const Error paletteError = head.ReadLayout(limits, layout);
    if (paletteError != Error::kNone) return paletteError;
    layout.mPixelOffset -= kXOBBmpFileHeaderSize;
    if (layout.mBitCount <= 8) layout.mPaletteOffset -= kXOBBmpFileHeaderSize;
    return Error::kNone;
}

XOBImageLoadError XOBDecodeBmpDib(const unsigned char* data, std::size_t size,
                                  const XOBBmpLayout& layout, XOBDecodeTarget& target,
                                  unsigned char*& pixels) {
    if (!XOBHoldsBmpPixelData(size, layout)) {
        return XOBFailLoad(Error::kCorrupt, "BMP pixel data ends before the last row");
    }
    pixels =
        target.AllocatePixels(static_cast<int>(layout.mWidth), static_cast<int>(layout.mHeight));
    if (!pixels) {
        return XOBFailLoad(Error::kOutOfMemory, "no memory for the %lld x %lld BMP pixels",
                           static_cast<long long>(layout.mWidth),
                           static_cast<long long>(layout.mHeight));
    }
    const XOBBmpRowMap rows(pixels, layout.mWidth, layout.mHeight, layout.mTopDown);
    XOBMemoryByteSource source(data, size);
    return XOBDecodeBmpUncompressed(source, data, layout, rows, target.Budget());
}
