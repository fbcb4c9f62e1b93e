#ifndef XOB_PNG_IMAGE_DATA_H
#define XOB_PNG_IMAGE_DATA_H

#include <cstddef>

#include "XOBPngChunks.h"

// Inflates the image data (the zlib stream carried by the first run of IDAT
// chunks) into `filtered`, which must come out exactly `filteredSize` bytes
// long: a stream that is damaged, fails its Adler-32 check, or holds fewer or
// more bytes gives kCorrupt. A single IDAT is inflated where it lies; several
// are joined first, at `joinSpace` (chunks.mImageDataBytes bytes, apart from
// `filtered`) or, when that is null, in a buffer of their size. Gives kNone,
// kCorrupt or kOutOfMemory.
XOBImageLoadError XOBInflatePngImageData(const XOBPngChunks& chunks, unsigned char* filtered,
                                         std::size_t filteredSize,
                                         unsigned char* joinSpace) noexcept;

#endif
