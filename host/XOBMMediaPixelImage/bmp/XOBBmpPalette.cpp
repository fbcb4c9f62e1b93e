/*
 * Fills the whole table with opaque black, then copies the file's entries over its start in RGBA
 * order.
 */
#include "XOBBmpPalette.h"

void XOBReadBmpPalette(const unsigned char* data, const XOBBmpLayout& layout,
                       XOBBmpPalette& palette) {
    for (auto& entry : palette.mColours) {
        entry[0] = entry[1] = entry[2] = 0;
        entry[3] = 0xff;
    }
    const unsigned char* source = data + layout.mPaletteOffset;
    for (std::size_t i = 0; i < layout.mPaletteCount; ++i, source += layout.mPaletteEntrySize) {
        // A fourth byte in the entry is ignored, so alpha stays 0xff.
        palette.mColours[i][0] = source[2];
        palette.mColours[i][1] = source[1];
        palette.mColours[i][2] = source[0];
    }
}
