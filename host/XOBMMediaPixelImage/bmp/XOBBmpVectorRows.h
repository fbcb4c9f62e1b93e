#ifndef XOB_BMP_VECTOR_ROWS_H
#define XOB_BMP_VECTOR_ROWS_H

#include <cstdint>

#include "XOBBmpLayout.h"
#include "XOBBmpRowMap.h"

// Row converters for processors with 512-bit vectors and byte permutes
// (AVX-512 BW and VBMI): 16 to 64 pixels a step, the end of a row by masked
// loads and stores, so that none reads or writes a byte outside its row.
// The 24 and 32-bit ones take a run of rows a call, so that an icon's short
// rows cost no call and no set-up each, and ask for the stored bytes of the
// row ahead as they go (XOBBmpRowLookAhead). They keep the in-place promise
// of their plain counterparts in XOBBmpUncompressed.cpp: a row read into the
// end of its pixels (their last three quarters for 24-bit pixels, all of them
// for 32-bit ones) converts where it lies, every store landing on bytes
// already read.

// Built for x86-64 only; elsewhere the plain converters serve alone.
#if defined(__x86_64__)
#define XOB_BMP_VECTOR_ROWS 1

// True when the processor runs the converters below and they are not turned
// off; call none of them else.
bool XOBBmpHasVectorRows() noexcept;
// Turns the converters below off (false) or back on: a hook for the tests,
// which check the plain converters on processors that have these too.
void XOBUseBmpVectorRows(bool use) noexcept;

// The palette as three planes of 256 bytes (red, green, blue), the shape a
// byte permute looks colours up in; every colour is opaque, and those past
// the file's palette black, as in XOBBmpPalette.
struct XOBBmpPalettePlanes {
    alignas(64) unsigned char mPlanes[3][256];
};
// Reads the palette that `layout` locates in `head` (XOBReadBmpPalette's
// arguments).
void XOBSplitBmpPalette(const unsigned char* head, const XOBBmpLayout& layout,
                        XOBBmpPalettePlanes& planes);

// 8-bit palette indices to RGBA.
void XOBDecodeBmpIndexedRowVector(const unsigned char* source, std::int64_t width,
                                  const XOBBmpPalettePlanes& planes, unsigned char* out);
// Blue-green-red pixels to opaque RGBA, each row of the run `width` pixels.
void XOBDecodeBmpBgrRowsVector(const XOBBmpRowRun& run, std::int64_t width);
// Blue-green-red-alpha words to RGBA, `fill` ORed in (0xff000000 for a file
// without alpha).
void XOBDecodeBmpBgraRowsVector(const XOBBmpRowRun& run, std::int64_t width, std::uint32_t fill);

#endif
#endif
