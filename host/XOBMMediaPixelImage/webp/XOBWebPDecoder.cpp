/*
 * Recognises a WebP file, holds its canvas size against the limits and decodes it into the
 * target's pixels. The signature, header and size checks come first, so a refused file costs no
 * pixel buffer. An animated file then goes to XOBDecodeWebPFirstFrame and any other to the still
 * path, which charges libwebp's working memory to the target's budget before it asks for the
 * pixels and passes them on to the bitstream decoder.
 */
#include "XOBWebPDecoder.h"

#include <webp/decode.h>

#include <cstring>

#include "XOBWebPBitstream.h"
#include "XOBWebPFirstFrame.h"
#include "XOBWebPStatus.h"
#include "XOBWebPWorkingMemory.h"

namespace {

constexpr std::size_t kSignatureBytes = 12;

XOBImageLoadError CheckCanvas(const WebPBitstreamFeatures& features, const XOBImageLimits& limits) {
    const XOBImageLoadError error = XOBCheckImageSize(features.width, features.height, limits);
    // kCorrupt is worded here as a side below 1; any other error gets the message about the
    // limits. Both keep the code that the size check gave.
    if (error == XOBImageLoadError::kCorrupt) {
        return XOBFailLoad(error, "WebP size %d x %d has a side below 1", features.width,
                           features.height);
    }
    if (error != XOBImageLoadError::kNone) {
        return XOBFailLoad(
            error, "%d x %d pixels is over the limits (%d a side, %zu decoded bytes)",
            features.width, features.height, limits.mMaxSide, limits.mMaxDecodedBytes);
    }
    return XOBImageLoadError::kNone;
}

XOBImageLoadError DecodeStill(const unsigned char* data, std::size_t size,
                              const WebPBitstreamFeatures& features, XOBDecodeTarget& target) {
    const std::size_t pixelBytes = std::size_t(features.width) * std::size_t(features.height) * 4;
    const std::size_t workingBytes = XOBWebPWorkingBytes(features, data, size);
    // The charge has to outlive the decode call: its destructor refunds the bytes when this
    // function returns. It is made when the pixels would fit beside it, so with 100 bytes left and
    // 80 of pixels, 30 working bytes are refused before the buffer is allocated.
    const XOBWebPWorkingCharge charge(target.Budget(), workingBytes, pixelBytes);
    if (!charge.Fits()) return XOBFailWebPWorkingMemory("the image", workingBytes, pixelBytes);
    unsigned char* const pixels = target.AllocatePixels(features.width, features.height);
    if (!pixels) {
        return XOBFailLoad(XOBImageLoadError::kOutOfMemory, "out of memory for the pixels");
    }
    return XOBDecodeWebPBitstream(data, size, features, pixels, std::size_t(features.width) * 4,
                                  "the image");
}

}  // namespace

bool XOBSniffWebP(const unsigned char* data, std::size_t size) noexcept {
    // The size test must stay first, since the second compare reads up to byte 11.
    return size >= kSignatureBytes && std::memcmp(data, "RIFF", 4) == 0 &&
           std::memcmp(data + 8, "WEBP", 4) == 0;
}

XOBImageLoadError XOBDecodeWebP(const unsigned char* data, std::size_t size,
                                const XOBImageLimits& limits, XOBDecodeTarget& target) {
    if (!XOBSniffWebP(data, size)) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt, "no RIFF WEBP signature");
    }
    WebPBitstreamFeatures features;
    const VP8StatusCode status = WebPGetFeatures(data, size, &features);
    if (status != VP8_STATUS_OK) return XOBFailWebPStatus(status, "the header");
    const XOBImageLoadError error = CheckCanvas(features, limits);
    if (error != XOBImageLoadError::kNone) return error;
    if (features.has_animation) return XOBDecodeWebPFirstFrame(data, size, features, target);
    return DecodeStill(data, size, features, target);
}
