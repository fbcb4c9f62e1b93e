#include "XOBGifDecoder.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "XOBByteOrder.h"
#include "XOBGifDescribe.h"
#include "XOBGifFile.h"
#include "XOBGifFrame.h"
#include "XOBGifRecords.h"

namespace {

using Error = XOBImageLoadError;

// The size a file's logical screen descriptor gives.
struct Screen {
    int mWidth;
    int mHeight;
};

Error FailOverLimits(const char* what, std::int64_t width, std::int64_t height) {
    return XOBFailLoad(Error::kOverLimits, "GIF %s of %lld x %lld pixels is larger than the limits",
                       what, static_cast<long long>(width), static_cast<long long>(height));
}

// The transparent index of a graphic control extension's first block (its
// length first, as giflib gives it), or -1; a block too short for one
// carries none.
int TransparentIndex(const GifByteType* block) {
    constexpr int kTransparencyFlag = 0x01;
    if (!block || block[0] < 4) return -1;
    return (block[1] & kTransparencyFlag) ? block[4] : -1;
}

// Reads the records up to the first image's descriptor, keeping the
// transparent index of the last graphic control extension and the offset of
// the image's separator, and skipping every other extension. Extensions whole in the file are
// skipped in memory, the rest read by giflib, which reads each record's introducer and each block's
// length byte before it gives the record or block: a file cannot keep this
// going for more steps than it has bytes.
Error ReadToFirstImage(XOBGifFile& file, int& transparentIndex, std::size_t& imageAt) {
    GifFileType* gif = file.Gif();
    for (;;) {
        const unsigned char* graphicControlBlock = nullptr;
        if (file.SkipExtensions(graphicControlBlock)) {
            transparentIndex = TransparentIndex(graphicControlBlock);
        }
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            return file.Fail("reading the records before the first image");
        }
        if (type == IMAGE_DESC_RECORD_TYPE) {
            imageAt = file.Offset() - 1;  // giflib has read the separator alone
            break;
        }
        if (type == TERMINATE_RECORD_TYPE) {
            return XOBFailLoad(Error::kCorrupt, "GIF file ends at its trailer before any image");
        }
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
            return file.Fail("reading an extension before the first image");
        }
        if (code == GRAPHICS_EXT_FUNC_CODE) transparentIndex = TransparentIndex(block);
        while (block) {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                return file.Fail("reading an extension before the first image");
            }
        }
    }
    if (DGifGetImageDesc(gif) == GIF_ERROR) {
        return file.Fail("reading the first image's descriptor");
    }
    return Error::kNone;
}

// Checks the canvas and the frame's work against the limits before anything
// is allocated for them.
Error CheckPlacement(const XOBGifPlacement& placement, const XOBImageLimits& limits) {
    const Error canvas = XOBCheckImageSize(placement.mCanvasWidth, placement.mCanvasHeight, limits);
    if (canvas == Error::kCorrupt) {
        return XOBFailLoad(Error::kCorrupt, "GIF logical screen and first frame are both empty");
    }
    if (canvas != Error::kNone) {
        return FailOverLimits("canvas", placement.mCanvasWidth, placement.mCanvasHeight);
    }
    // Every row decoded is as wide as the frame, however little of it the
    // canvas shows: the work is that of an image of those rows.
    const std::uint64_t decodedBytes =
        std::uint64_t(placement.mFrameWidth) * std::uint64_t(placement.mRowsToDecode) * 4;
    if (decodedBytes > limits.mMaxDecodedBytes) {
        return XOBFailLoad(Error::kOverLimits,
                           "GIF first frame needs %d x %d pixels decoded, more than the limits "
                           "allow",
                           placement.mFrameWidth, placement.mRowsToDecode);
    }
    return Error::kNone;
}

// Clears the canvas outside the frame's part of it, which the rows then fill.
void ClearAroundFrame(const XOBGifPlacement& placement, unsigned char* pixels) {
    const auto rowBytes = static_cast<std::size_t>(placement.mCanvasWidth) * 4;
    const auto height = static_cast<std::size_t>(placement.mCanvasHeight);
    if (placement.mRowsToDecode == 0) {
        std::memset(pixels, 0, rowBytes * height);
        return;
    }
    const auto top = static_cast<std::size_t>(placement.mTop);
    const std::size_t bottom = top + static_cast<std::size_t>(placement.mVisibleHeight);
    const std::size_t leftBytes = static_cast<std::size_t>(placement.mLeft) * 4;
    const std::size_t frameBytes = static_cast<std::size_t>(placement.mVisibleWidth) * 4;
    std::memset(pixels, 0, rowBytes * top);
    for (std::size_t y = top; y < bottom; ++y) {
        unsigned char* row = pixels + y * rowBytes;
        std::memset(row, 0, leftBytes);
        std::memset(row + leftBytes + frameBytes, 0, rowBytes - leftBytes - frameBytes);
    }
    std::memset(pixels + bottom * rowBytes, 0, rowBytes * (height - bottom));
}

// Decodes the placed frame into a new canvas, through one row of indices.
Error DecodeCanvas(XOBGifFile& file, const XOBGifPlacement& placement, int transparentIndex,
                   XOBDecodeTarget& target) {
    const auto indexBytes = static_cast<std::size_t>(placement.mFrameWidth);
    if (!target.Budget().Charge(indexBytes)) {
        return XOBFailLoad(Error::kOverLimits,
                           "GIF first frame needs %zu bytes of working memory for a row, more "
                           "than the limits leave",
                           indexBytes);
    }
    struct Refund {
        XOBDecodeBudget& mBudget;
        std::size_t mBytes;
        ~Refund() { mBudget.Refund(mBytes); }
    } refund{target.Budget(), indexBytes};
    const std::unique_ptr<unsigned char[]> indices(new (std::nothrow) unsigned char[indexBytes]);
    unsigned char* pixels = indices
                                ? target.AllocatePixels(static_cast<int>(placement.mCanvasWidth),
                                                        static_cast<int>(placement.mCanvasHeight))
                                : nullptr;
    if (!pixels) {
        return XOBFailLoad(Error::kOutOfMemory, "no memory for the %lld x %lld GIF canvas",
                           static_cast<long long>(placement.mCanvasWidth),
                           static_cast<long long>(placement.mCanvasHeight));
    }
    ClearAroundFrame(placement, pixels);
    const GifFileType* gif = file.Gif();
    XOBGifPalette palette;
    XOBMakeGifPalette(gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap, transparentIndex,
                      palette);
    return XOBDecodeGifRows(file, placement, palette, indices.get(), pixels);
}

}  // namespace

bool XOBSniffGif(const unsigned char* data, std::size_t size) noexcept {
    return size >= 6 &&
           (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0);
}

XOBImageLoadError XOBDecodeGif(const unsigned char* data, std::size_t size,
                               const XOBImageLimits& limits, XOBDecodeTarget& target) {
    if (!XOBSniffGif(data, size)) return Error::kUnknownFormat;
    if (size < kXOBGifHeaderBytes) {
        return XOBFailLoad(Error::kCorrupt, "GIF file ends in its logical screen descriptor");
    }
    const Screen screen{XOBReadLittleEndian16(data + 6), XOBReadLittleEndian16(data + 8)};
    if (screen.mWidth > 0 && screen.mHeight > 0 &&
        XOBCheckImageSize(screen.mWidth, screen.mHeight, limits) != Error::kNone) {
        return FailOverLimits("logical screen", screen.mWidth, screen.mHeight);
    }

    XOBGifFile file(data, size);
    Error error = file.Open();
    if (error != Error::kNone) return error;
    int transparentIndex = -1;
    std::size_t imageAt = 0;
    error = ReadToFirstImage(file, transparentIndex, imageAt);
    if (error != Error::kNone) return error;
    const XOBGifPlacement placement =
        XOBPlaceGifFrame(file.Gif()->Image, screen.mWidth, screen.mHeight);
    error = CheckPlacement(placement, limits);
    if (error != Error::kNone) return error;
    error = DecodeCanvas(file, placement, transparentIndex, target);
    if (error != Error::kNone) return error;
    char description[sizeof "GIF89a, interlaced, animated"];
    XOBDescribeDecodedGif(data, size, imageAt, description, sizeof description);
    target.SetFormatDescription(description);
    return Error::kNone;
}
