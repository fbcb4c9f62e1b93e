#ifndef XOB_BMP_FORMAT_H
#define XOB_BMP_FORMAT_H

#include <cstddef>
#include <cstdint>

// The fixed facts of the BMP file format that the decoder, its tests and the
// benchmarks share. A bitmap file is a 14-byte file header ("BM", file size,
// reserved, offset of the pixel data), an info header whose first field is its
// own size, bit masks for some compressions, a palette for 8 bits and fewer,
// and the pixel data at the offset the file header gives, wherever that is.
// Every number is stored least significant byte first.

// Where each field lies, in bytes from the start of its header.
namespace XOBBmpField {
// The file header, at the start of the file.
inline constexpr std::size_t kFileSize = 2;
inline constexpr std::size_t kPixelOffset = 10;
// Every info header starts with its size.
inline constexpr std::size_t kHeaderSize = 0;
// The OS/2 1.x info header: 16-bit fields.
inline constexpr std::size_t kOs2Width = 4;
inline constexpr std::size_t kOs2Height = 6;
inline constexpr std::size_t kOs2Planes = 8;
inline constexpr std::size_t kOs2BitCount = 10;
// The Windows and OS/2 2.x info headers: 32-bit fields but planes and bit count.
inline constexpr std::size_t kWidth = 4;
inline constexpr std::size_t kHeight = 8;  // negative: rows top-down
inline constexpr std::size_t kPlanes = 12;
inline constexpr std::size_t kBitCount = 14;
inline constexpr std::size_t kCompression = 16;
inline constexpr std::size_t kImageSize = 20;
inline constexpr std::size_t kPixelsPerMetreX = 24;
inline constexpr std::size_t kPixelsPerMetreY = 28;
inline constexpr std::size_t kColoursUsed = 32;
inline constexpr std::size_t kColoursImportant = 36;
inline constexpr std::size_t kMasks = 40;  // red, green, blue (52 bytes and up), alpha (56 and up)
inline constexpr std::size_t kColourSpace = 56;  // 108 bytes and up
}  // namespace XOBBmpField

inline constexpr std::size_t kXOBBmpFileHeaderSize = 14;

// The info header sizes the format defines. An OS/2 2.x header may stop after
// any field from the bit count on, so it has any size from 16 to 64 bytes but
// those of the Windows headers (40, 52, 56), whose layout it shares that far;
// the fields it leaves out read as 0.
inline constexpr std::uint32_t kXOBBmpOs2v1HeaderSize = 12;
inline constexpr std::uint32_t kXOBBmpOs2v2MinHeaderSize = 16;
inline constexpr std::uint32_t kXOBBmpInfoHeaderSize = 40;
inline constexpr std::uint32_t kXOBBmpV2HeaderSize = 52;
inline constexpr std::uint32_t kXOBBmpV3HeaderSize = 56;
inline constexpr std::uint32_t kXOBBmpOs2v2HeaderSize = 64;
inline constexpr std::uint32_t kXOBBmpV4HeaderSize = 108;
inline constexpr std::uint32_t kXOBBmpV5HeaderSize = 124;

// The compression field. OS/2 2.x bitmaps give 3 and 4 other meanings.
enum XOBBmpCompression : std::uint32_t {
    kXOBBmpRgb = 0,
    kXOBBmpRle8 = 1,
    kXOBBmpRle4 = 2,
    kXOBBmpBitfields = 3,  // OS/2: modified Huffman (fax, one-dimensional), 1 bit
    kXOBBmpJpeg = 4,       // OS/2: RLE24
    kXOBBmpPng = 5,
    kXOBBmpAlphaBitfields = 6,
    kXOBBmpCmyk = 11,  // the CMYK ones: metafiles only
    kXOBBmpCmykRle8 = 12,
    kXOBBmpCmykRle4 = 13,
};
inline constexpr std::uint32_t kXOBBmpOs2Huffman1D = kXOBBmpBitfields;
inline constexpr std::uint32_t kXOBBmpOs2Rle24 = kXOBBmpJpeg;

// A 64-bit pixel is blue, green, red and alpha, 16 bits each, signed fixed
// point with 13 fraction bits (s2.13): this value is 1.0.
inline constexpr std::int32_t kXOBBmpFixedOne = 1 << 13;

#endif
