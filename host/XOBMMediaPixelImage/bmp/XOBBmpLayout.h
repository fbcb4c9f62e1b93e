#ifndef XOB_BMP_LAYOUT_H
#define XOB_BMP_LAYOUT_H

#include <cstddef>
#include <cstdint>

#include "XOBBmpFormat.h"
#include "XOBImageDecoder.h"

// How the pixel data of a bitmap is coded, once the header kind has told what
// the compression number means.
enum class XOBBmpEncoding {
    kRgb,        // uncompressed: palette indices, 5-5-5, 8-8-8, 8-8-8-x or 16-16-16-16
    kRle8,       // runs of palette indices
    kRle4,       // runs of two alternating palette indices
    kRle24,      // OS/2: runs of blue-green-red pixels
    kHuffman1D,  // OS/2: modified Huffman fax coding of a 1-bit image
    kBitfields,  // 16 or 32-bit pixels with masks (BITFIELDS, ALPHABITFIELDS)
    kPng,        // a whole PNG file in place of the pixel data
};

// The family of an info header, told by its size (XOBBmpFormat.h).
enum class XOBBmpHeaderKind { kOs2v1, kOs2v2, kWindows };
// False for a size that the format does not define.
bool XOBClassifyBmpHeader(std::uint32_t headerSize, XOBBmpHeaderKind& kind) noexcept;

// Whether compression 3 or 4 takes its OS/2 meaning, Huffman 1D or RLE24,
// rather than BITFIELDS or an embedded JPEG: always under an OS/2 2.x header,
// and under a 40-byte one, which OS/2 2.x writes as well, where the bit count
// allows nothing else (BITFIELDS needs 16 or 32 bits, an embedded JPEG gives 0).
bool XOBBmpCompressionIsOs2(XOBBmpHeaderKind kind, std::uint32_t headerSize,
                            std::uint32_t compression, int bitCount) noexcept;

// What the headers of a bitmap file say, checked against the file's length
// and the limits.
struct XOBBmpLayout {
    std::int64_t mWidth = 0;
    std::int64_t mHeight = 0;  // above 0; a negative one in the file is mTopDown
    bool mTopDown = false;
    int mBitCount = 0;
    XOBBmpEncoding mEncoding = XOBBmpEncoding::kRgb;
    std::uint32_t mMasks[4] = {};  // red, green, blue, alpha of 16 and 32-bit pixels
    std::size_t mPaletteOffset = 0;
    std::size_t mPaletteEntrySize = 4;
    std::size_t mPaletteCount = 0;  // entries the file holds, at most 2^bits
    std::size_t mPixelOffset = 0;   // at most the file's size
    std::size_t mPixelBytes = 0;    // from mPixelOffset; for kPng, what the header gives
    std::int32_t mPixelsPerMetreX = 0;
    std::int32_t mPixelsPerMetreY = 0;
};

// Every header, mask and palette entry of a bitmap lies within its first this
// many bytes: the file header, the largest info header, four masks after it
// and 256 four-byte palette entries. Only the pixel data lies beyond.
inline constexpr std::size_t kXOBBmpHeadBytes =
    kXOBBmpFileHeaderSize + kXOBBmpV5HeaderSize + 4 * 4 + 256 * 4;

// Reads and checks the file header, the info header, the masks and where the
// palette and the pixel data lie, for a file of `size` bytes of which `data`
// holds at least the first min(size, kXOBBmpHeadBytes). Gives kNone, or
// kCorrupt, kUnsupported or kOverLimits with the failed check recorded through
// XOBFailLoad. Reads nothing outside those first bytes.
XOBImageLoadError XOBReadBmpLayout(const unsigned char* data, std::size_t size,
                                   const XOBImageLimits& limits, XOBBmpLayout& layout);

#endif
