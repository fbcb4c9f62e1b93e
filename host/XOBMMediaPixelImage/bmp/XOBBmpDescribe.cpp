#include <cstdio>

#include "XOBBmpDecoder.h"
#include "XOBBmpFormat.h"
#include "XOBBmpLayout.h"
#include "XOBByteOrder.h"

namespace {

// The header's kind, with a space after it, where it is not the usual
// 40-byte Windows one.
const char* HeaderName(XOBBmpHeaderKind kind, std::uint32_t headerSize, bool os2Meaning) {
    if (kind == XOBBmpHeaderKind::kOs2v1) return "OS/2 1.x ";
    if (kind == XOBBmpHeaderKind::kOs2v2 || os2Meaning) return "OS/2 ";
    switch (headerSize) {
        case kXOBBmpV2HeaderSize:
            return "V2 ";
        case kXOBBmpV3HeaderSize:
            return "V3 ";
        case kXOBBmpV4HeaderSize:
            return "V4 ";
        case kXOBBmpV5HeaderSize:
            return "V5 ";
        default:
            return "";
    }
}

// The compression, with a space before it; "" for uncompressed pixels.
void CompressionName(std::uint32_t compression, bool os2Meaning, char* out, std::size_t outSize) {
    const char* name = "";
    switch (compression) {
        case kXOBBmpRgb:
            break;
        case kXOBBmpRle8:
            name = " RLE8";
            break;
        case kXOBBmpRle4:
            name = " RLE4";
            break;
        case kXOBBmpBitfields:
            name = os2Meaning ? " Huffman" : " BITFIELDS";
            break;
        case kXOBBmpJpeg:
            name = os2Meaning ? " RLE24" : " JPEG";
            break;
        case kXOBBmpAlphaBitfields:
            name = " ALPHABITFIELDS";
            break;
        default:
            std::snprintf(out, outSize, " compression %u", compression);
            return;
    }
    std::snprintf(out, outSize, "%s", name);
}

}  // namespace

bool XOBDescribeBmp(const unsigned char* data, std::size_t size, char* out,
                    std::size_t outSize) noexcept {
    if (outSize == 0) return false;
    out[0] = '\0';
    if (!XOBSniffBmp(data, size) || size < kXOBBmpFileHeaderSize + 4) return false;
    const unsigned char* info = data + kXOBBmpFileHeaderSize;
    const std::uint32_t headerSize = XOBReadLittleEndian32(info + XOBBmpField::kHeaderSize);
    XOBBmpHeaderKind kind = XOBBmpHeaderKind::kWindows;
    if (!XOBClassifyBmpHeader(headerSize, kind)) return false;
    const bool os2v1 = kind == XOBBmpHeaderKind::kOs2v1;
    const std::size_t bitCountAt = os2v1 ? XOBBmpField::kOs2BitCount : XOBBmpField::kBitCount;
    if (size < kXOBBmpFileHeaderSize + bitCountAt + 2) return false;
    const int bitCount = static_cast<int>(XOBReadLittleEndian16(info + bitCountAt));
    // A short OS/2 2.x header may stop before the compression: none, then.
    const bool hasCompression = !os2v1 && headerSize >= XOBBmpField::kCompression + 4;
    if (hasCompression && size < kXOBBmpFileHeaderSize + XOBBmpField::kCompression + 4) {
        return false;
    }
    const std::uint32_t compression =
        hasCompression ? XOBReadLittleEndian32(info + XOBBmpField::kCompression) : kXOBBmpRgb;
    const bool os2Meaning = XOBBmpCompressionIsOs2(kind, headerSize, compression, bitCount);
    const char* header = HeaderName(kind, headerSize, os2Meaning);
    if (compression == kXOBBmpPng && kind == XOBBmpHeaderKind::kWindows) {
        std::snprintf(out, outSize, "BMP, %sembedded PNG", header);
        return true;
    }
    char compressionName[32];
    CompressionName(compression, os2Meaning, compressionName, sizeof compressionName);
    std::snprintf(out, outSize, "BMP, %s%d-bit%s", header, bitCount, compressionName);
    return true;
}
