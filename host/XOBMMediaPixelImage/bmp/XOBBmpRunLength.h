#ifndef XOB_BMP_RUN_LENGTH_H
#define XOB_BMP_RUN_LENGTH_H

#include <cstddef>

#include "XOBBmpLayout.h"
#include "XOBBmpRowMap.h"
#include "XOBImageDecoder.h"

// RLE8, RLE4 and OS/2's RLE24: runs of one colour (RLE4: two alternating
// palette indices; RLE24: a blue-green-red pixel), runs of pixels given one by
// one, padded to 16 bits, and escapes for end of line, end of bitmap and a
// jump right and up.
//
// Only the pixels that the stream gives are written: the caller clears the
// image first, so that the others stay transparent. A run or jump that passes
// the end of its row is cut there (encoders write rows with padding pixels
// past the width) and decoding goes on with the next command; a jump or end
// of line past the last row ends the image, as an end-of-bitmap escape does.
// A row of w pixels may hold w + 2 commands besides its end: more, which
// could only paint nothing, are kCorrupt, so that no data costs time without
// giving pixels.
// Data that ends before either is kCorrupt, with the reason recorded through
// XOBFailLoad. Never reads outside `data`, never writes outside `rows`.
XOBImageLoadError XOBDecodeBmpRunLength(const unsigned char* data, std::size_t size,
                                        const XOBBmpLayout& layout, const XOBBmpRowMap& rows);

#endif
