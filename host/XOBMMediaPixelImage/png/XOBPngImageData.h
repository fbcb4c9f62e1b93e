#ifndef XOB_PNG_IMAGE_DATA_H
#define XOB_PNG_IMAGE_DATA_H

#include <cstddef>

#include "XOBPngChunks.h"

// The zlib stream of the image data: a 2-byte header, the deflate data, and
// the Adler-32 of the inflated bytes, high byte first.
inline constexpr std::size_t kXOBPngZlibHeaderBytes = 2;
inline constexpr std::size_t kXOBPngAdlerBytes = 4;

// kNone when the two header bytes at `stream` announce deflate data with a
// window the format allows and no preset dictionary, else kCorrupt saying
// which check fails.
XOBImageLoadError XOBCheckPngZlibHeader(const unsigned char* stream) noexcept;

// Inflates the image data (the zlib stream carried by the first run of IDAT
// chunks) into `filtered`, which must come out exactly `filteredSize` bytes
// long: a stream that is damaged, fails its Adler-32 check, or holds fewer or
// more bytes gives kCorrupt; bytes after its Adler-32 are ignored. A single
// IDAT is inflated where it lies; several are joined first at `joinSpace`,
// chunks.mImageDataBytes bytes apart from `filtered`. The inflater, this
// thread's, is charged to `budget` while it works. Gives kNone, kCorrupt,
// kOverLimits or kOutOfMemory.
XOBImageLoadError XOBInflatePngImageData(const XOBPngChunks& chunks, unsigned char* filtered,
                                         std::size_t filteredSize, unsigned char* joinSpace,
                                         XOBDecodeBudget& budget) noexcept;

#endif
