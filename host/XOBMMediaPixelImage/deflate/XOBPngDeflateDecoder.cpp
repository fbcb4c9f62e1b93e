#include "XOBPngDeflateDecoder.h"

#include <memory>
#include <new>

#include "XOBPngAdam7.h"
#include "XOBPngChunks.h"
#include "XOBPngImageData.h"
#include "XOBPngRowDecoder.h"
#include "XOBPngRowExpander.h"

namespace {

// No deflate stream turns one byte into more than 1032 (two 1-bit codes for a
// 258-byte match, four times a byte); image data claiming more is cut short.
constexpr std::size_t kMaxInflateRatio = 1032;

}  // namespace

XOBImageLoadError XOBDecodePngDeflate(const unsigned char* data, std::size_t size,
                                      const XOBImageLimits& limits, XOBDecodeTarget& target) {
    XOBPngChunks chunks;
    XOBImageLoadError error = XOBReadPngChunks(data, size, limits, chunks);
    if (error != XOBImageLoadError::kNone) return error;

    const XOBPngHeader& header = chunks.mHeader;
    // The limits bound the pixels, and with them the filtered image: at most
    // 2 bytes of it per byte of pixels, plus a filter byte per row.
    std::size_t filteredSize = 0;
    if (!XOBPngFilteredSize(header, filteredSize)) return XOBImageLoadError::kOverLimits;
    if (filteredSize / kMaxInflateRatio > chunks.mImageDataBytes) {
        return XOBImageLoadError::kCorrupt;
    }

    const XOBPngRowExpander expander(chunks);
    XOBPngRowDecoder rows(header, expander);
    if (!rows.Allocate()) return XOBImageLoadError::kOutOfMemory;

    const int width = static_cast<int>(header.mWidth);
    const int height = static_cast<int>(header.mHeight);
    const std::size_t pixelBytes = std::size_t{header.mWidth} * header.mHeight * 4;
    // A plain image whose filtered rows are no longer than its RGBA rows is
    // inflated into the end of the pixel buffer: row y is read before RGBA
    // row y, which ends where filtered row y + 1 starts at the latest, is
    // written.
    const bool inPlace = !header.mInterlaced && filteredSize <= pixelBytes;
    unsigned char* pixels = nullptr;
    std::unique_ptr<unsigned char[]> scratch;
    unsigned char* filtered = nullptr;
    if (inPlace) {
        pixels = target.AllocatePixels(width, height);
        if (!pixels) return XOBImageLoadError::kOutOfMemory;
        filtered = pixels + (pixelBytes - filteredSize);
    } else {
        scratch.reset(new (std::nothrow) unsigned char[filteredSize]);
        if (!scratch) return XOBImageLoadError::kOutOfMemory;
        filtered = scratch.get();
    }

    error = XOBInflatePngImageData(chunks, filtered, filteredSize);
    if (error != XOBImageLoadError::kNone) return error;
    if (!inPlace) {
        pixels = target.AllocatePixels(width, height);
        if (!pixels) return XOBImageLoadError::kOutOfMemory;
    }

    const unsigned char* cursor = filtered;
    const bool decoded = header.mInterlaced
                             ? XOBDecodePngAdam7(rows, header, filtered, pixels)
                             : rows.DecodeRows(cursor, header.mWidth, header.mHeight, pixels,
                                               std::size_t{header.mWidth} * 4, 1);
    if (!decoded) return XOBImageLoadError::kCorrupt;

    if (chunks.mPixelsPerMetreX != 0) {
        target.SetResolution(static_cast<float>(chunks.mPixelsPerMetreX) / 1000.0f,
                             static_cast<float>(chunks.mPixelsPerMetreY) / 1000.0f);
    }
    return XOBImageLoadError::kNone;
}
