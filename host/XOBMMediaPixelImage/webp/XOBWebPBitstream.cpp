/*
 * Decodes one WebP bitstream with libwebp straight into the caller's pixel buffer, sized from the
 * given features, and turns a failed status into a load error that names the part.
 */
#include "XOBWebPBitstream.h"

#include "XOBWebPStatus.h"

XOBImageLoadError XOBDecodeWebPBitstream(const unsigned char* data, std::size_t size,
                                         const WebPBitstreamFeatures& features,
                                         unsigned char* pixels, std::size_t stride,
                                         const char* part) noexcept {
    WebPDecoderConfig config;
    // Also sets the defaults for the fields not filled in below, so it has to run first.
    if (!WebPInitDecoderConfig(&config)) {
        return XOBFailLoad(XOBImageLoadError::kUnsupported,
                           "the installed libwebp does not match the one it was built with");
    }
    // Straight alpha, as the image holds it: MODE_rgbA would premultiply.
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.width = features.width;
    config.output.height = features.height;
    config.output.u.RGBA.rgba = pixels;
    config.output.u.RGBA.stride = static_cast<int>(stride);
    // The last row needs only its pixels, not a full stride: width 3, height 2 and stride 16 give
    // 16 + 12 = 28 bytes. This relies on a height of at least 1.
    config.output.u.RGBA.size =
        stride * std::size_t(features.height - 1) + std::size_t(features.width) * 4;
    const VP8StatusCode status = WebPDecode(data, size, &config);
    // Frees nothing of ours: the memory is external.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) return XOBFailWebPStatus(status, part);
    return XOBImageLoadError::kNone;
}
