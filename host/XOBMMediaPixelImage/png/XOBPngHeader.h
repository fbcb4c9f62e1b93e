#ifndef XOB_PNG_HEADER_H
#define XOB_PNG_HEADER_H

#include <cstddef>
#include <cstdint>

#include "XOBImageDecoder.h"

// The image header (IHDR) of a PNG file. XOBParsePngHeader accepts only the
// combinations the format allows, so every header in use is consistent.
enum class XOBPngColorType : std::uint8_t {
    kGray = 0,
    kRgb = 2,
    kPalette = 3,
    kGrayAlpha = 4,
    kRgba = 6,
};

struct XOBPngHeader {
    std::uint32_t mWidth = 0;   // 1 to 2^31 - 1
    std::uint32_t mHeight = 0;  // 1 to 2^31 - 1
    int mBitDepth = 0;          // 1, 2, 4, 8 or 16, as allowed for the colour type
    XOBPngColorType mColorType = XOBPngColorType::kGray;
    bool mInterlaced = false;  // Adam7

    int Channels() const noexcept;
    int BitsPerPixel() const noexcept { return Channels() * mBitDepth; }
    // The byte distance to the corresponding byte of the pixel to the left, as
    // the filters use it: the bytes of a pixel, and 1 for pixels under a byte.
    int FilterStride() const noexcept { return BitsPerPixel() < 8 ? 1 : BitsPerPixel() / 8; }
    // Bytes of one row of `pixels` pixels, filter-type byte not counted.
    std::size_t RowBytes(std::uint32_t pixels) const noexcept;
    // Bytes of the decoded image, RGBA8: within a std::size_t once the header
    // has passed the limits.
    std::size_t PixelBytes() const noexcept { return std::size_t{mWidth} * mHeight * 4; }
};

// Reads the 13 bytes of an IHDR chunk: kNone, or kCorrupt with the field that
// breaks the format in the load's detail.
XOBImageLoadError XOBParsePngHeader(const unsigned char* body, XOBPngHeader& header) noexcept;

// Bytes of the whole filtered image (the inflated image data): each row of
// each Adam7 pass, or of the plain image, with its filter-type byte; false
// when the count does not fit in a std::size_t.
bool XOBPngFilteredSize(const XOBPngHeader& header, std::size_t& size) noexcept;

#endif
