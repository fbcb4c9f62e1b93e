#include "XOBPngDeflateDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "XOBPngAdam7.h"
#include "XOBPngChunks.h"
#include "XOBPngFormat.h"
#include "XOBPngImageData.h"
#include "XOBPngRowDecoder.h"
#include "XOBPngRowExpander.h"

namespace {

// No deflate stream turns one byte into more than 1032 (two 1-bit codes for a
// 258-byte match, four times a byte); image data claiming more is cut short.
constexpr std::size_t kMaxInflateRatio = 1032;

std::size_t PixelBytes(const XOBPngHeader& header) {
    return std::size_t{header.mWidth} * header.mHeight * 4;
}

// What a decode may hold at once: twice the decoded-bytes limit, and room for
// the rows and filter bytes of an image at that limit. With the per-thread
// inflater and the image object that stays within the 1 MiB beyond twice the
// limit that XOBPixelImage promises.
constexpr std::size_t kWorkingSlackBytes = std::size_t(768) << 10;

XOBImageLoadError FailOutOfMemory(const char* what) {
    return XOBFailLoad(XOBImageLoadError::kOutOfMemory, "out of memory for %s", what);
}

std::size_t Sum(std::size_t a, std::size_t b) { return a > SIZE_MAX - b ? SIZE_MAX : a + b; }

std::size_t WorkingBudget(const XOBImageLimits& limits) {
    return Sum(Sum(limits.mMaxDecodedBytes, limits.mMaxDecodedBytes), kWorkingSlackBytes);
}

// The bytes every buffer of the decode holds at its peak: the scratch rows,
// and for a plain image its pixel buffer, which holds the filtered rows and
// the joined image data too; for an interlaced one the filtered image beside
// either the joined image data or, once that is gone, the pixels.
std::size_t WorkingBytes(const XOBPngChunks& chunks) {
    const XOBPngHeader& header = chunks.mHeader;
    const std::size_t joinedBytes = chunks.mImageChunkCount > 1 ? chunks.mImageDataBytes : 0;
    const std::size_t buffers =
        header.mInterlaced ? Sum(chunks.mFilteredBytes, std::max(joinedBytes, PixelBytes(header)))
                           : std::max(PixelBytes(header), Sum(chunks.mFilteredBytes, joinedBytes));
    return Sum(buffers, XOBPngRowDecoder::ScratchBytes(header));
}

// A plain image is inflated into its own pixel buffer, long enough for the
// pixels and for the filtered rows together with, when the image data is
// split over several IDAT chunks, the stream joined from them: the filtered
// rows end the buffer and the joined stream starts it, apart from them. The
// extra bytes that takes beyond the pixels are trimmed once decoded.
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
    const std::size_t pixelBytes = PixelBytes(header);
    const std::size_t joinedBytes = chunks.mImageChunkCount > 1 ? chunks.mImageDataBytes : 0;
    const std::size_t inflateBytes = filteredSize + joinedBytes;  // within the working budget
    const std::size_t bufferBytes = std::max(pixelBytes, inflateBytes);
    unsigned char* const pixels =
        target.AllocatePixels(static_cast<int>(header.mWidth), static_cast<int>(header.mHeight),
                              bufferBytes - pixelBytes);
    if (!pixels) return FailOutOfMemory("the pixels");

    unsigned char* const filtered = pixels + (bufferBytes - filteredSize);
    const XOBImageLoadError error = XOBInflatePngImageData(chunks, filtered, filteredSize, pixels);
    if (error != XOBImageLoadError::kNone) return error;
    const unsigned char* cursor = filtered;
    if (!rows.DecodeRows(cursor, header.mWidth, header.mHeight, pixels,
                         std::size_t{header.mWidth} * 4, 1)) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt, "unknown filter type %u in row %u",
                           rows.BadFilterType(), rows.BadFilterRow());
    }
    if (bufferBytes > pixelBytes) target.TrimPixels();
    return XOBImageLoadError::kNone;
}

// Adam7 passes spread each row over the whole image, so their filtered data
// cannot share the pixel buffer: it is inflated into a buffer of its own, and
// the pixels are asked for only once it holds the image.
XOBImageLoadError DecodeInterlaced(const XOBPngChunks& chunks, std::size_t filteredSize,
                                   XOBPngRowDecoder& rows, XOBDecodeTarget& target) {
    const XOBPngHeader& header = chunks.mHeader;
    const std::unique_ptr<unsigned char[]> filtered(new (std::nothrow) unsigned char[filteredSize]);
    if (!filtered) return FailOutOfMemory("the interlaced image data");
    const XOBImageLoadError error =
        XOBInflatePngImageData(chunks, filtered.get(), filteredSize, nullptr);
    if (error != XOBImageLoadError::kNone) return error;
    unsigned char* const pixels =
        target.AllocatePixels(static_cast<int>(header.mWidth), static_cast<int>(header.mHeight));
    if (!pixels) return FailOutOfMemory("the pixels");
    return XOBDecodePngAdam7(rows, header, filtered.get(), pixels);
}

}  // namespace

XOBImageLoadError XOBDecodePngDeflate(const unsigned char* data, std::size_t size,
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
    const std::size_t workingBytes = WorkingBytes(chunks);
    if (workingBytes > WorkingBudget(limits)) {
        return XOBFailLoad(XOBImageLoadError::kOverLimits,
                           "decoding needs %zu bytes, more than twice the %zu decoded bytes "
                           "the limits allow",
                           workingBytes, limits.mMaxDecodedBytes);
    }

    const XOBPngRowExpander expander(chunks);
    XOBPngRowDecoder rows(header, expander);
    if (!rows.Allocate()) return FailOutOfMemory("the row buffers");

    error = header.mInterlaced ? DecodeInterlaced(chunks, filteredSize, rows, target)
                               : DecodePlain(chunks, filteredSize, rows, target);
    if (error != XOBImageLoadError::kNone) return error;

    if (chunks.mPixelsPerMetreX != 0) {
        target.SetResolution(static_cast<float>(chunks.mPixelsPerMetreX) / 1000.0f,
                             static_cast<float>(chunks.mPixelsPerMetreY) / 1000.0f);
    }
    return XOBImageLoadError::kNone;
}

bool XOBSniffPng(const unsigned char* data, std::size_t size) noexcept {
    return size >= sizeof kXOBPngSignature &&
           std::memcmp(data, kXOBPngSignature, sizeof kXOBPngSignature) == 0;
}
