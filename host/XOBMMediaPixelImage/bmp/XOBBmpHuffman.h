#ifndef XOB_BMP_HUFFMAN_H
#define XOB_BMP_HUFFMAN_H

#include <cstddef>

#include "XOBBmpLayout.h"
#include "XOBBmpRowMap.h"
#include "XOBImageDecoder.h"

// OS/2's 1-bit Huffman 1D compression: modified Huffman, the one-dimensional
// fax coding of CCITT T.4 (the codes are in XOBBmpHuffmanCodes.h), one bit
// stream read from the high bit of each byte down, rows in the file's order.
// A white run paints palette index 0 and a black run index 1: what the bits of
// an uncompressed row would be, as fax data calls 0 white.
//
// A row ends when its runs reach the width; a run that passes it is cut there.
// A row of w pixels may hold w + 2 codes of runs: more, which could only be
// codes that paint nothing (make-up codes past the row's end, runs of 0), are
// kCorrupt, so that no data costs time without giving pixels.
// An end-of-line code may precede any row (after 0 fill bits); one inside a
// row ends that row early, and two in a row end the image, as an end of bitmap
// does in RLE: pixels never painted stay as the caller left them (clear).
// Bits that end before the last row, and a bit pattern that is no code, are
// kCorrupt, with the reason recorded through XOBFailLoad. Never reads outside
// `data`, never writes outside `rows`.
XOBImageLoadError XOBDecodeBmpHuffman(const unsigned char* data, std::size_t size,
                                      const XOBBmpLayout& layout, const XOBBmpRowMap& rows);

#endif
