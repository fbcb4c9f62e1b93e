/*
 * Spreads the seven separately stored passes of an interlaced image over one RGBA buffer, stopping
 * at the first row with an unknown filter type.
 */
#include "XOBPngAdam7.h"

#include "XOBPngRowDecoder.h"

XOBImageLoadError XOBDecodePngAdam7(XOBPngRowDecoder& rows, const XOBPngHeader& header,
                                    const unsigned char* filtered, unsigned char* pixels) noexcept {
    const std::size_t imageRowBytes = std::size_t{header.mWidth} * 4;
    int passNumber = 0;
    for (const XOBPngAdam7Pass& pass : kXOBPngAdam7Passes) {
        // Counted before the empty-pass check, so the error names the pass by its Adam7 number, 1
        // to 7.
        ++passNumber;
        const std::uint32_t width = pass.Width(header.mWidth);
        const std::uint32_t height = pass.Height(header.mHeight);
        // An empty pass stores nothing, not even filter-type bytes.
        if (width == 0 || height == 0) continue;
        // In an image 10 pixels wide, pass 2 starts 16 bytes in, and its rows land 320 bytes
        // apart.
        unsigned char* first = pixels + pass.mY * imageRowBytes + std::size_t{pass.mX} * 4;
        if (!rows.DecodeRows(filtered, width, height, first, pass.mStepY * imageRowBytes,
                             pass.mStepX)) {
            return XOBFailLoad(XOBImageLoadError::kCorrupt,
                               "unknown filter type %u in row %u of interlace pass %d",
                               rows.BadFilterType(), rows.BadFilterRow(), passNumber);
        }
    }
    return XOBImageLoadError::kNone;
}
