#ifndef XOB_PNG_STREAMED_DECODE_H
#define XOB_PNG_STREAMED_DECODE_H

#include <cstddef>

#include "XOBImageDecoder.h"
#include "XOBPngChunks.h"

class XOBPngRowDecoder;

// Decodes an image whose filtered data is inflated a piece of whole rows at a
// time, straight from its IDAT chunks, each piece unfiltered and expanded into
// the pixels before the next one is inflated: the way for an interlaced image
// and for one whose filtered rows are much longer than its pixels (16-bit
// samples), which would otherwise hold the filtered image whole beside or
// inside the pixels. Asks target for the pixels alone. Gives kNone, kCorrupt
// (damaged image data, or an unknown filter type with its row, and pass when
// interlaced, in the detail) or kOutOfMemory.
XOBImageLoadError XOBDecodePngStreamed(const XOBPngChunks& chunks, XOBPngRowDecoder& rows,
                                       XOBDecodeTarget& target) noexcept;

// The bytes of filtered data XOBDecodePngStreamed holds at once: a sixteenth
// of the pixels, up to 64 KiB, in an even count of rows and never less than
// two rows (or the image's one).
std::size_t XOBPngStreamedPieceBytes(const XOBPngHeader& header) noexcept;

#endif
