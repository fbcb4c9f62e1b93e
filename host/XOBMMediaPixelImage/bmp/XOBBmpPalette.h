#ifndef XOB_BMP_PALETTE_H
#define XOB_BMP_PALETTE_H

#include "XOBBmpLayout.h"

// The colours of a bitmap of 8 bits and fewer, as RGBA8, for every index a
// pixel can hold: those past the file's palette are opaque black.
struct XOBBmpPalette {
    unsigned char mColours[256][4];
};

// Reads the palette that `layout` locates in `data` (3-byte entries after an
// OS/2 1.x header, 4-byte ones after the others, blue first).
void XOBReadBmpPalette(const unsigned char* data, const XOBBmpLayout& layout,
                       XOBBmpPalette& palette);

#endif
