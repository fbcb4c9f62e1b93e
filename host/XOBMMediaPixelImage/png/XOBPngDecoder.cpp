#include "XOBPngDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "XOBPngChunks.h"
#include "XOBPngFormat.h"
#include "XOBPngImageData.h"
#include "XOBPngRowDecoder.h"
#include "XOBPngRowExpander.h"
#include "XOBPngStreamedDecode.h"

namespace {

// No deflate stream turns one byte into more than 1032 (two 1-bit codes for a
// 258-byte match, four times a byte); image data claiming more is cut short.
constexpr std::size_t kMaxInflateRatio = 1032;

XOBImageLoadError FailOutOfMemory(const char* what) {
    return XOBFailLoad(XOBImageLoadError::kOutOfMemory, "out of memory for %s", what);
}

// A plain image is inflated into its own pixel buffer, long enough for the
// pixels and for the filtered rows, which end it; the bytes that takes beyond
// the pixels are trimmed once decoded. Image data split over several IDAT
// chunks is joined into a buffer of its own: in the pixel buffer it would
// make the trim shrink nearly every such icon by a few pages, and a block
// malloc maps and then shrinks, unlike one it frees whole, never raises the
// size from which malloc maps blocks, so each later decode would map and
// fault in its pixels afresh.
//
// Rows are unfiltered into scratch before RGBA row y is written, so that row
// may overwrite filtered row y but must end before filtered row y + 1
// starts. With r the RGBA row's bytes, f the filtered row's (filter byte
// counted) and s where the filtered rows start: (y + 1) * r <= s + (y + 1) * f.
// For r <= f that holds with any s; for r > f, s is at least the pixels less
// the filtered rows, height * (r - f).
XOBImageLoadError DecodePlain(const XOBPngChunks& chunks, std::size_t filteredSize,
                              XOBPngRowDecoder& rows, XOBDecodeTarget& target) {
    const XOBPngHeader& header = chunks.mHeader;
    const std::size_t pixelBytes = header.PixelBytes();
    const std::size_t bufferBytes = std::max(pixelBytes, filteredSize);
    XOBChargedBuffer joined;
    if (chunks.mImageChunkCount > 1 && !joined.Allocate(target.Budget(), chunks.mImageDataBytes)) {
        if (target.Budget().Refused()) {
            return target.Budget().FailOverBudget("the joined image data", chunks.mImageDataBytes);
        }
        return FailOutOfMemory("the joined image data");
    }
    rows.Start(header.mWidth, false);
    unsigned char* const pixels =
        target.AllocatePixels(static_cast<int>(header.mWidth), static_cast<int>(header.mHeight),
                              bufferBytes - pixelBytes);
    if (!pixels) {
        if (target.Budget().Refused()) {
            return target.Budget().FailOverBudget("the pixels and filtered rows", bufferBytes);
        }
        return FailOutOfMemory("the pixels");
    }

    unsigned char* const filtered = pixels + (bufferBytes - filteredSize);
    const XOBImageLoadError error =
        XOBInflatePngImageData(chunks, filtered, filteredSize, joined.Get(), target.Budget());
    if (error != XOBImageLoadError::kNone) return error;
    const unsigned char* cursor = filtered;
    if (!rows.DecodeRows(cursor, header.mHeight, pixels, std::size_t{header.mWidth} * 4, 1)) {
        return rows.FailFilterType(0);
    }
    if (bufferBytes > pixelBytes) target.TrimPixels();
    return XOBImageLoadError::kNone;
}

}  // namespace

XOBImageLoadError XOBDecodePng(const unsigned char* data, std::size_t size,
                               const XOBImageLimits& limits, XOBDecodeTarget& target) {
    XOBPngChunks chunks;
    XOBImageLoadError error = XOBReadPngChunks(data, size, limits, chunks);
    if (error != XOBImageLoadError::kNone) return error;

    const XOBPngHeader& header = chunks.mHeader;
    const std::size_t filteredSize = chunks.mFilteredBytes;
    if (filteredSize / kMaxInflateRatio > chunks.mImageDataBytes) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt,
                           "image data of %zu bytes cannot hold the %zu-byte filtered image",
                           chunks.mImageDataBytes, filteredSize);
    }
    // Every buffer below is charged to the target's budget before it is
    // allocated, the inflaters' memory too, so the first that does not fit
    // ends the decode.
    XOBDecodeBudget& budget = target.Budget();
    const XOBPngRowExpander expander(chunks);
    XOBPngRowDecoder rows(header, expander);
    if (!rows.Allocate(budget)) {
        if (budget.Refused()) {
            return budget.FailOverBudget("the scratch rows",
                                         XOBPngRowDecoder::ScratchBytes(header));
        }
        return FailOutOfMemory("the row buffers");
    }

    error = XOBPngDecodesStreamed(chunks, size, budget.Remaining())
                ? XOBDecodePngStreamed(chunks, rows, target)
                : DecodePlain(chunks, filteredSize, rows, target);
    if (error != XOBImageLoadError::kNone) return error;

    if (chunks.mPixelsPerMetreX != 0) {
        target.SetResolutionPerMetre(chunks.mPixelsPerMetreX, chunks.mPixelsPerMetreY);
    }
    return XOBImageLoadError::kNone;
}

XOBImageLoadError XOBCheckPngHead(const unsigned char* head, std::size_t fileSize,
                                  const XOBImageLimits& limits) noexcept {
    XOBPngChunks chunks;
    return XOBReadPngHeaderChunk(head, fileSize, limits, chunks);
}

bool XOBSniffPng(const unsigned char* data, std::size_t size) noexcept {
    return size >= sizeof kXOBPngSignature &&
           std::memcmp(data, kXOBPngSignature, sizeof kXOBPngSignature) == 0;
}
