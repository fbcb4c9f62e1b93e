#ifndef XOB_BMP_BITFIELDS_H
#define XOB_BMP_BITFIELDS_H

#include <cstdint>

#include "XOBBmpRowMap.h"
#include "XOBImageDecoder.h"

// 16 and 32-bit pixels whose channels lie where bit masks say.

// kNone when every mask is one run of set bits (or none) within a pixel of
// `bitCount` bits and no two masks share a bit; else kCorrupt, with the mask
// that breaks the rule recorded through XOBFailLoad. `masks` are red, green,
// blue and alpha.
XOBImageLoadError XOBCheckBmpMasks(const std::uint32_t (&masks)[4], int bitCount);

// Decodes every row of checked masks from `first`, rows `stride` bytes apart.
// A channel of n bits scales to 8 as round(v * 255 / (2^n - 1)), for any n
// from 1 to 32; a channel whose mask is 0 reads as 0, and as 255 (opaque) for
// alpha.
void XOBDecodeBmpMaskedRows(const unsigned char* first, std::uint64_t stride, int bitCount,
                            const std::uint32_t (&masks)[4], const XOBBmpRowMap& rows);

#endif
