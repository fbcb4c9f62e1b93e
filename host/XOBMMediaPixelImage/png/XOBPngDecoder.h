#ifndef XOB_PNG_DEFLATE_DECODER_H
#define XOB_PNG_DEFLATE_DECODER_H

#include <cstddef>

#include "XOBImageDecoder.h"

// True when `data` starts with the eight-byte PNG signature.
bool XOBSniffPng(const unsigned char* data, std::size_t size) noexcept;

// Checks the header of the PNG file of `fileSize` bytes from its first bytes
// alone, `head` (the first kXOBPngHeadBytes of XOBPngFormat.h, or all of a
// shorter file), as
// XOBDecodePng checks it, with its answer and detail: so that a file whose
// header breaks the format or `limits` is refused before the rest is read.
// Gives kNone, kCorrupt or kOverLimits.
XOBImageLoadError XOBCheckPngHead(const unsigned char* head, std::size_t fileSize,
                                  const XOBImageLimits& limits) noexcept;

// Decodes the PNG file held in `data` into the RGBA8 buffer that
// target.AllocatePixels gives, with libdeflate inflating the image data in one
// call, or ISA-L a piece at a time (XOBPngImageStream). Every colour type and bit depth, palettes
// with tRNS, tRNS colours of gray and RGB images and Adam7 interlacing are read; 16-bit samples are
// rounded to 8 bits; no gamma correction. A pHYs chunk in pixels per metre,
// both values above 0, reaches target.SetResolution.
//
// Gives kNone, kCorrupt (not a PNG, malformed, a CRC error, truncated or
// damaged before the end of the image data, or image data too short for the
// image or otherwise damaged), kOverLimits (the header breaks `limits`, the
// chunks other than IHDR and IDAT hold more than limits.mMaxAncillaryBytes,
// or a buffer does not fit target.Budget(); each checked before it is
// allocated) or kOutOfMemory. Once every row is decoded, nothing after the
// image data refuses the file: neither damage there nor bytes after the end
// of its zlib stream.
//
// Memory, every byte of it charged to target.Budget(): besides the pixels,
// the scratch rows (XOBPngRowDecoder) and the inflaters, each kept for the
// process (a decode finding one in use makes its own). A small plain image
// is inflated in one call into its own pixel buffer, asked for with as many
// extra bytes as its filtered rows (and the compressed data, joined, when it
// is split over several IDAT chunks) need beyond the pixels, and trimmed back
// to them once decoded. A large or interlaced one, or one whose extra bytes
// would be too many (XOBPngDecodesStreamed says which), is inflated a piece
// of rows at a time (XOBPngStreamedPieceBytes), straight from the chunks, and
// each piece unfiltered into the pixels before the next.
XOBImageLoadError XOBDecodePng(const unsigned char* data, std::size_t size,
                               const XOBImageLimits& limits, XOBDecodeTarget& target);

// Describes the PNG file in `data` from its IHDR chunk, as XOBDescribeFunction
// does: "PNG, 8-bit RGBA", "PNG, 4-bit palette, interlaced". Needs the first
// 33 bytes only.
bool XOBDescribePng(const unsigned char* data, std::size_t size, char* out,
                    std::size_t outSize) noexcept;

#endif
