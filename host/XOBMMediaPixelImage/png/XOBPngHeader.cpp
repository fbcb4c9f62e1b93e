/*
 * Turns the 13 bytes of an IHDR body into a checked header, and works out row and image sizes from
 * it. Parsing comes first: the size functions do no checks of their own on the dimensions, colour
 * type or depth, and rely on the parser having refused bad ones.
 */
#include "XOBPngHeader.h"

#include "XOBByteOrder.h"
#include "XOBPngAdam7.h"

namespace {

constexpr std::uint32_t kMaxDimension = 0x7fffffffu;

// Depths under 8 are allowed only for the one-channel types, so a pixel is either smaller than a
// byte or a whole number of bytes, which FilterStride relies on when it divides by 8.
bool IsAllowedDepth(XOBPngColorType type, int depth) {
    switch (type) {
        case XOBPngColorType::kGray:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case XOBPngColorType::kPalette:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case XOBPngColorType::kRgb:
        case XOBPngColorType::kGrayAlpha:
        case XOBPngColorType::kRgba:
            return depth == 8 || depth == 16;
    }
    return false;
}

bool IsColorType(unsigned value) {
    return value == 0 || value == 2 || value == 3 || value == 4 || value == 6;
}

// rows * (rowBytes + 1), added to `size`.
bool AddFilteredRows(std::size_t rows, std::size_t rowBytes, std::size_t& size) {
    std::size_t bytes = 0;
    return !__builtin_mul_overflow(rows, rowBytes + 1, &bytes) &&
           !__builtin_add_overflow(size, bytes, &size);
}

}  // namespace

// A palette pixel counts as one channel because it stores an index, not a colour.
int XOBPngHeader::Channels() const noexcept {
    switch (mColorType) {
        case XOBPngColorType::kGray:
        case XOBPngColorType::kPalette:
            return 1;
        case XOBPngColorType::kGrayAlpha:
            return 2;
        case XOBPngColorType::kRgb:
            return 3;
        case XOBPngColorType::kRgba:
            return 4;
    }
    return 1;
}

// Rounds up to whole bytes: 10 gray pixels of 1 bit take (10 + 7) / 8 = 2. The width is widened
// before the multiplication, since up to 64 bits per pixel would overflow 32 bits.
std::size_t XOBPngHeader::RowBytes(std::uint32_t pixels) const noexcept {
    return (std::size_t{pixels} * static_cast<std::size_t>(BitsPerPixel()) + 7) / 8;
}

// Fields are stored as they are checked, so after kCorrupt the header may be partly filled and
// must not be used.
XOBImageLoadError XOBParsePngHeader(const unsigned char* body, XOBPngHeader& header) noexcept {
    constexpr XOBImageLoadError kCorrupt = XOBImageLoadError::kCorrupt;
    header.mWidth = XOBReadBigEndian32(body);
    header.mHeight = XOBReadBigEndian32(body + 4);
    header.mBitDepth = body[8];
    const unsigned colorType = body[9];
    if (header.mWidth == 0) return XOBFailLoad(kCorrupt, "IHDR width is 0");
    if (header.mHeight == 0) return XOBFailLoad(kCorrupt, "IHDR height is 0");
    if (header.mWidth > kMaxDimension || header.mHeight > kMaxDimension) {
        return XOBFailLoad(kCorrupt, "IHDR size %u x %u is over 2^31 - 1 a side", header.mWidth,
                           header.mHeight);
    }
    // Checked on the raw number, so that the cast below yields only defined enumerators.
    if (!IsColorType(colorType)) {
        return XOBFailLoad(kCorrupt, "IHDR colour type %u is not defined", colorType);
    }
    header.mColorType = static_cast<XOBPngColorType>(colorType);
    if (!IsAllowedDepth(header.mColorType, header.mBitDepth)) {
        return XOBFailLoad(kCorrupt, "IHDR bit depth %d is not allowed for colour type %u",
                           header.mBitDepth, colorType);
    }
    const struct {
        const char* mName;
        unsigned mValue;
        unsigned mHighest;
    } methods[] = {
        {"compression", body[10], 0}, {"filter", body[11], 0}, {"interlace", body[12], 1}};
    for (const auto& method : methods) {
        if (method.mValue > method.mHighest) {
            return XOBFailLoad(kCorrupt, "IHDR %s method %u is unknown", method.mName,
                               method.mValue);
        }
    }
    header.mInterlaced = body[12] == 1;
    return XOBImageLoadError::kNone;
}

// On false, `size` may hold a partial or wrapped sum. A plain 10 x 3 image of 8-bit RGB gives 3 *
// (30 + 1) = 93.
bool XOBPngFilteredSize(const XOBPngHeader& header, std::size_t& size) noexcept {
    size = 0;
    if (!header.mInterlaced) {
        return AddFilteredRows(header.mHeight, header.RowBytes(header.mWidth), size);
    }
    for (const XOBPngAdam7Pass& pass : kXOBPngAdam7Passes) {
        const std::uint32_t width = pass.Width(header.mWidth);
        const std::uint32_t height = pass.Height(header.mHeight);
        // An empty pass has no rows, hence no filter-type bytes. Without the width test, a pass
        // with height but no width, as in an image one pixel wide, would still add one byte per
        // row.
        if (width != 0 && height != 0 && !AddFilteredRows(height, header.RowBytes(width), size)) {
            return false;
        }
    }
    return true;
}
