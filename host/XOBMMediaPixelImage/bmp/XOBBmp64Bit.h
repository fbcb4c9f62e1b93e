#ifndef XOB_BMP_64BIT_H
#define XOB_BMP_64BIT_H

#include <cstdint>

// 64-bit pixels: blue, green, red and alpha, each a signed 16-bit number with
// 13 fraction bits (s2.13, 8192 is 1.0, the range -4 to 4), the colours in
// linear light. The files Windows writes from its 64-bit ARGB bitmaps, the
// source of nearly every one, hold straight (not premultiplied) colour, and
// it is read as such. Each value is clamped to [0, 1] first (a negative one is
// 0, one above 1 is 1); a colour is then encoded with the sRGB transfer
// function and alpha kept linear, each rounded to the nearest of 0..255.

// Converts `width` pixels from `source` (8 bytes each) to RGBA8 in `out`.
void XOBDecodeBmp64BitRow(const unsigned char* source, std::int64_t width, unsigned char* out);

#endif
