#ifndef XOB_BMP_UNCOMPRESSED_H
#define XOB_BMP_UNCOMPRESSED_H

#include <cstddef>

#include "XOBBmpLayout.h"
#include "XOBBmpRowMap.h"
#include "XOBByteSource.h"
#include "XOBDecodeBudget.h"

// Uncompressed pixel data (kRgb and kBitfields): rows padded to 4 bytes,
// palette indices of 1, 2, 4 or 8 bits (the leftmost pixel in the high bits),
// masked 16 and 32-bit pixels, blue-green-red 24-bit ones, and 64-bit ones.

// True for the rows that are decoded from a file as they are read, without a
// copy of the whole file: palette indices, read a batch of rows at a time
// through a small buffer, and 24-bit pixels and 32-bit ones with byte masks,
// read straight into the pixels and converted where they lie (rows under
// 1 KiB through the buffer too). The others (16-bit, other masks, 64-bit) are
// decoded from memory only.
bool XOBReadsBmpRowsInPlace(const XOBBmpLayout& layout);

// True when a file of `size` bytes holds every row; the last may lack its
// padding.
bool XOBHoldsBmpPixelData(std::size_t size, const XOBBmpLayout& layout);

// Decodes every row into `rows`, from the source's bytes in memory or, for the
// layouts XOBReadsBmpRowsInPlace accepts, as they are read from the source.
// `head` holds the file's first bytes (the palette among them), and the source
// must hold every row (XOBHoldsBmpPixelData). The buffer palette rows are read
// through is charged to `budget` (128 KiB at most, or one row). Gives kNone,
// the source's error for a read that fails or finds the source cut short
// (kCorrupt, with no detail recorded), or, for that buffer, kOverLimits or
// kOutOfMemory with their detail.
XOBImageLoadError XOBDecodeBmpUncompressed(XOBByteSource& source, const unsigned char* head,
                                           const XOBBmpLayout& layout, const XOBBmpRowMap& rows,
                                           XOBDecodeBudget& budget);

#endif
