#ifndef XOB_JPEG_DECODER_H
#define XOB_JPEG_DECODER_H

#include <cstddef>

#include "XOBImageDecoder.h"

// The most scans a JPEG file may take. A progressive file needs about ten,
// and no encoder writes a hundred; a file of thousands of tiny scans makes
// libjpeg go over the whole coefficient buffer once a scan, for nothing.
inline constexpr int kXOBJpegMaxScans = 1000;
// Nor may its scans together cover more blocks than the image holds this
// many times over (a usual progressive file covers them about 5 times: its
// first DC scan and its refinements cover every component, the others
// one). A scan of a few bytes can cover every block of a large image, so
// a thousand of them cost a thousand decodes: 1.5 s for 4 megapixels,
// against 0.03 s for the file without them. Scans over up to
// kXOBJpegScanBlocksAlwaysAllowed blocks are always let through, whatever
// the image's size: a small image may take its thousand scans.
inline constexpr int kXOBJpegMaxScanPasses = 32;
inline constexpr unsigned long kXOBJpegScanBlocksAlwaysAllowed = 1ul << 18;

// True when `data` starts with an SOI marker followed by another marker.
bool XOBSniffJpeg(const unsigned char* data, std::size_t size) noexcept;

// Decodes the JPEG file held in `data` into the target's RGBA8 buffer with
// libjpeg (libjpeg-turbo), upright: the Exif orientation is applied.
//
//   frame (SOF)                       precision   result
//   baseline (0), extended (1)        8           read, Huffman coded
//   progressive (2)                   8           read
//   extended, progressive arithmetic  8           read (9, 10)
//   lossless (3, 11)                  any         kUnsupported
//   hierarchical (5-7, 13-15)         any         kUnsupported
//   any                               12, other   kUnsupported
//   height 0 (given by a DNL marker)  any         kUnsupported
//
//   components    colour (as libjpeg tells it)               result
//   1             grayscale                                  gray, opaque
//   3             YCbCr (JFIF, Adobe transform 1, ids 1-3)   RGB, opaque
//   3             RGB (Adobe transform 0, ids 'R' 'G' 'B')   RGB, opaque
//   4             CMYK (no Adobe marker, or transform 0)     RGB, opaque
//   4             YCCK (Adobe transform 2)                   via CMYK to RGB
//   2, or over 4  -                                          kUnsupported
//
// Every chroma subsampling libjpeg reads, restart intervals, and any number
// of scans up to kXOBJpegMaxScans and kXOBJpegMaxScanPasses (more:
// kOverLimits). The samples are those
// of libjpeg's defaults, as its djpeg gives them: the accurate integer IDCT
// and smooth (fancy) upsampling. CMYK with an Adobe APP14 marker is stored
// inverted and read so (XOBJpegCmyk.h).
//
// Orientation: the Exif tag of IFD0 (APP1), 1 to 8, turns and mirrors the
// image; its width and height, and x and y resolution, swap for 5 to 8.
// Physical size: the JFIF density in dots per inch or centimetre, else the
// Exif XResolution and YResolution in ResolutionUnit inches or centimetres,
// else none (a JFIF aspect ratio alone is none).
//
// Gives kNone, kCorrupt (libjpeg's message as the detail, or "JPEG data
// ends before the last row" for a file cut short; a file whose only loss is
// its EOI marker is read), kUnsupported, kOverLimits (the upright size
// against `limits`, and libjpeg's working memory against the target's
// budget, both before anything is allocated) or kOutOfMemory. Nothing is
// printed.
//
// Memory: the pixels, decoded in place (orientations 1 to 4 write each row
// where it belongs and mirror it there), and for 5 to 8 a strip of up to 16
// stored rows after them, written out as columns and trimmed at the end;
// libjpeg's own buffers besides: the whole image's coefficients (2 bytes
// each) for a progressive or multi-scan file, a few rows of samples for
// every file, charged to the budget before libjpeg allocates them, with
// libjpeg's memory cap set to what the budget leaves.
XOBImageLoadError XOBDecodeJpeg(const unsigned char* data, std::size_t size,
                                const XOBImageLimits& limits, XOBDecodeTarget& target);

// Writes a one-line description of the JPEG variant held in `data` to
// `out` (at most outSize bytes, always terminated when outSize > 0), e.g.
// "JPEG, progressive, YCbCr 4:2:0, orientation 6", from its marker segments
// alone, without decoding a pixel. False, with "" written, when `data` is no
// JPEG file or holds no frame header before its first scan.
bool XOBDescribeJpeg(const unsigned char* data, std::size_t size, char* out,
                     std::size_t outSize) noexcept;

#endif
