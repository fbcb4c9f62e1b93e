/*
 * Builds a one-line description of a PNG from its first 29 bytes. It checks the signature and the
 * start of the IHDR chunk, has XOBParsePngHeader validate the fields, and writes text from the
 * parsed header. Neither the chunk's CRC nor anything after it is looked at.
 */
#include "XOBByteOrder.h"
#include "XOBPngDecoder.h"
#include "XOBPngFormat.h"
#include "XOBPngHeader.h"
#include "XOBTextOut.h"

namespace {

const char* ColourTypeName(XOBPngColorType type) {
    switch (type) {
        case XOBPngColorType::kGray:
            return "gray";
        case XOBPngColorType::kRgb:
            return "RGB";
        case XOBPngColorType::kPalette:
            return "palette";
        case XOBPngColorType::kGrayAlpha:
            return "gray+alpha";
        case XOBPngColorType::kRgba:
            return "RGBA";
    }
    // Reached only for a value outside the enumerators, which XOBParsePngHeader refuses.
    return "";
}

}  // namespace

bool XOBDescribePng(const unsigned char* data, std::size_t size, char* out,
                    std::size_t outSize) noexcept {
    if (outSize == 0) return false;
    // From here on, each failure leaves an empty string in the buffer.
    out[0] = '\0';
    // The signature, then IHDR: its length, its type and its 13 bytes.
    constexpr std::size_t kLengthAt = sizeof kXOBPngSignature;
    constexpr std::size_t kTypeAt = kLengthAt + 4;
    constexpr std::size_t kBodyAt = kTypeAt + 4;
    constexpr std::size_t kHeaderBytes = 13;
    // The size test must come before the two reads: the body starts at 8 + 4 + 4 = 16, so 29 bytes
    // are needed.
    if (!XOBSniffPng(data, size) || size < kBodyAt + kHeaderBytes ||
        XOBReadBigEndian32(data + kLengthAt) != kHeaderBytes ||
        XOBReadBigEndian32(data + kTypeAt) != XOBPngChunk::kHeader) {
        return false;
    }
    XOBPngHeader header;
    if (XOBParsePngHeader(data + kBodyAt, header) != XOBImageLoadError::kNone) return false;
    // For example "PNG, 8-bit RGBA, interlaced".
    XOBTextOut(out, outSize)
        .Add("PNG, ")
        .Add(static_cast<unsigned long long>(header.mBitDepth))
        .Add("-bit ")
        .Add(ColourTypeName(header.mColorType))
        .Add(header.mInterlaced ? ", interlaced" : "");
    return true;
}
