#ifndef XOB_BMP_DECODER_H
#define XOB_BMP_DECODER_H

#include <cstddef>

#include "XOBImageDecoder.h"

// True when `data` starts with "BM", the signature of a Windows or OS/2 bitmap.
bool XOBSniffBmp(const unsigned char* data, std::size_t size) noexcept;

// Decodes a whole BMP file into the target's buffer as RGBA8. Reads OS/2 1.x
// (12-byte) and 2.x (64-byte) headers and Windows headers of 40, 52, 56, 108 and
// 124 bytes; 1, 2, 4 and 8-bit palettes, RLE4, RLE8, 16, 24 and 32 bits with
// default or explicit masks; rows in either order. Never reads outside `data`.
// Embedded JPEG or PNG, Huffman and RLE24 compression, and pixel data that the
// file does not hold in full are kCorrupt.
XOBImageLoadError XOBDecodeBmp(const unsigned char* data, std::size_t size,
                               const XOBImageLimits& limits, XOBDecodeTarget& target);

#endif
