#ifndef XOB_BMP_DIB_H
#define XOB_BMP_DIB_H

#include <cstddef>
#include <cstdint>

#include "XOBBmpLayout.h"
#include "XOBImageDecoder.h"

// A device-independent bitmap (DIB): what a bitmap file holds after its 14-byte
// file header, that is an info header, its masks and its palette, with the
// pixel rows right after the palette, since no file header says where they
// lie. Icons and cursors store their bitmaps so. The palette has as many
// entries as the header's colours-used field gives, or 2^bits for 8 bits and
// fewer when it gives 0.

// Bytes from one stored row of `width` pixels of `bitCount` bits to the next:
// rows are padded to 4 bytes.
inline std::uint64_t XOBBmpRowStride(std::int64_t width, int bitCount) noexcept {
    return (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitCount) + 31) / 32 * 4;
}

// Reads the headers of the DIB of `size` bytes at `data` as the BMP decoder
// reads a file's (XOBReadBmpLayout), for an image of the header's height
// divided by `heightDivisor` (rounded towards 0): 2 for an icon, whose header
// counts the rows of its mask too. The offsets of `layout` count from `data`.
// Only uncompressed rows are read (kRgb, kBitfields): compressed ones are
// kUnsupported, since without a file header nothing says where their data
// ends, and the icons that hold DIBs store them uncompressed. Gives kNone, or
// kCorrupt, kUnsupported or kOverLimits with the failed check recorded.
XOBImageLoadError XOBReadBmpDibLayout(const unsigned char* data, std::size_t size,
                                      int heightDivisor, const XOBImageLimits& limits,
                                      XOBBmpLayout& layout);

// Decodes the rows of the DIB at `data` that `layout` describes (from
// XOBReadBmpDibLayout over the same bytes) into target's pixel buffer, which it
// asks for once and hands back in `pixels`, for the caller to finish (an
// icon's mask); the target still owns it. Every row must lie within `size`
// bytes, the last one's padding aside. Never calls SetResolution: what a DIB's
// resolution fields mean is its container's to say. Gives kNone, kCorrupt
// (rows missing) or kOutOfMemory, with the reason recorded.
XOBImageLoadError XOBDecodeBmpDib(const unsigned char* data, std::size_t size,
                                  const XOBBmpLayout& layout, XOBDecodeTarget& target,
                                  unsigned char*& pixels);

#endif
