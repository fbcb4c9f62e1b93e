/*
 * Decodes frame 1 of an animated WebP file into its place on a cleared canvas. The work runs in
 * two stages, each under its own charge on the target's budget: the demuxer finds the frame and is
 * freed, then the frame's own bitstream is decoded. Between them the frame's rectangle is checked
 * against both its bitstream and the canvas, and the clearing and the pointer arithmetic that
 * follow rely on that check.
 */
#include "XOBWebPFirstFrame.h"

#include <webp/demux.h>

#include <cstring>

#include "XOBWebPBitstream.h"
#include "XOBWebPStatus.h"
#include "XOBWebPWorkingMemory.h"

namespace {

// Where frame 1 lies on the canvas, and its bitstream (ALPH and VP8, or VP8L).
struct FirstFrame {
    int mLeft = 0;
    int mTop = 0;
    int mWidth = 0;
    int mHeight = 0;
    // Borrowed from the file's data, which must stay alive until the frame has been decoded.
    const unsigned char* mBitstream = nullptr;
    std::size_t mBitstreamBytes = 0;
};

std::size_t PixelBytes(int width, int height) {
    // Widened before multiplying, because int could overflow: 30000 x 20000 x 4 is 2,400,000,000,
    // past the range of a 32-bit int.
    return std::size_t(width) * std::size_t(height) * 4;
}

// Indexes the file with the demuxer and keeps what frame 1 needs: its
// bitstream lies in `data`, so the demuxer's records are freed before it is
// decoded.
XOBImageLoadError FindFirstFrame(const unsigned char* data, std::size_t size, FirstFrame& frame) {
    const WebPData whole = {data, size};
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    WebPDemuxer* const demuxer = WebPDemuxPartial(&whole, &state);
    if (!demuxer) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt, "malformed animated WebP container");
    }
    WebPIterator iterator;
    // WebPDemuxPartial can also return a demuxer for a file that is cut short, so a non-null
    // result is not enough; the state tells whether the whole file was parsed.
    const bool complete = state == WEBP_DEMUX_DONE;
    // Frame numbers start at 1; 0 would ask libwebp for the last frame. The iterator is filled,
    // and so may be read and released, just when this succeeds.
    const bool found = complete && WebPDemuxGetFrame(demuxer, 1, &iterator) != 0;
    if (found) {
        frame = {iterator.x_offset, iterator.y_offset,       iterator.width,
                 iterator.height,   iterator.fragment.bytes, iterator.fragment.size};
        WebPDemuxReleaseIterator(&iterator);
    }
    // Freed ahead of the error returns below, so that each of them leaves nothing behind.
    WebPDemuxDelete(demuxer);
    // Tested before `found`, which is false for an incomplete file as well and would report a
    // truncated file as one without frames.
    if (!complete) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt,
                           "WebP data ends before the animation does (truncated)");
    }
    if (!found) return XOBFailLoad(XOBImageLoadError::kCorrupt, "animated WebP without frames");
    return XOBImageLoadError::kNone;
}

// Transparent black on every canvas pixel outside the frame.
void ClearAroundFrame(unsigned char* pixels, int canvasWidth, int canvasHeight,
                      const FirstFrame& frame) {
    const std::size_t rowBytes = std::size_t(canvasWidth) * 4;
    for (int y = 0; y < canvasHeight; ++y) {
        unsigned char* const row = pixels + std::size_t(y) * rowBytes;
        if (y < frame.mTop || y >= frame.mTop + frame.mHeight) {
            std::memset(row, 0, rowBytes);
            continue;
        }
        std::memset(row, 0, std::size_t(frame.mLeft) * 4);
        // First byte past the frame in this row. With a canvas 10 pixels wide and a frame 5 wide
        // at left 2, bytes 0 to 7 and 28 to 39 are cleared, and 8 to 27 are left for the decoder
        // to write. A frame reaching past the canvas would make the length below wrap round, hence
        // the check before this is called.
        const std::size_t right = std::size_t(frame.mLeft + frame.mWidth) * 4;
        std::memset(row + right, 0, rowBytes - right);
    }
}

}  // namespace

XOBImageLoadError XOBDecodeWebPFirstFrame(const unsigned char* data, std::size_t size,
                                          const WebPBitstreamFeatures& features,
                                          XOBDecodeTarget& target) {
    const int canvasWidth = features.width;
    const int canvasHeight = features.height;
    const std::size_t pixelBytes = PixelBytes(canvasWidth, canvasHeight);
    FirstFrame frame;
    {
        const std::size_t demuxBytes = XOBWebPDemuxBytes(size);
        // Lives in this block alone, so the demuxer's bytes are refunded before the decoder's are
        // charged and the two never add up in the budget. The canvas pixels are counted already,
        // though not yet allocated, so a file whose pixels cannot fit is refused before it is
        // indexed.
        const XOBWebPWorkingCharge charge(target.Budget(), demuxBytes, pixelBytes);
        if (!charge.Fits()) {
            return XOBFailWebPWorkingMemory("the animation's frames", demuxBytes, pixelBytes);
        }
        const XOBImageLoadError error = FindFirstFrame(data, size, frame);
        if (error != XOBImageLoadError::kNone) return error;
    }

    WebPBitstreamFeatures frameFeatures;
    // The file's features describe the canvas; the frame's size, coding and alpha have to be read
    // from its own bitstream.
    const VP8StatusCode status =
        WebPGetFeatures(frame.mBitstream, frame.mBitstreamBytes, &frameFeatures);
    if (status != VP8_STATUS_OK) return XOBFailWebPStatus(status, "the first frame");
    // The demuxer checks that the frame lies inside the canvas; its bitstream
    // must be of the frame's size.
    if (frameFeatures.width != frame.mWidth || frameFeatures.height != frame.mHeight ||
        frame.mLeft < 0 || frame.mTop < 0 || frame.mWidth > canvasWidth - frame.mLeft ||
        frame.mHeight > canvasHeight - frame.mTop) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt,
                           "first frame of %d x %d pixels at (%d, %d) does not fit its %d x %d "
                           "bitstream or the %d x %d canvas",
                           frame.mWidth, frame.mHeight, frame.mLeft, frame.mTop,
                           frameFeatures.width, frameFeatures.height, canvasWidth, canvasHeight);
    }

    // Working memory follows the frame's size, while `pixelBytes` stays that of the whole canvas.
    const std::size_t workingBytes =
        XOBWebPWorkingBytes(frameFeatures, frame.mBitstream, frame.mBitstreamBytes);
    const XOBWebPWorkingCharge charge(target.Budget(), workingBytes, pixelBytes);
    if (!charge.Fits()) {
        return XOBFailWebPWorkingMemory("the first frame", workingBytes, pixelBytes);
    }
    unsigned char* const pixels = target.AllocatePixels(canvasWidth, canvasHeight);
    if (!pixels) {
        return XOBFailLoad(XOBImageLoadError::kOutOfMemory, "out of memory for the pixels");
    }
    ClearAroundFrame(pixels, canvasWidth, canvasHeight, frame);
    const std::size_t stride = std::size_t(canvasWidth) * 4;
    // Rows advance by the canvas's stride, not the frame's width, so each decoded row lands below
    // the last. On a canvas 10 pixels wide the stride is 40, and a frame at (2, 3) starts at byte
    // 3 * 40 + 2 * 4 = 128.
    unsigned char* const origin =
        pixels + std::size_t(frame.mTop) * stride + std::size_t(frame.mLeft) * 4;
    return XOBDecodeWebPBitstream(frame.mBitstream, frame.mBitstreamBytes, frameFeatures, origin,
                                  stride, "the first frame");
}
