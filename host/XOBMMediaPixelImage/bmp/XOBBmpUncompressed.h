#ifndef XOB_BMP_UNCOMPRESSED_H
#define XOB_BMP_UNCOMPRESSED_H

#include <cstddef>

#include "XOBBmpLayout.h"
#include "XOBBmpRowMap.h"
#include "XOBByteSource.h"

// Uncompressed pixel data (kRgb and kBitfields): rows padded to 4 bytes,
// palette indices of 1, 2, 4 or 8 bits (the leftmost pixel in the high bits),
// masked 16 and 32-bit pixels, blue-green-red 24-bit ones, and 64-bit ones.

// True for the rows that are read from a file straight into the pixels and
// converted where they lie: palette indices, 24-bit pixels and 32-bit ones
// with byte masks. The others (16-bit, other masks, 64-bit) are decoded from
// memory only.
bool XOBReadsBmpRowsInPlace(const XOBBmpLayout& layout);

// True when a file of `size` bytes holds every row; the last may lack its
// padding.
bool XOBHoldsBmpPixelData(std::size_t size, const XOBBmpLayout& layout);

// Decodes every row into `rows`, from the source's bytes in memory or, for the
// layouts XOBReadsBmpRowsInPlace accepts, read from the source into the rows
// and converted there. `head` holds the file's first bytes (the palette among
// them), and the source must hold every row (XOBHoldsBmpPixelData). Gives
// kNone, or the source's error for a read that fails or finds the source cut
// short (kCorrupt, with no detail recorded).
XOBImageLoadError XOBDecodeBmpUncompressed(XOBByteSource& source, const unsigned char* head,
                                           const XOBBmpLayout& layout, const XOBBmpRowMap& rows);

#endif
