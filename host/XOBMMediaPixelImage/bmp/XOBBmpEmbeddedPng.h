#ifndef XOB_BMP_EMBEDDED_PNG_H
#define XOB_BMP_EMBEDDED_PNG_H

#include "XOBBmpLayout.h"
#include "XOBImageDecoder.h"

// A bitmap of compression 5 holds a whole PNG file where its pixel data would
// be. Decodes it with our PNG decoder, under the same limits, straight into
// `target`; the PNG must have the width and height the bitmap's header gives,
// and its rows are in its own order (top-down), whatever the header's sign.
// The PNG's resolution reaches the target only when `keepResolution` is
// false (the bitmap's header gave none). A PNG that fails keeps the PNG
// decoder's error and reason, prefixed; one of another size, or data that is
// not a PNG, is kCorrupt.
XOBImageLoadError XOBDecodeBmpEmbeddedPng(const unsigned char* data, const XOBBmpLayout& layout,
                                          const XOBImageLimits& limits, XOBDecodeTarget& target,
                                          bool keepResolution);

#endif
