#ifndef XOB_JPEG_CMYK_H
#define XOB_JPEG_CMYK_H

// Turns a row of `width` CMYK pixels, 4 bytes each as libjpeg gives them,
// into opaque RGBA in place. Each channel is the ink's complement times the
// black's: R = (255 - C) (255 - K) / 255, rounded, and so on. A file with an
// Adobe marker stores every ink inverted (255 is no ink), as Adobe's
// programs write CMYK and YCCK JPEGs; then `inverted` is true and
// R = C K / 255.
void XOBJpegCmykToRgba(unsigned char* row, int width, bool inverted) noexcept;

#endif
