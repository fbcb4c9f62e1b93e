#ifndef XOB_ICO_DECODER_H
#define XOB_ICO_DECODER_H

#include <cstddef>

#include "XOBImageDecoder.h"

// True when `data` starts as an icon (ICO) or cursor (CUR) file: two reserved
// zero bytes, type 1 or 2, at least one entry, and the first directory
// entry's reserved byte 0. Four bytes alone would take some other files for
// icons, so ICO comes after every other format of the table.
bool XOBSniffIco(const unsigned char* data, std::size_t size) noexcept;

// Decodes one image of an icon or cursor file into the target's buffer as
// RGBA8: every directory entry is checked first, and the one decoded is the
// largest, then the deepest, then the first (XOBIcoDirectory.h); an entry that
// fails its checks is passed over while another passes, and a file whose
// entries all fail is refused with the first one's reason. Never reads
// outside `data`; every failure records its reason, naming the entry, through
// XOBFailLoad. Gives kNone, kCorrupt, kUnsupported, kOverLimits (any entry
// over the limits, checked before anything is allocated) or kOutOfMemory. It
// holds nothing large besides its entry's decoder: the mask is applied in the
// pixel buffer.
//
//   entry                               result
//   PNG file                            our PNG decoder, same limits and checks
//   bitmap, 1, 2, 4 or 8 bits           palette colours, alpha from the mask
//   bitmap, 16 or 24 bits               colours, alpha from the mask
//   bitmap, 32 bits                     blue, green, red, alpha; all alpha 0:
//                                       alpha from the mask
//   bitmap, 16 or 32-bit BITFIELDS      the masks' colours; alpha from an alpha
//                                       mask as for 32 bits, else from the mask
//   bitmap, 64 bits                     as a BMP file's, alpha kept
//   bitmap, RLE4, RLE8, Huffman, RLE24  kUnsupported: icons store uncompressed rows,
//   or an embedded PNG or JPEG          and nothing says where compressed ones end
//
// Bitmap headers are those the BMP decoder reads (XOBBmpDecoder.h). The
// header's height counts the mask's rows too: the image has half of it,
// rounded down. A mask that the entry cuts short is taken for none: opaque. The
// size is always the entry's own header's (the PNG's IHDR, the bitmap's info
// header), whatever the directory says, and a PNG is not held to the
// directory's. A cursor's hot spot is not read. Icons have no physical size:
// neither a PNG's pHYs nor a bitmap's resolution reaches the target, so the
// image has 96 dots per inch.
XOBImageLoadError XOBDecodeIco(const unsigned char* data, std::size_t size,
                               const XOBImageLimits& limits, XOBDecodeTarget& target);

// Describes the icon or cursor file in `data`, as XOBDescribeFunction does:
// its kind, its number of entries and the entry that XOBDecodeIco decodes
// ("ICO, 5 entries, 256×256 PNG entry", "CUR, 1 entry, 32×32 8-bit bitmap
// entry"), from the directory and the entries' headers.
bool XOBDescribeIco(const unsigned char* data, std::size_t size, char* out,
                    std::size_t outSize) noexcept;

#endif
