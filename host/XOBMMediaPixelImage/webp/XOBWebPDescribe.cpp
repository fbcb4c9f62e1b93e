#include <webp/decode.h>

#include <cstdio>

#include "XOBWebPDecoder.h"

namespace {

// WebPBitstreamFeatures::format: what the still image, or an animation's
// frames, are coded as.
constexpr int kLossyFormat = 1;
constexpr int kLosslessFormat = 2;

}  // namespace

bool XOBDescribeWebP(const unsigned char* data, std::size_t size, char* out,
                     std::size_t outSize) noexcept {
    if (outSize == 0) return false;
    out[0] = '\0';
    WebPBitstreamFeatures features;
    if (!XOBSniffWebP(data, size) || WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) {
        return false;
    }
    const bool lossy = features.format == kLossyFormat;
    const bool lossless = features.format == kLosslessFormat;
    if (features.has_animation) {
        // Frames may mix both codings; the format then tells neither.
        std::snprintf(out, outSize, "WebP, animated%s",
                      lossy ? ", lossy" : (lossless ? ", lossless" : ""));
    } else {
        std::snprintf(out, outSize, "WebP, %s%s", lossless ? "lossless" : "lossy",
                      lossy && features.has_alpha ? " with alpha" : "");
    }
    return true;
}
