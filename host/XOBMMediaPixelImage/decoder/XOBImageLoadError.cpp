/*
 * Maps a load error to a fixed English phrase with one switch; the result is a string literal, so
 * callers may keep the pointer and must not free it.
 */
#include "XOBLoadErrorDetail.h"

const char* XOBDescribeLoadError(XOBImageLoadError error) noexcept {
    switch (error) {
        case XOBImageLoadError::kNone:
            return "no error";
        case XOBImageLoadError::kInvalidArgument:
            return "invalid load arguments";
        case XOBImageLoadError::kNotFound:
            return "not found";
        case XOBImageLoadError::kUnreadable:
            return "unreadable";
        case XOBImageLoadError::kUnknownFormat:
            return "not an image file of a format the library reads";
        case XOBImageLoadError::kCorrupt:
            return "corrupt or truncated";
        case XOBImageLoadError::kUnsupported:
            return "a kind of image that is not supported";
        case XOBImageLoadError::kOverLimits:
            return "too large to load";
        case XOBImageLoadError::kOutOfMemory:
            return "out of memory";
    }
    // Reached only by a value outside the enumerators, such as a cast integer, so that even then
    // the caller gets text and not null.
    return "unknown error";
}
