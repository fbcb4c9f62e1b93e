#ifndef XOB_ICO_DIRECTORY_H
#define XOB_ICO_DIRECTORY_H

#include <cstddef>
#include <cstdint>

#include "XOBBmpLayout.h"
#include "XOBImageDecoder.h"

// One image of an icon or cursor file, as its own header describes it.
struct XOBIcoEntry {
    unsigned mNumber = 0;      // 1 for the directory's first entry
    std::size_t mOffset = 0;   // where its bytes start in the file
    std::size_t mBytes = 0;    // how many, all within the file
    bool mPng = false;         // a PNG file, else a bitmap without a file header
    std::int64_t mWidth = 0;   // from the PNG's IHDR or the bitmap's info header
    std::int64_t mHeight = 0;  // for a bitmap, half its header's height
    int mBitsPerPixel = 0;     // the same header's
    XOBBmpLayout mLayout;      // a bitmap's, its offsets from mOffset
};

// Reads and checks the whole directory of the icon or cursor file of `size`
// bytes at `data`, which XOBSniffIco accepts (so it has one entry or more),
// and every entry's header, before anything is decoded:
// the directory must fit the file; each entry must lie within the file past
// the directory (entries may share bytes) and start with a PNG header or a
// bitmap info header that the decoders accept, its colour rows within the
// entry. Gives the entry to decode: the largest (width x height), then the
// one of more bits per pixel, then the first. The directory's own width,
// height, colour count, planes and bit count are not read, since writers get
// them wrong and 256 does not fit them; the hot spot of a cursor is not read.
//
// An entry that fails a check is passed over while another passes. Gives
// kNone; kCorrupt (or kUnsupported) naming the first failing entry and its
// check when none passes, or for a directory that passes the end of the file;
// kOverLimits, naming the entry, when any entry's size breaks `limits`.
XOBImageLoadError XOBChooseIcoEntry(const unsigned char* data, std::size_t size,
                                    const XOBImageLimits& limits, XOBIcoEntry& chosen);

#endif
