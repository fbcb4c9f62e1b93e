#ifndef XOB_WEBP_BITSTREAM_H
#define XOB_WEBP_BITSTREAM_H

#include <webp/decode.h>

#include <cstddef>

#include "XOBImageDecoder.h"

// Decodes one WebP bitstream: a whole still file, or the ALPH and VP8 or VP8L
// chunks of an animation frame, whose features are `features`, straight into
// a region of a pixel buffer that the caller owns: its top-left pixel at
// `pixels`, rows `stride` bytes apart, features.width x features.height
// pixels, every byte of which is written as RGBA8 with straight alpha. libwebp
// allocates its working memory itself; the caller has charged it
// (XOBWebPWorkingBytes). Failures are recorded with `part` naming what was
// decoded (XOBWebPStatus.h).
XOBImageLoadError XOBDecodeWebPBitstream(const unsigned char* data, std::size_t size,
                                         const WebPBitstreamFeatures& features,
                                         unsigned char* pixels, std::size_t stride,
                                         const char* part) noexcept;

#endif
