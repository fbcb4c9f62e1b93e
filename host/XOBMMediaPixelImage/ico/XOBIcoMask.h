#ifndef XOB_ICO_MASK_H
#define XOB_ICO_MASK_H

#include <cstddef>

#include "XOBBmpLayout.h"

// The transparency of an icon's bitmap, applied in place to its decoded
// pixels. After the colour rows (at `layout`'s pixel offset in `bitmap`, a
// bitmap of `bytes` bytes) comes a 1-bit mask of as many rows, in the same
// order, each padded to 4 bytes: 1 where the pixel is transparent. Pixels
// that carry alpha of their own (32 bits, alpha masks, 64 bits) keep it, unless
// every one's is 0: writers that knew no alpha left it so, and such an icon
// takes its mask as the others do. A pixel the mask makes transparent keeps
// its colour. A mask cut short is taken for none: every pixel opaque.
void XOBApplyIcoMask(const unsigned char* bitmap, std::size_t bytes, const XOBBmpLayout& layout,
                     unsigned char* pixels);

#endif
