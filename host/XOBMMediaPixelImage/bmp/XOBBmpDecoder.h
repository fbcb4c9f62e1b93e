#ifndef XOB_BMP_DECODER_H
#define XOB_BMP_DECODER_H

#include <cstddef>

#include "XOBImageDecoder.h"

// True when `data` starts with "BM", the signature of a Windows or OS/2 bitmap.
bool XOBSniffBmp(const unsigned char* data, std::size_t size) noexcept;

// Decodes a whole BMP file into the target's buffer as RGBA8, rows in either
// order. Never reads outside `data`; every failure records its reason through
// XOBFailLoad. Gives kNone, kCorrupt (a broken or truncated file), kUnsupported
// (a variant the format defines that is not decoded), kOverLimits (checked
// before anything is allocated) or kOutOfMemory.
//
// Headers: OS/2 1.x (12 bytes); OS/2 2.x of any size from 16 to 64 bytes but
// 40, 52 and 56 (fields past its end read as 0; its units, recording,
// halftoning and colour-encoding fields are read past); Windows 40 (INFO), 52
// (V2), 56 (V3), 108 (V4) and 124 (V5). Another size is kCorrupt.
//
//   header          bits            compression        result
//   any             1, 2, 4, 8      none (0)           palette; indices past it black
//   any             16              none               5-5-5
//   any             24              none               blue, green, red
//   any             32              none               8-8-8, the top byte unused: opaque
//   any             64              none               s2.13 linear, to sRGB (XOBBmp64Bit.h)
//   Windows         16, 32          BITFIELDS (3)      masks, 1 to 32 bits each
//   Windows         16, 32          ALPHABITFIELDS (6) masks with alpha
//   any but 1.x     8               RLE8 (1)           palette runs
//   any but 1.x     4               RLE4 (2)           palette runs
//   OS/2 2.x, 40    24              RLE24 (4)          blue-green-red runs
//   OS/2 2.x, 40    1               Huffman 1D (3)     fax runs, white index 0
//   Windows         any             PNG (5)            our PNG decoder, same limits
//   Windows         not 24 at 40    JPEG (4)           kUnsupported: not passed to the JPEG decoder
//   Windows         any             CMYK (11, 12, 13)  kUnsupported: metafiles only
//   any             other           any other          kCorrupt
//
// A 40-byte header is a Windows one except where its bit count fits only the
// OS/2 meaning of compression 3 (1 bit) or 4 (24 bits). A mask must be one
// run of set bits inside the pixel, and masks must not overlap (else
// kCorrupt); a channel of n bits scales as round(v * 255 / (2^n - 1)); a mask
// of 0 reads as 0, or as opaque for alpha. 16 and 32-bit pixels without
// BITFIELDS take the default masks whatever the header holds.
//
// RLE and Huffman data leave the pixels they never write transparent; a run
// past the end of its row is cut there; a stream that runs past the last row
// stops there, as an end of bitmap does; data that ends before either is
// kCorrupt (XOBBmpRunLength.h, XOBBmpHuffman.h). Uncompressed data must hold
// every row; the last may lack its padding.
//
// Colour spaces and colour profiles (V4 and V5 headers), embedded or linked,
// are ignored: pixels are decoded as stored, and a linked profile's file is
// never opened.
XOBImageLoadError XOBDecodeBmp(const unsigned char* data, std::size_t size,
                               const XOBImageLimits& limits, XOBDecodeTarget& target);

// The same decoder over any byte source, XOBDecodeBmp being this over memory.
// From a source not in memory (an open file) it reads the headers, then the
// rows of uncompressed palette pixels a batch at a time through a small
// buffer, and those of 24-bit and 32-bit byte-mask pixels straight into the
// pixel buffer, converting them there; for the other encodings it reads the
// file whole into memory first (at most Size() bytes more). A file
// that ends before a read (one that shrank since it was opened) is kCorrupt
// and gives no image; a failing read is kUnreadable, with the system's reason.
XOBImageLoadError XOBDecodeBmpSource(XOBByteSource& source, const XOBImageLimits& limits,
                                     XOBDecodeTarget& target);

// Describes the bitmap in `data` from its info header, as XOBDescribeFunction
// does: the header's kind where it is not the usual 40-byte one, the bits a
// pixel and the compression ("BMP, 24-bit", "BMP, 8-bit RLE8", "BMP, OS/2
// 1-bit Huffman", "BMP, V5 32-bit BITFIELDS", "BMP, embedded PNG"). Needs the
// first 34 bytes only.
bool XOBDescribeBmp(const unsigned char* data, std::size_t size, char* out,
                    std::size_t outSize) noexcept;

#endif
