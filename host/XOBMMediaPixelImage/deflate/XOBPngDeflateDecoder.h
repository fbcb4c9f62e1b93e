#ifndef XOB_PNG_DEFLATE_DECODER_H
#define XOB_PNG_DEFLATE_DECODER_H

#include <cstddef>

#include "internal/XOBImageDecoder.h"

// Decodes the PNG file held in `data` into the RGBA8 buffer that
// target.AllocatePixels gives, with libdeflate inflating the image data in one
// call. Every colour type and bit depth, palettes with tRNS, tRNS colours of
// gray and RGB images and Adam7 interlacing are read; 16-bit samples are
// rounded to 8 bits; no gamma correction. A pHYs chunk in pixels per metre,
// both values above 0, reaches target.SetResolution.
//
// Gives kNone, kCorrupt (not a PNG, malformed, truncated before IEND, a CRC
// error, damaged image data), kOverLimits (the header
// breaks `limits`, checked before any allocation, or an ancillary chunk is
// larger than limits.mMaxAncillaryBytes) or kOutOfMemory.
//
// Memory: besides the pixels, one buffer for the filtered image (none when
// that fits in the pixel buffer, which is the case for non-interlaced images
// of under 4 bytes a pixel), three rows, and, for image data split over
// several IDAT chunks, one copy of the compressed data. The inflater is made
// once per thread and kept until the thread ends.
XOBImageLoadError XOBDecodePngDeflate(const unsigned char* data, std::size_t size,
                                      const XOBImageLimits& limits, XOBDecodeTarget& target);

#endif
