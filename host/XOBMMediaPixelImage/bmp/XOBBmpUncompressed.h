#ifndef XOB_BMP_UNCOMPRESSED_H
#define XOB_BMP_UNCOMPRESSED_H

#include <cstddef>

#include "XOBBmpLayout.h"
#include "XOBBmpRowMap.h"

// Uncompressed pixel data (kRgb and kBitfields): rows padded to 4 bytes,
// palette indices of 1, 2, 4 or 8 bits (the leftmost pixel in the high bits),
// masked 16 and 32-bit pixels, blue-green-red 24-bit ones, and 64-bit ones.

// True when `data` of `size` bytes holds every row; the last may lack its
// padding.
bool XOBHoldsBmpPixelData(std::size_t size, const XOBBmpLayout& layout);

// Decodes every row into `rows`. The data must be held whole.
void XOBDecodeBmpUncompressed(const unsigned char* data, const XOBBmpLayout& layout,
                              const XOBBmpRowMap& rows);

#endif
