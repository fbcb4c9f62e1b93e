#ifndef XOB_WEBP_STATUS_H
#define XOB_WEBP_STATUS_H

#include <webp/decode.h>

#include "XOBImageDecoder.h"

// Records why libwebp failed on `part` of the file ("the header", "the
// image data", "the first frame") and gives the kind of the failure:
//   VP8_STATUS_NOT_ENOUGH_DATA      kCorrupt, "... ends before ... (truncated)"
//   VP8_STATUS_BITSTREAM_ERROR      kCorrupt, the data breaks the format
//   VP8_STATUS_INVALID_PARAM        kCorrupt, the data contradicts its header
//   VP8_STATUS_UNSUPPORTED_FEATURE  kUnsupported, a variant libwebp does not read
//   VP8_STATUS_OUT_OF_MEMORY        kOutOfMemory
//   anything else (SUSPENDED, USER_ABORT: never given by a whole-file decode)
//                                   kCorrupt, with the code's number
XOBImageLoadError XOBFailWebPStatus(VP8StatusCode status, const char* part) noexcept;

#endif
