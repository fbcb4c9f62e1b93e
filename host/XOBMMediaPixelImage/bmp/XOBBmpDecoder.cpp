#include "XOBBmpDecoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "XOBBmpEmbeddedPng.h"
#include "XOBBmpHuffman.h"
#include "XOBBmpLayout.h"
#include "XOBBmpRowMap.h"
#include "XOBBmpRunLength.h"
#include "XOBBmpUncompressed.h"

namespace {

bool HasResolution(const XOBBmpLayout& layout) {
    return layout.mPixelsPerMetreX > 0 && layout.mPixelsPerMetreY > 0;
}

// What a file that shrinks after it was opened, under a read that its size
// then allowed, is refused with; rows cut short are told as from memory.
constexpr const char* kShrunk = "BMP file ends before the size it had when it was opened";

// A source's failed read: its own reason for an I/O error, `cutShort` when the
// file ended first.
XOBImageLoadError FailRead(XOBImageLoadError error, const char* cutShort) {
    return error == XOBImageLoadError::kCorrupt
               ? XOBFailLoad(XOBImageLoadError::kCorrupt, "%s", cutShort)
               : error;
}

// All the source's bytes, in memory: the file's own share of what a load may
// hold (XOBImageLimits), beside the decode's budget.
XOBImageLoadError ReadWhole(XOBByteSource& source, std::unique_ptr<unsigned char[]>& bytes) {
    const auto size = static_cast<std::size_t>(source.Size());
    bytes.reset(new (std::nothrow) unsigned char[size]);
    if (!bytes) {
        return XOBFailLoad(XOBImageLoadError::kOutOfMemory,
                           "no memory for the %zu bytes of the BMP file", size);
    }
    return FailRead(source.Read(0, bytes.get(), size), kShrunk);
}

// The pixels, from a source that holds its bytes in memory unless the layout
// reads straight from the file. `head` holds the file's first bytes.
XOBImageLoadError DecodePixels(XOBByteSource& source, const unsigned char* head,
                               const XOBBmpLayout& layout, const XOBImageLimits& limits,
                               XOBDecodeTarget& target) {
    const unsigned char* data = source.Bytes();
    const auto size = static_cast<std::size_t>(source.Size());
    if (layout.mEncoding == XOBBmpEncoding::kPng) {
        return XOBDecodeBmpEmbeddedPng(data, layout, limits, target, HasResolution(layout));
    }
    const bool uncompressed =
        layout.mEncoding == XOBBmpEncoding::kRgb || layout.mEncoding == XOBBmpEncoding::kBitfields;
    if (uncompressed && !XOBHoldsBmpPixelData(size, layout)) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt, "BMP pixel data ends before the last row");
    }

    unsigned char* pixels =
        target.AllocatePixels(static_cast<int>(layout.mWidth), static_cast<int>(layout.mHeight));
    if (!pixels) {
        if (target.Budget().Refused()) {
            return target.Budget().FailOverBudget(
                "the BMP pixels", static_cast<std::size_t>(layout.mWidth * layout.mHeight * 4));
        }
        return XOBFailLoad(
            XOBImageLoadError::kOutOfMemory, "no memory for the %lld x %lld BMP pixels",
            static_cast<long long>(layout.mWidth), static_cast<long long>(layout.mHeight));
    }
    const XOBBmpRowMap rows(pixels, layout.mWidth, layout.mHeight, layout.mTopDown);
    if (uncompressed) {
        return FailRead(XOBDecodeBmpUncompressed(source, head, layout, rows, target.Budget()),
                        "BMP pixel data ends before the last row");
    }
    // Pixels that a compressed stream leaves out are transparent.
    std::memset(pixels, 0, static_cast<std::size_t>(layout.mWidth * layout.mHeight * 4));
    if (layout.mEncoding == XOBBmpEncoding::kHuffman1D) {
        return XOBDecodeBmpHuffman(data, size, layout, rows);
    }
    return XOBDecodeBmpRunLength(data, size, layout, rows);
}

}  // namespace

bool XOBSniffBmp(const unsigned char* data, std::size_t size) noexcept {
    return size >= 2 && data[0] == 'B' && data[1] == 'M';
}

XOBImageLoadError XOBDecodeBmp(const unsigned char* data, std::size_t size,
                               const XOBImageLimits& limits, XOBDecodeTarget& target) {
    if (!XOBSniffBmp(data, size)) return XOBImageLoadError::kUnknownFormat;
    XOBMemoryByteSource source(data, size);
    return XOBDecodeBmpSource(source, limits, target);
}

XOBImageLoadError XOBDecodeBmpSource(XOBByteSource& source, const XOBImageLimits& limits,
                                     XOBDecodeTarget& target) {
    const auto size = static_cast<std::size_t>(source.Size());  // a file's is within its limit
    // A small file (an icon) costs fewer system calls read whole than read
    // headers first and rows after.
    constexpr std::size_t kSmallFileBytes = std::size_t(64) << 10;
    if (!source.Bytes() && size <= kSmallFileBytes) {
        std::unique_ptr<unsigned char[]> bytes;
        const XOBImageLoadError error = ReadWhole(source, bytes);
        if (error != XOBImageLoadError::kNone) return error;
        XOBMemoryByteSource memory(bytes.get(), size);
        return XOBDecodeBmpSource(memory, limits, target);
    }
    unsigned char headCopy[kXOBBmpHeadBytes];
    const unsigned char* head = source.Bytes();
    if (!head) {
        const XOBImageLoadError error = source.Read(0, headCopy, std::min(size, sizeof headCopy));
        if (error != XOBImageLoadError::kNone) return FailRead(error, kShrunk);
        head = headCopy;
    }
    if (!XOBSniffBmp(head, size)) return XOBImageLoadError::kUnknownFormat;
    XOBBmpLayout layout;
    const XOBImageLoadError layoutError = XOBReadBmpLayout(head, size, limits, layout);
    if (layoutError != XOBImageLoadError::kNone) return layoutError;
    if (HasResolution(layout)) {
        target.SetResolutionPerMetre(layout.mPixelsPerMetreX, layout.mPixelsPerMetreY);
    }
    if (source.Bytes() || XOBReadsBmpRowsInPlace(layout)) {
        return DecodePixels(source, head, layout, limits, target);
    }

    // Compressed data and the rarer pixel layouts are decoded from memory.
    std::unique_ptr<unsigned char[]> bytes;
    const XOBImageLoadError readError = ReadWhole(source, bytes);
    if (readError != XOBImageLoadError::kNone) return readError;
    XOBMemoryByteSource memory(bytes.get(), size);
    return DecodePixels(memory, bytes.get(), layout, limits, target);
}
