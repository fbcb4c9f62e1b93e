#ifndef XOB_WEBP_DECODER_H
#define XOB_WEBP_DECODER_H

#include <cstddef>

#include "XOBImageDecoder.h"

// True when `data` starts with "RIFF", four bytes of size and "WEBP".
bool XOBSniffWebP(const unsigned char* data, std::size_t size) noexcept;

// Decodes the WebP file held in `data` with libwebp into the RGBA8 buffer
// that target.AllocatePixels gives, straight alpha, rows top-down.
//
//   file                                 result
//   simple lossy (RIFF + VP8)            decoded, opaque
//   simple lossless (RIFF + VP8L)        decoded, with its alpha
//   extended (VP8X) lossy with ALPH      decoded, alpha filtered or not,
//                                        compressed or raw
//   extended lossless                    decoded
//   extended animated (ANIM + ANMF)      frame 1 only, over a transparent canvas
//                                        of the canvas size at its offset
//                                        (XOBWebPFirstFrame.h); later frames,
//                                        the loop count, the background colour,
//                                        blending and disposal are not used
//   ICCP, EXIF, XMP and unknown chunks   skipped: pixels as stored, no colour
//                                        management
//   truncated (the RIFF size or a chunk  kCorrupt "... ends before ... (truncated)"
//   runs past the data)
//   broken chunks or bitstream           kCorrupt, libwebp's verdict
//   a feature libwebp does not decode    kUnsupported
//
// The canvas size, read with WebPGetFeatures before anything is allocated, is
// checked against the limits (kOverLimits); then what libwebp will allocate
// for itself, bounded from the same features and from the Huffman groups that
// a lossless stream names (XOBWebPWorkingMemory.h), is charged to the
// target's budget with the pixels, else kOverLimits. libwebp
// decodes straight into the pixel buffer: no second copy. WebP stores no
// physical size (EXIF may, and is not read), so the image keeps 96 dpi:
// SetResolution is never called. libwebp's decoder prints nothing. Gives
// kNone, kCorrupt, kUnsupported, kOverLimits or kOutOfMemory, each with its
// detail recorded.
XOBImageLoadError XOBDecodeWebP(const unsigned char* data, std::size_t size,
                                const XOBImageLimits& limits, XOBDecodeTarget& target);

// Describes the WebP file in `data`, as XOBDescribeFunction does, from its
// features alone: "WebP, lossy", "WebP, lossy with alpha", "WebP, lossless",
// "WebP, animated" (with the frames' coding when they share one).
bool XOBDescribeWebP(const unsigned char* data, std::size_t size, char* out,
                     std::size_t outSize) noexcept;

#endif
