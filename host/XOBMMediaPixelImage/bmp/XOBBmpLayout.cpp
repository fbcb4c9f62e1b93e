/*
 * Turns the leading bytes of a bitmap file into an XOBBmpLayout and stops at the first check that
 * fails. The size of the info header tells its kind, the kind tells what the compression number
 * means, and the encoding found that way tells which bit counts are allowed; masks, pixel offset
 * and palette come last, as they need all of these. The end of the headers and masks, worked out
 * in ReadMasks, is the lower bound for the pixel data and the start of the palette. After a
 * failure the layout may be partly filled, so its fields count only with kNone.
 */
#include "XOBBmpLayout.h"

#include <algorithm>

#include "XOBBmpBitfields.h"
#include "XOBBmpFormat.h"
#include "XOBByteOrder.h"

namespace {

// A 32-bit field of the info header, or 0 where a short OS/2 2.x header stops
// before it.
std::uint32_t Field32(const unsigned char* info, std::uint32_t headerSize, std::size_t at) {
    // The whole field must fit: one at offset 16 in an 18-byte header gives 0 rather than mixing
    // in bytes that follow the header. The caller must have checked that the file holds headerSize
    // bytes.
    return at + 4 <= headerSize ? XOBReadLittleEndian32(info + at) : 0;
}

const char* EncodingName(XOBBmpEncoding encoding) {
    switch (encoding) {
        case XOBBmpEncoding::kRgb:
            return "uncompressed pixels";
        case XOBBmpEncoding::kRle8:
            return "RLE8 compression";
        case XOBBmpEncoding::kRle4:
            return "RLE4 compression";
        case XOBBmpEncoding::kRle24:
            return "RLE24 compression";
        case XOBBmpEncoding::kHuffman1D:
            return "Huffman 1D compression";
        case XOBBmpEncoding::kBitfields:
            return "BITFIELDS compression";
        case XOBBmpEncoding::kPng:
            return "an embedded PNG";
    }
    // Reached only by a value outside the enum. With no default case, a compiler that warns of
    // unhandled enumerators can point here when one is added.
    return "";
}

// What the compression number means under this kind of header.
XOBImageLoadError ResolveEncoding(XOBBmpHeaderKind kind, std::uint32_t headerSize,
                                  std::uint32_t compression, int bitCount,
                                  XOBBmpEncoding& encoding) {
    const bool os2 = kind == XOBBmpHeaderKind::kOs2v2;
    // The two flags can differ. A 40-byte header counts as kWindows, so os2 is false, yet with
    // compression 3 and 1 bit per pixel os2Meaning is true and the result is Huffman 1D.
    const bool os2Meaning = XOBBmpCompressionIsOs2(kind, headerSize, compression, bitCount);
    switch (compression) {
        case kXOBBmpRgb:
            encoding = XOBBmpEncoding::kRgb;
            return XOBImageLoadError::kNone;
        case kXOBBmpRle8:
            encoding = XOBBmpEncoding::kRle8;
            return XOBImageLoadError::kNone;
        case kXOBBmpRle4:
            encoding = XOBBmpEncoding::kRle4;
            return XOBImageLoadError::kNone;
        // BITFIELDS and Huffman 1D share this number, as JPEG and RLE24 share the next one, so one
        // case label serves both and the flag picks the meaning.
        case kXOBBmpBitfields:
            encoding = os2Meaning ? XOBBmpEncoding::kHuffman1D : XOBBmpEncoding::kBitfields;
            return XOBImageLoadError::kNone;
        case kXOBBmpJpeg:
            if (os2Meaning) {
                encoding = XOBBmpEncoding::kRle24;
                return XOBImageLoadError::kNone;
            }
            return XOBFailLoad(XOBImageLoadError::kUnsupported,
                               "BMP compression 4 (embedded JPEG) is not supported");
        default:
            break;
    }
    // These numbers have a meaning only outside OS/2 2.x; under such a header they fall through to
    // kCorrupt. An OS/2 1.x bitmap has left by now, since its compression is always kXOBBmpRgb.
    if (!os2) {
        switch (compression) {
            case kXOBBmpPng:
                encoding = XOBBmpEncoding::kPng;
                return XOBImageLoadError::kNone;
            case kXOBBmpAlphaBitfields:
                encoding = XOBBmpEncoding::kBitfields;
                return XOBImageLoadError::kNone;
            case kXOBBmpCmyk:
            case kXOBBmpCmykRle8:
            case kXOBBmpCmykRle4:
                return XOBFailLoad(XOBImageLoadError::kUnsupported,
                                   "BMP compression %u (CMYK, for metafiles) is not supported",
                                   compression);
            default:
                break;
        }
    }
    return XOBFailLoad(XOBImageLoadError::kCorrupt,
                       "BMP compression %u is not one %s bitmaps define", compression,
                       os2 ? "OS/2 2.x" : "Windows");
}

// Later steps lean on this check: the palette size is 1 << bitCount, and the default masks are
// chosen by depth. For kPng any bit count passes, so nothing after this may rely on mBitCount
// there.
bool IsValidDepth(XOBBmpEncoding encoding, int bitCount) {
    switch (encoding) {
        case XOBBmpEncoding::kRgb:
            return bitCount == 1 || bitCount == 2 || bitCount == 4 || bitCount == 8 ||
                   bitCount == 16 || bitCount == 24 || bitCount == 32 || bitCount == 64;
        case XOBBmpEncoding::kRle8:
            return bitCount == 8;
        case XOBBmpEncoding::kRle4:
            return bitCount == 4;
        case XOBBmpEncoding::kRle24:
            return bitCount == 24;
        case XOBBmpEncoding::kHuffman1D:
            return bitCount == 1;
        case XOBBmpEncoding::kBitfields:
            return bitCount == 16 || bitCount == 32;
        case XOBBmpEncoding::kPng:
            return true;  // the PNG's own header tells; writers put 0 here
    }
    return false;
}

// Adds a recorded reason to the bare result of XOBCheckImageSize. It must run after the sign of a
// top-down height is removed: a height of -5 is then checked as 5, while 0 or a negative width is
// still refused.
XOBImageLoadError CheckSize(const XOBBmpLayout& layout, const XOBImageLimits& limits) {
    const XOBImageLoadError error = XOBCheckImageSize(layout.mWidth, layout.mHeight, limits);
    if (error == XOBImageLoadError::kCorrupt) {
        return XOBFailLoad(error, "BMP size %lld x %lld has a side below 1",
                           static_cast<long long>(layout.mWidth),
                           static_cast<long long>(layout.mHeight));
    }
    if (error != XOBImageLoadError::kNone) {
        return XOBFailLoad(error, "BMP size %lld x %lld is over the size limits",
                           static_cast<long long>(layout.mWidth),
                           static_cast<long long>(layout.mHeight));
    }
    return XOBImageLoadError::kNone;
}

// The masks come from the info header where it has room for them (Windows
// headers of 52 bytes and up: red, green, blue; 56 and up: alpha too); those
// the compression asks for beyond that follow the header. Without BITFIELDS,
// 16 and 32-bit pixels have the format's default masks, which have no alpha.
XOBImageLoadError ReadMasks(const unsigned char* data, std::size_t size, std::uint32_t headerSize,
                            std::uint32_t compression, XOBBmpLayout& layout,
                            std::size_t& afterMasks) {
    // Set before the early return below, because LocatePixels and the palette need it for every
    // encoding.
    afterMasks = kXOBBmpFileHeaderSize + headerSize;
    if (layout.mEncoding != XOBBmpEncoding::kBitfields) {
        if (layout.mEncoding == XOBBmpEncoding::kRgb && layout.mBitCount == 16) {
            // Five bits each, with the top bit in no mask: 0x7c00 is bits 10 to 14, 0x03e0 bits 5
            // to 9, 0x001f bits 0 to 4. The alpha mask keeps its initial 0.
            layout.mMasks[0] = 0x7c00;
            layout.mMasks[1] = 0x03e0;
            layout.mMasks[2] = 0x001f;
        } else if (layout.mEncoding == XOBBmpEncoding::kRgb && layout.mBitCount == 32) {
            layout.mMasks[0] = 0xff0000;
            layout.mMasks[1] = 0xff00;
            layout.mMasks[2] = 0xff;
        }
        return XOBImageLoadError::kNone;
    }
    // The size alone is enough to decide, as ResolveEncoding never gives kBitfields under an OS/2
    // 2.x header, whose bytes at this place are not masks. With ALPHABITFIELDS, a 40-byte header
    // holds none and 4 follow, a 52-byte one holds 3 and 1 follows, and a 56-byte one holds all 4.
    const std::size_t inHeader = headerSize >= kXOBBmpV3HeaderSize   ? 4
                                 : headerSize >= kXOBBmpV2HeaderSize ? 3
                                                                     : 0;
    const std::size_t wanted = compression == kXOBBmpAlphaBitfields ? 4 : 3;
    const std::size_t following = wanted > inHeader ? wanted - inHeader : 0;
    if (size < afterMasks + 4 * following) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt, "BMP file ends inside its BITFIELDS masks");
    }
    // Runs to the larger count, so a header with room for alpha has it read even under plain
    // BITFIELDS. After a 40-byte header plain BITFIELDS reads only 3, and alpha stays 0.
    for (std::size_t i = 0; i < std::max(wanted, inHeader); ++i) {
        const std::size_t at = i < inHeader ? kXOBBmpFileHeaderSize + XOBBmpField::kMasks + 4 * i
                                            : afterMasks + 4 * (i - inHeader);
        layout.mMasks[i] = XOBReadLittleEndian32(data + at);
    }
    // Moved on only after the loop, which measures the following masks from the end of the header.
    afterMasks += 4 * following;
    return XOBCheckBmpMasks(layout.mMasks, layout.mBitCount);
}

// The pixel data lies where the file header says, after everything else; for
// an embedded PNG the header gives its length (0: up to the end of the file).
XOBImageLoadError LocatePixels(const unsigned char* data, std::size_t size,
                               const unsigned char* info, std::size_t afterMasks,
                               XOBBmpLayout& layout) {
    const std::uint32_t offset = XOBReadLittleEndian32(data + XOBBmpField::kPixelOffset);
    // This also keeps the palette arithmetic in XOBReadBmpLayout from wrapping, where afterMasks
    // is subtracted from the offset as unsigned values.
    if (offset < afterMasks) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt,
                           "BMP pixel data offset %u lies inside the headers", offset);
    }
    // An offset equal to the size passes and leaves mPixelBytes at 0, so a decoder must still
    // check that its data is there.
    if (offset > size) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt,
                           "BMP pixel data offset %u lies past the end of the file (%zu bytes)",
                           offset, size);
    }
    layout.mPixelOffset = offset;
    layout.mPixelBytes = size - offset;
    if (layout.mEncoding == XOBBmpEncoding::kPng) {
        // Read without Field32: kPng comes only with a Windows header, and the smallest of those
        // already holds this field.
        const std::uint32_t declared = XOBReadLittleEndian32(info + XOBBmpField::kImageSize);
        if (declared > layout.mPixelBytes) {
            return XOBFailLoad(XOBImageLoadError::kCorrupt,
                               "BMP embedded PNG of %u bytes passes the end of the file", declared);
        }
        if (declared > 0) layout.mPixelBytes = declared;
    }
    return XOBImageLoadError::kNone;
}

}  // namespace

// The exact sizes are matched before the OS/2 2.x range, so a 40-byte header is kWindows even
// though OS/2 2.x writes it too. On false, kind has still been set to kOs2v2, so look at the
// result first.
bool XOBClassifyBmpHeader(std::uint32_t headerSize, XOBBmpHeaderKind& kind) noexcept {
    switch (headerSize) {
        case kXOBBmpOs2v1HeaderSize:
            kind = XOBBmpHeaderKind::kOs2v1;
            return true;
        case kXOBBmpInfoHeaderSize:
        case kXOBBmpV2HeaderSize:
        case kXOBBmpV3HeaderSize:
        case kXOBBmpV4HeaderSize:
        case kXOBBmpV5HeaderSize:
            kind = XOBBmpHeaderKind::kWindows;
            return true;
        default:
            kind = XOBBmpHeaderKind::kOs2v2;
            return headerSize >= kXOBBmpOs2v2MinHeaderSize && headerSize <= kXOBBmpOs2v2HeaderSize;
    }
}

bool XOBBmpCompressionIsOs2(XOBBmpHeaderKind kind, std::uint32_t headerSize,
                            std::uint32_t compression, int bitCount) noexcept {
    // The bit count plays no part here; Huffman 1D with 8 bits, say, is refused later by
    // IsValidDepth.
    if (kind == XOBBmpHeaderKind::kOs2v2) {
        return compression == kXOBBmpOs2Huffman1D || compression == kXOBBmpOs2Rle24;
    }
    // Longer Windows headers never take the OS/2 meaning: compression 3 with 1 bit is BITFIELDS
    // there, and then fails the depth check.
    if (kind != XOBBmpHeaderKind::kWindows || headerSize != kXOBBmpInfoHeaderSize) return false;
    return (compression == kXOBBmpOs2Huffman1D && bitCount == 1) ||
           (compression == kXOBBmpOs2Rle24 && bitCount == 24);
}

XOBImageLoadError XOBReadBmpLayout(const unsigned char* data, std::size_t size,
                                   const XOBImageLimits& limits, XOBBmpLayout& layout) {
    // The 4 extra bytes are the info header's own size field, which must be readable before the
    // rest can be measured.
    if (size < kXOBBmpFileHeaderSize + 4) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt,
                           "BMP file of %zu bytes ends before its info header", size);
    }
    const unsigned char* info = data + kXOBBmpFileHeaderSize;
    const std::uint32_t headerSize = XOBReadLittleEndian32(info + XOBBmpField::kHeaderSize);
    XOBBmpHeaderKind kind = XOBBmpHeaderKind::kWindows;
    if (!XOBClassifyBmpHeader(headerSize, kind)) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt,
                           "BMP info header size %u is not one the format defines", headerSize);
    }
    // From here on, fields within headerSize can be read without checking the file's length again.
    if (size < kXOBBmpFileHeaderSize + headerSize) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt,
                           "BMP file ends inside its %u-byte info header", headerSize);
    }

    std::uint32_t planes = 0;
    // These defaults stand for an OS/2 1.x header, from which neither value is read: uncompressed
    // pixels, and 0 colours, which means a full palette.
    std::uint32_t compression = kXOBBmpRgb;
    std::size_t declaredColours = 0;
    if (kind == XOBBmpHeaderKind::kOs2v1) {
        layout.mWidth = XOBReadLittleEndian16(info + XOBBmpField::kOs2Width);
        layout.mHeight = XOBReadLittleEndian16(info + XOBBmpField::kOs2Height);
        planes = XOBReadLittleEndian16(info + XOBBmpField::kOs2Planes);
        layout.mBitCount =
            static_cast<int>(XOBReadLittleEndian16(info + XOBBmpField::kOs2BitCount));
        layout.mPaletteEntrySize = 3;
    } else {
        // Every header but OS/2 1.x holds these four; a short OS/2 2.x one
        // may stop anywhere after them, and the OS/2 fields past the colour
        // counts (units, recording order, halftoning, colour encoding) do not
        // change how its pixels read.
        const auto signedField = [&](std::size_t at) {
            // The cast to 32 bits comes before the widening to 64, so the bytes ff ff ff ff give
            // -1 and not 4294967295.
            return static_cast<std::int32_t>(Field32(info, headerSize, at));
        };
        layout.mWidth = signedField(XOBBmpField::kWidth);
        layout.mHeight = signedField(XOBBmpField::kHeight);
        planes = XOBReadLittleEndian16(info + XOBBmpField::kPlanes);
        layout.mBitCount = static_cast<int>(XOBReadLittleEndian16(info + XOBBmpField::kBitCount));
        compression = Field32(info, headerSize, XOBBmpField::kCompression);
        layout.mPixelsPerMetreX = signedField(XOBBmpField::kPixelsPerMetreX);
        layout.mPixelsPerMetreY = signedField(XOBBmpField::kPixelsPerMetreY);
        declaredColours = Field32(info, headerSize, XOBBmpField::kColoursUsed);
    }
    // The height is held in 64 bits, so even -2147483648 can be negated without overflow.
    if (layout.mHeight < 0) {
        layout.mTopDown = true;
        layout.mHeight = -layout.mHeight;
    }
    if (planes != 1) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt, "BMP has %u planes, not 1", planes);
    }
    const XOBImageLoadError encodingError =
        ResolveEncoding(kind, headerSize, compression, layout.mBitCount, layout.mEncoding);
    if (encodingError != XOBImageLoadError::kNone) return encodingError;
    if (!IsValidDepth(layout.mEncoding, layout.mBitCount)) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt, "BMP bit count %d does not go with %s",
                           layout.mBitCount, EncodingName(layout.mEncoding));
    }
    const XOBImageLoadError sizeError = CheckSize(layout, limits);
    if (sizeError != XOBImageLoadError::kNone) return sizeError;

    std::size_t afterMasks = 0;
    const XOBImageLoadError maskError =
        ReadMasks(data, size, headerSize, compression, layout, afterMasks);
    if (maskError != XOBImageLoadError::kNone) return maskError;
    const XOBImageLoadError pixelError = LocatePixels(data, size, info, afterMasks, layout);
    if (pixelError != XOBImageLoadError::kNone) return pixelError;
    if (layout.mBitCount <= 8 && layout.mEncoding != XOBBmpEncoding::kPng) {
        // A palette may be shorter than the depth allows (the pixel data can
        // start right after it) and may claim more entries than it can use.
        const std::size_t full = std::size_t(1) << layout.mBitCount;
        // With 4 bits, full is 16: a declared 0 and a declared 300 both give 16, and 10 stays 10.
        const std::size_t declared = declaredColours == 0 ? full : std::min(declaredColours, full);
        // The gap between headers and pixels limits the palette, and a partial entry is dropped.
        // With 8 bits, a 40-byte header and pixels at 118, the gap is 118 - 54 = 64 bytes, so 16
        // entries are held even if 256 are declared.
        const std::size_t held = (layout.mPixelOffset - afterMasks) / layout.mPaletteEntrySize;
        layout.mPaletteOffset = afterMasks;
        layout.mPaletteCount = std::min(declared, held);
    }
    return XOBImageLoadError::kNone;
}
