/*
 * Converts rows of CMYK pixels to opaque RGBA in place, with integer arithmetic and no division.
 */
#include "XOBJpegCmyk.h"

namespace {

// a * b / 255, rounded to nearest, for a and b in 0 to 255.
unsigned char ScaledProduct(unsigned a, unsigned b) {
    // For 200 and 100: 20128 + 78 = 20206, and 20206 >> 8 = 78, as 20000 / 255 is 78.4.
    const unsigned product = a * b + 128;
    return static_cast<unsigned char>((product + (product >> 8)) >> 8);
}

}  // namespace

void XOBJpegCmykToRgba(unsigned char* row, int width, bool inverted) noexcept {
    // For a byte, XOR with 255 is 255 - v, and XOR with 0 keeps it.
    const unsigned flip = inverted ? 0 : 255;
    for (int x = 0; x < width; ++x, row += 4) {
        const unsigned black = row[3] ^ flip;
        row[0] = ScaledProduct(row[0] ^ flip, black);
        row[1] = ScaledProduct(row[1] ^ flip, black);
        row[2] = ScaledProduct(row[2] ^ flip, black);
        row[3] = 255;
    }
}
