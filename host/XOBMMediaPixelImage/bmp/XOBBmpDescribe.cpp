/*
 * Builds the short text that names a bitmap's variant from the first bytes of its file.
 * XOBDescribeBmp checks the size before each field it reads, decides once whether the compression
 * number has its OS/2 meaning, and gives that answer to both name helpers so that they agree. When
 * it returns false, the text is empty if the buffer has any room.
 */
#include "XOBBmpDecoder.h"
#include "XOBBmpFormat.h"
#include "XOBBmpLayout.h"
#include "XOBByteOrder.h"
#include "XOBTextOut.h"

namespace {

// The header's kind, with a space after it, where it is not the usual
// 40-byte Windows one.
const char* HeaderName(XOBBmpHeaderKind kind, std::uint32_t headerSize, bool os2Meaning) {
    if (kind == XOBBmpHeaderKind::kOs2v1) return "OS/2 1.x ";
    // os2Meaning catches a 40-byte header classed as Windows whose compression only makes sense
    // for OS/2; by its size alone it would get no name.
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

// The compression, with a space before it; "" for uncompressed pixels and
// null for a compression without a name.
const char* CompressionName(std::uint32_t compression, bool os2Meaning) {
    // Two of these numbers mean different things to Windows and OS/2, so the flag picks the name.
    // PNG has no case: the caller handles it for Windows headers, and under an OS/2 header it is
    // printed as a number.
    switch (compression) {
        case kXOBBmpRgb:
            return "";
        case kXOBBmpRle8:
            return " RLE8";
        case kXOBBmpRle4:
            return " RLE4";
        case kXOBBmpBitfields:
            return os2Meaning ? " Huffman" : " BITFIELDS";
        case kXOBBmpJpeg:
            return os2Meaning ? " RLE24" : " JPEG";
        case kXOBBmpAlphaBitfields:
            return " ALPHABITFIELDS";
        default:
            return nullptr;
    }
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
    // OS/2 1.x stores width and height in 16 bits each, so its bit count lies earlier than in the
    // other headers.
    const std::size_t bitCountAt = os2v1 ? XOBBmpField::kOs2BitCount : XOBBmpField::kBitCount;
    if (size < kXOBBmpFileHeaderSize + bitCountAt + 2) return false;
    const int bitCount = static_cast<int>(XOBReadLittleEndian16(info + bitCountAt));
    // A short OS/2 2.x header may stop before the compression: none, then.
    const bool hasCompression = !os2v1 && headerSize >= XOBBmpField::kCompression + 4;
    // The header claims this field, so too few bytes is a failure here, unlike a header that ends
    // before it.
    if (hasCompression && size < kXOBBmpFileHeaderSize + XOBBmpField::kCompression + 4) {
        return false;
    }
    const std::uint32_t compression =
        hasCompression ? XOBReadLittleEndian32(info + XOBBmpField::kCompression) : kXOBBmpRgb;
    const bool os2Meaning = XOBBmpCompressionIsOs2(kind, headerSize, compression, bitCount);
    const char* header = HeaderName(kind, headerSize, os2Meaning);
    XOBTextOut text(out, outSize);
    text.Add("BMP, ").Add(header);
    // The bit count is left out because the embedded PNG carries its own.
    if (compression == kXOBBmpPng && kind == XOBBmpHeaderKind::kWindows) {
        text.Add("embedded PNG");
        return true;
    }
    text.Add(static_cast<unsigned long long>(bitCount)).Add("-bit");
    const char* compressionName = CompressionName(compression, os2Meaning);
    if (compressionName) {
        text.Add(compressionName);
    } else {
        // An unnamed compression still gets a description, such as "BMP, 32-bit compression 11".
        text.Add(" compression ").Add(static_cast<unsigned long long>(compression));
    }
    return true;
}
