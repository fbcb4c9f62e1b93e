/*
 * Gives a decoded icon bitmap its transparency by writing the alpha byte of each RGBA pixel.
 * Pixels with alpha of their own are left as they are if any alpha is not 0; otherwise the mask
 * after the colour rows decides, or full opacity if it is cut short.
 */
#include "XOBIcoMask.h"

#include <cstdint>

#include "XOBBmpDib.h"
#include "XOBBmpRowMap.h"

namespace {

bool CarriesAlpha(const XOBBmpLayout& layout) {
    return layout.mMasks[3] != 0 || layout.mBitCount == 64;
}

bool AnyAlpha(const unsigned char* pixels, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (pixels[4 * i + 3] != 0) return true;
    }
    return false;
}

}  // namespace

void XOBApplyIcoMask(const unsigned char* bitmap, std::size_t bytes, const XOBBmpLayout& layout,
                     unsigned char* pixels) {
    const std::int64_t width = layout.mWidth;
    const std::int64_t height = layout.mHeight;
    if (CarriesAlpha(layout) && AnyAlpha(pixels, static_cast<std::size_t>(width * height))) return;

    const std::uint64_t maskOffset =
        layout.mPixelOffset + XOBBmpRowStride(width, layout.mBitCount) * height;
    const std::uint64_t maskStride = XOBBmpRowStride(width, 1);
    // The last row may lack its padding, as colour rows may.
    const std::uint64_t maskBytes = maskStride * static_cast<std::uint64_t>(height - 1) +
                                    static_cast<std::uint64_t>(width + 7) / 8;
    const bool whole = maskOffset <= bytes && maskBytes <= bytes - maskOffset;
    const XOBBmpRowMap rows(pixels, width, height, layout.mTopDown);
    for (std::int64_t row = 0; row < height; ++row) {
        unsigned char* out = rows(row) + 3;
        if (!whole) {
            for (std::int64_t x = 0; x < width; ++x) out[4 * x] = 0xff;
            continue;
        }
        const unsigned char* mask = bitmap + maskOffset + row * maskStride;
        for (std::int64_t x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
            out[4 * x] = (mask[x >> 3] >> (7 - (x & 7)) & 1) != 0 ? 0 : 0xff;
        }
    }
}
