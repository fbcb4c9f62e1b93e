/*
 * Decodes a PNG a piece at a time: filtered rows are read from the image stream into one small
 * buffer, then unfiltered and expanded into the target's pixels before the next piece replaces
 * them. It also decides when an image is decoded this way and how large a piece is. Plain images
 * run through the same loop as interlaced ones, as a single pass that covers every pixel. The row
 * decoder passed in must have its scratch allocated already, as only Start is called here.
 */
#include "XOBPngStreamedDecode.h"

#include <algorithm>
#include <cstdint>

#include "XOBPngAdam7.h"
#include "XOBPngImageStream.h"
#include "XOBPngRowDecoder.h"

namespace {

// Large enough that the inflater's calls and the unfilter's start of each
// piece cost little, small enough to stay in the cache with the window.
constexpr std::size_t kMaxPieceBytes = std::size_t(256) << 10;

// A plain image as the one pass that holds every pixel.
constexpr XOBPngAdam7Pass kWholeImage = {0, 0, 1, 1};

// Stops at SIZE_MAX instead of wrapping, so that huge sizes still compare as huge.
std::size_t Sum(std::size_t a, std::size_t b) { return a > SIZE_MAX - b ? SIZE_MAX : a + b; }

}  // namespace

bool XOBPngDecodesStreamed(const XOBPngChunks& chunks, std::size_t fileBytes,
                           std::size_t room) noexcept {
    const XOBPngHeader& header = chunks.mHeader;
    const std::size_t pixelBytes = header.PixelBytes();
    const std::size_t joinedBytes = chunks.mImageChunkCount > 1 ? chunks.mImageDataBytes : 0;
    const std::size_t filteredExtra =
        chunks.mFilteredBytes > pixelBytes ? chunks.mFilteredBytes - pixelBytes : 0;
    const std::size_t extraBytes = Sum(filteredExtra, joinedBytes);
    // With 1,000,000 bytes of pixels and a file of 500,000, up to 300,000 extra bytes are allowed,
    // or the constant if that is larger.
    const std::size_t allowedExtra =
        std::max(Sum(pixelBytes, fileBytes) / 5, kXOBPngWholeExtraMaxBytes);
    // The test of pixelBytes against room comes first so that the subtraction can't wrap.
    return header.mInterlaced || chunks.mFilteredBytes > kXOBPngWholeInflateMaxBytes ||
           extraBytes > allowedExtra || (pixelBytes <= room && extraBytes > room - pixelBytes);
}

std::size_t XOBPngStreamedPieceBytes(const XOBPngHeader& header) noexcept {
    const std::size_t rowBytes = header.RowBytes(header.mWidth) + 1;
    const std::size_t pixelBytes = header.PixelBytes();
    // An even count, so that the rows go through the unfilter in pairs.
    const std::size_t rows =
        std::max<std::size_t>(std::min(kMaxPieceBytes, pixelBytes / 16) / rowBytes, 2);
    // Only an image lower than the even count gets fewer rows, its whole height, which may be odd.
    return std::min<std::size_t>(rows / 2 * 2, header.mHeight) * rowBytes;
}

XOBImageLoadError XOBDecodePngStreamed(const XOBPngChunks& chunks, XOBPngRowDecoder& rows,
                                       XOBDecodeTarget& target) noexcept {
    const XOBPngHeader& header = chunks.mHeader;
    const std::size_t pieceBytes = XOBPngStreamedPieceBytes(header);
    XOBDecodeBudget& budget = target.Budget();
    XOBChargedBuffer piece;
    // The piece and the stream are set up before the pixels, so a failure in either returns before
    // the largest buffer is asked for.
    if (!piece.Allocate(budget, pieceBytes)) {
        if (budget.Refused()) return budget.FailOverBudget("a piece of the rows", pieceBytes);
        return XOBFailLoad(XOBImageLoadError::kOutOfMemory, "out of memory for the rows");
    }
    XOBPngImageStream stream;
    XOBImageLoadError error = stream.Open(chunks, budget);
    if (error != XOBImageLoadError::kNone) return error;
    unsigned char* const pixels =
        target.AllocatePixels(static_cast<int>(header.mWidth), static_cast<int>(header.mHeight));
    if (!pixels) {
        if (budget.Refused()) {
            return budget.FailOverBudget("the pixels", header.PixelBytes());
        }
        return XOBFailLoad(XOBImageLoadError::kOutOfMemory, "out of memory for the pixels");
    }

    const std::size_t imageRowBytes = std::size_t{header.mWidth} * 4;
    const XOBPngAdam7Pass* const passes = header.mInterlaced ? kXOBPngAdam7Passes : &kWholeImage;
    const int passCount = header.mInterlaced ? 7 : 1;
    for (int p = 0; p < passCount; ++p) {
        const XOBPngAdam7Pass& pass = passes[p];
        const std::uint32_t width = pass.Width(header.mWidth);
        const std::uint32_t height = pass.Height(header.mHeight);
        // An empty pass stores nothing, not even filter-type bytes.
        if (width == 0 || height == 0) continue;
        const std::size_t filteredRowBytes = header.RowBytes(width) + 1;
        // At least 1, since a piece holds a full-width filtered row and a pass's rows are no
        // longer than that; the loop below needs it to advance.
        const auto rowsPerPiece = static_cast<std::uint32_t>(
            std::min<std::size_t>(pieceBytes / filteredRowBytes, height));
        // In an image 10 pixels wide, a pass that starts at row 1 and takes every second row
        // begins 40 bytes in and steps 80 bytes.
        const std::size_t rowStep = pass.mStepY * imageRowBytes;
        unsigned char* out = pixels + pass.mY * imageRowBytes + std::size_t{pass.mX} * 4;
        // The piece and the pixels are separate buffers, hence true, which allows unfiltering
        // straight into the image.
        rows.Start(width, true);
        for (std::uint32_t y = 0; y < height; y += rowsPerPiece) {
            const std::uint32_t count = std::min(rowsPerPiece, height - y);
            error = stream.Read(piece.Get(), count * filteredRowBytes);
            if (error != XOBImageLoadError::kNone) return error;
            // DecodeRows moves the pointer it is given, while each read fills the piece from its
            // start again, so a fresh cursor is needed.
            const unsigned char* cursor = piece.Get();
            if (!rows.DecodeRows(cursor, count, out, rowStep, pass.mStepX)) {
                return rows.FailFilterType(header.mInterlaced ? p + 1 : 0);
            }
            out += count * rowStep;
        }
    }
    // Rows that all decoded are not yet a success: the result of closing the stream is the result
    // of the load.
    return stream.Close();
}
