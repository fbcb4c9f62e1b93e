#ifndef XOB_PNG_STREAMED_DECODE_H
#define XOB_PNG_STREAMED_DECODE_H

#include <cstddef>

#include "XOBImageDecoder.h"
#include "XOBPngChunks.h"

class XOBPngRowDecoder;

// True when XOBDecodePng inflates the image of `chunks`, from a file of
// `fileBytes` bytes whose decode budget has `room` bytes left, a piece at a
// time (XOBDecodePngStreamed) rather than whole in one call into its pixel
// buffer: when it is interlaced; when its filtered rows pass
// kXOBPngWholeInflateMaxBytes, past which pieces unfiltered while in the
// cache keep the decode's working set small for about the same time (within
// a few percent from 4 to 64 MiB where measured), whereas 512 x 512 icons
// took 1.6 times as long in pieces; or when the bytes a whole inflate needs
// beyond the pixels (filtered rows longer than the pixels, and a buffer of
// the compressed data joined from several IDAT chunks) pass both a fifth of the
// pixels and the file together and kXOBPngWholeExtraMaxBytes, or what the
// budget has left beside the pixels.
inline constexpr std::size_t kXOBPngWholeInflateMaxBytes = std::size_t(4) << 20;
inline constexpr std::size_t kXOBPngWholeExtraMaxBytes = std::size_t(128) << 10;
bool XOBPngDecodesStreamed(const XOBPngChunks& chunks, std::size_t fileBytes,
                           std::size_t room) noexcept;

// Decodes an image whose filtered data is inflated a piece of whole rows at a
// time, straight from its IDAT chunks, each piece unfiltered and expanded into
// the pixels while it is still in the cache, before the next one is inflated.
// Asks target for the pixels alone. Gives kNone, kCorrupt
// (damaged image data, or an unknown filter type with its row, and pass when
// interlaced, in the detail) or kOutOfMemory.
XOBImageLoadError XOBDecodePngStreamed(const XOBPngChunks& chunks, XOBPngRowDecoder& rows,
                                       XOBDecodeTarget& target) noexcept;

// The bytes of filtered data XOBDecodePngStreamed holds at once: a sixteenth
// of the pixels, up to 256 KiB, in an even count of rows and never less than
// two rows (or the image's one).
std::size_t XOBPngStreamedPieceBytes(const XOBPngHeader& header) noexcept;

#endif
