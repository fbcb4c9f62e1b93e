#ifndef XOB_PNG_DEFLATE_DECODER_H
#define XOB_PNG_DEFLATE_DECODER_H

#include <cstddef>

#include "XOBImageDecoder.h"

// True when `data` starts with the eight-byte PNG signature.
bool XOBSniffPng(const unsigned char* data, std::size_t size) noexcept;

// Decodes the PNG file held in `data` into the RGBA8 buffer that
// target.AllocatePixels gives, with libdeflate inflating the image data in one
// call. Every colour type and bit depth, palettes with tRNS, tRNS colours of
// gray and RGB images and Adam7 interlacing are read; 16-bit samples are
// rounded to 8 bits; no gamma correction. A pHYs chunk in pixels per metre,
// both values above 0, reaches target.SetResolution.
//
// Gives kNone, kCorrupt (not a PNG, malformed, truncated before IEND, a CRC
// error, damaged image data, or image data longer than any zlib stream of the
// filtered image can be), kOverLimits (the header breaks `limits`, the
// buffers below would hold more than twice limits.mMaxDecodedBytes, or an
// ancillary chunk is larger than limits.mMaxAncillaryBytes; all checked
// before any allocation) or kOutOfMemory.
//
// Memory: besides the pixels, three rows and the inflater, which is made once
// per thread and kept until the thread ends. A plain image is inflated into
// its own pixel buffer, asked for with as many extra bytes as its filtered
// rows (and the compressed data, joined, when it is split over several IDAT
// chunks) need beyond the pixels, and trimmed back to them once decoded. An
// interlaced image is inflated into a buffer of its own, with one more for
// split compressed data, freed before the pixels are asked for. So an
// interlaced image of 16-bit RGB or RGBA samples, whose filtered data is one
// and a half or two times its pixels, is refused when it is larger than
// about 4/5 or 2/3 of the decoded-bytes limit.
XOBImageLoadError XOBDecodePngDeflate(const unsigned char* data, std::size_t size,
                                      const XOBImageLimits& limits, XOBDecodeTarget& target);

#endif
