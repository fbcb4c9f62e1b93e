#include "XOBBmpDecoder.h"

#include <cstring>

#include "XOBBmpEmbeddedPng.h"
#include "XOBBmpHuffman.h"
#include "XOBBmpLayout.h"
#include "XOBBmpRowMap.h"
#include "XOBBmpRunLength.h"
#include "XOBBmpUncompressed.h"

bool XOBSniffBmp(const unsigned char* data, std::size_t size) noexcept {
    return size >= 2 && data[0] == 'B' && data[1] == 'M';
}

XOBImageLoadError XOBDecodeBmp(const unsigned char* data, std::size_t size,
                               const XOBImageLimits& limits, XOBDecodeTarget& target) {
    using Error = XOBImageLoadError;
    if (!XOBSniffBmp(data, size)) return Error::kUnknownFormat;
    XOBBmpLayout layout;
    const Error layoutError = XOBReadBmpLayout(data, size, limits, layout);
    if (layoutError != Error::kNone) return layoutError;

    const bool hasResolution = layout.mPixelsPerMetreX > 0 && layout.mPixelsPerMetreY > 0;
    if (hasResolution) {
        target.SetResolution(static_cast<float>(layout.mPixelsPerMetreX) / 1000.0f,
                             static_cast<float>(layout.mPixelsPerMetreY) / 1000.0f);
    }
    if (layout.mEncoding == XOBBmpEncoding::kPng) {
        return XOBDecodeBmpEmbeddedPng(data, layout, limits, target, hasResolution);
    }
    const bool uncompressed =
        layout.mEncoding == XOBBmpEncoding::kRgb || layout.mEncoding == XOBBmpEncoding::kBitfields;
    if (uncompressed && !XOBHoldsBmpPixelData(size, layout)) {
        return XOBFailLoad(Error::kCorrupt, "BMP pixel data ends before the last row");
    }

    unsigned char* pixels =
        target.AllocatePixels(static_cast<int>(layout.mWidth), static_cast<int>(layout.mHeight));
    if (!pixels) {
        return XOBFailLoad(Error::kOutOfMemory, "no memory for the %lld x %lld BMP pixels",
                           static_cast<long long>(layout.mWidth),
                           static_cast<long long>(layout.mHeight));
    }
    const XOBBmpRowMap rows(pixels, layout.mWidth, layout.mHeight, layout.mTopDown);
    if (uncompressed) {
        XOBDecodeBmpUncompressed(data, layout, rows);
        return Error::kNone;
    }
    // Pixels that a compressed stream leaves out are transparent.
    std::memset(pixels, 0, static_cast<std::size_t>(layout.mWidth * layout.mHeight * 4));
    if (layout.mEncoding == XOBBmpEncoding::kHuffman1D) {
        return XOBDecodeBmpHuffman(data, size, layout, rows);
    }
    return XOBDecodeBmpRunLength(data, size, layout, rows);
}
