/*
 * Maps a libwebp status to the loader's error kind and records a message naming the part that
 * failed, so that header, frame and bitstream failures read alike.
 */
#include "XOBWebPStatus.h"

XOBImageLoadError XOBFailWebPStatus(VP8StatusCode status, const char* part) noexcept {
    switch (status) {
        case VP8_STATUS_NOT_ENOUGH_DATA:
            return XOBFailLoad(XOBImageLoadError::kCorrupt,
                               "WebP data ends before %s does (truncated)", part);
        case VP8_STATUS_BITSTREAM_ERROR:
            return XOBFailLoad(XOBImageLoadError::kCorrupt, "corrupt WebP data in %s", part);
        case VP8_STATUS_INVALID_PARAM:
            return XOBFailLoad(XOBImageLoadError::kCorrupt,
                               "WebP data in %s contradicts its header", part);
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            return XOBFailLoad(XOBImageLoadError::kUnsupported,
                               "%s uses a WebP feature that is not decoded", part);
        case VP8_STATUS_OUT_OF_MEMORY:
            return XOBFailLoad(XOBImageLoadError::kOutOfMemory, "out of memory while decoding %s",
                               part);
        // VP8_STATUS_OK has no case of its own and would be recorded here as corrupt data, so a
        // caller must rule it out first. The number is kept in the message because the kind alone
        // would not tell such codes apart.
        default:
            return XOBFailLoad(XOBImageLoadError::kCorrupt,
                               "the WebP decoder stopped on %s with status %d", part,
                               static_cast<int>(status));
    }
}
