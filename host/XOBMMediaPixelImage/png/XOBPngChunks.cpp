#include "XOBPngChunks.h"

#include <libdeflate.h>

#include <cstring>

#include "XOBByteOrder.h"
#include "XOBPngDeflateDecoder.h"
#include "XOBPngFormat.h"

namespace {

constexpr std::uint32_t kMaxChunkLength = 0x7fffffffu;
constexpr std::uint32_t kMetreUnit = 1;

bool IsLetter(unsigned char c) {
    const unsigned char lower = c | 0x20;
    return lower >= 'a' && lower <= 'z';
}

struct Chunk {
    std::uint32_t mType;
    std::uint32_t mLength;
    const unsigned char* mStart;  // the length field
    const unsigned char* mData;

    // Bit 5 of the first letter: lower case marks a chunk a decoder may skip.
    bool IsCritical() const { return (mStart[4] & 0x20) == 0; }
    bool HasValidCrc() const {
        const std::uint32_t crc =
            static_cast<std::uint32_t>(libdeflate_crc32(0, mStart + 4, std::size_t{mLength} + 4));
        return crc == XOBReadBigEndian32(mData + mLength);
    }
    XOBImageLoadError FailCrc() const {
        return XOBFailLoad(XOBImageLoadError::kCorrupt, "CRC mismatch in %.4s",
                           reinterpret_cast<const char*>(mStart + 4));
    }
};

class ChunkWalk {
public:
    ChunkWalk(const XOBImageLimits& limits, XOBPngChunks& chunks)
        : mLimits(limits), mChunks(chunks) {}

    XOBImageLoadError Run(const unsigned char* data, std::size_t size);

private:
    XOBImageLoadError OnChunk(const Chunk& chunk);
    XOBImageLoadError OnHeader(const Chunk& chunk);
    XOBImageLoadError OnPalette(const Chunk& chunk);
    XOBImageLoadError OnImageData(const Chunk& chunk);
    XOBImageLoadError AddImageData(const Chunk& chunk);
    void OnTransparency(const Chunk& chunk);
    void OnPhysicalSize(const Chunk& chunk);

    const XOBImageLimits& mLimits;
    XOBPngChunks& mChunks;
    bool mHaveHeader = false;
    bool mHavePalette = false;
    bool mHaveTransparency = false;
    bool mHavePhysicalSize = false;
    bool mImageRunEnded = false;  // a chunk other than IDAT followed the image data
    bool mHaveEnd = false;
};

XOBImageLoadError ChunkWalk::Run(const unsigned char* data, std::size_t size) {
    if (!XOBSniffPng(data, size)) return XOBImageLoadError::kCorrupt;
    std::size_t offset = sizeof kXOBPngSignature;
    while (!mHaveEnd) {
        // A file that stops before IEND is truncated, whatever it holds.
        if (size - offset < kXOBPngChunkOverhead) return XOBImageLoadError::kCorrupt;
        Chunk chunk;
        chunk.mStart = data + offset;
        chunk.mLength = XOBReadBigEndian32(chunk.mStart);
        chunk.mType = XOBReadBigEndian32(chunk.mStart + 4);
        chunk.mData = chunk.mStart + 8;
        if (chunk.mLength > kMaxChunkLength ||
            chunk.mLength > size - offset - kXOBPngChunkOverhead || !IsLetter(chunk.mStart[4]) ||
            !IsLetter(chunk.mStart[5]) || !IsLetter(chunk.mStart[6]) ||
            !IsLetter(chunk.mStart[7])) {
            return XOBImageLoadError::kCorrupt;
        }
        offset += kXOBPngChunkOverhead + chunk.mLength;
        const XOBImageLoadError error = OnChunk(chunk);
        if (error != XOBImageLoadError::kNone) return error;
    }
    return XOBImageLoadError::kNone;
}

XOBImageLoadError ChunkWalk::OnChunk(const Chunk& chunk) {
    if (!mHaveHeader) {
        return chunk.mType == XOBPngChunk::kHeader ? OnHeader(chunk) : XOBImageLoadError::kCorrupt;
    }
    if (chunk.mType != XOBPngChunk::kImageData && chunk.mLength > mLimits.mMaxAncillaryBytes) {
        return XOBImageLoadError::kOverLimits;
    }
    const bool continuesImageData = chunk.mType == XOBPngChunk::kImageData && !mImageRunEnded;
    // Image data past the bound is refused before its CRC is even computed.
    if (continuesImageData) {
        const XOBImageLoadError error = AddImageData(chunk);
        if (error != XOBImageLoadError::kNone) return error;
    }
    if (!chunk.HasValidCrc()) return chunk.FailCrc();
    if (chunk.mType == XOBPngChunk::kHeader) return XOBImageLoadError::kCorrupt;
    if (chunk.mType == XOBPngChunk::kEnd) {
        mHaveEnd = true;
        return mChunks.mImageChunkCount > 0 ? XOBImageLoadError::kNone
                                            : XOBImageLoadError::kCorrupt;
    }
    // The image is its first run of IDAT chunks: what follows is only checked
    // for its form above, and skipped.
    if (mChunks.mImageChunkCount > 0) {
        if (continuesImageData) {
            ++mChunks.mImageChunkCount;
        } else {
            mImageRunEnded = true;
        }
        return XOBImageLoadError::kNone;
    }
    switch (chunk.mType) {
        case XOBPngChunk::kPalette:
            return OnPalette(chunk);
        case XOBPngChunk::kImageData:
            return OnImageData(chunk);
        case XOBPngChunk::kTransparency:
            OnTransparency(chunk);
            return XOBImageLoadError::kNone;
        case XOBPngChunk::kPhysicalSize:
            OnPhysicalSize(chunk);
            return XOBImageLoadError::kNone;
        default:
            return chunk.IsCritical() ? XOBImageLoadError::kCorrupt : XOBImageLoadError::kNone;
    }
}

XOBImageLoadError ChunkWalk::OnHeader(const Chunk& chunk) {
    if (chunk.mLength != 13) return XOBImageLoadError::kCorrupt;
    if (!chunk.HasValidCrc()) return chunk.FailCrc();
    if (!XOBParsePngHeader(chunk.mData, mChunks.mHeader)) return XOBImageLoadError::kCorrupt;
    const XOBImageLoadError sizeError =
        XOBCheckImageSize(mChunks.mHeader.mWidth, mChunks.mHeader.mHeight, mLimits);
    if (sizeError != XOBImageLoadError::kNone) return sizeError;
    if (!XOBPngFilteredSize(mChunks.mHeader, mChunks.mFilteredBytes)) {
        return XOBImageLoadError::kOverLimits;
    }
    mHaveHeader = true;
    return XOBImageLoadError::kNone;
}

XOBImageLoadError ChunkWalk::OnPalette(const Chunk& chunk) {
    if (mHavePalette) return XOBImageLoadError::kCorrupt;
    mHavePalette = true;
    const XOBPngColorType type = mChunks.mHeader.mColorType;
    if (type == XOBPngColorType::kGray || type == XOBPngColorType::kGrayAlpha) {
        return XOBImageLoadError::kNone;  // no use for colours at all
    }
    if (chunk.mLength == 0) return XOBImageLoadError::kCorrupt;
    // A truecolour image's palette only suggests colours for small displays;
    // decoding does not use it, so a malformed one does no harm.
    if (type != XOBPngColorType::kPalette) return XOBImageLoadError::kNone;
    if (chunk.mLength > 3 * 256 || chunk.mLength % 3 != 0) return XOBImageLoadError::kCorrupt;
    // Entries past what the bit depth can index are never used.
    const int entries = static_cast<int>(chunk.mLength / 3);
    const int indexable = 1 << mChunks.mHeader.mBitDepth;
    mChunks.mPaletteSize = entries < indexable ? entries : indexable;
    for (int i = 0; i < mChunks.mPaletteSize; ++i) {
        std::memcpy(mChunks.mPalette[i], chunk.mData + 3 * i, 3);
        mChunks.mPalette[i][3] = 255;
    }
    return XOBImageLoadError::kNone;
}

XOBImageLoadError ChunkWalk::OnImageData(const Chunk& chunk) {
    if (mChunks.mHeader.mColorType == XOBPngColorType::kPalette && mChunks.mPaletteSize == 0) {
        return XOBImageLoadError::kCorrupt;
    }
    mChunks.mFirstImageChunk = chunk.mStart;
    mChunks.mImageChunkCount = 1;
    return XOBImageLoadError::kNone;
}

XOBImageLoadError ChunkWalk::AddImageData(const Chunk& chunk) {
    const std::size_t longest = XOBPngMaxZlibStreamBytes(mChunks.mFilteredBytes);
    if (chunk.mLength > longest - mChunks.mImageDataBytes) return XOBImageLoadError::kCorrupt;
    mChunks.mImageDataBytes += chunk.mLength;
    return XOBImageLoadError::kNone;
}

void ChunkWalk::OnTransparency(const Chunk& chunk) {
    if (mHaveTransparency) return;
    const XOBPngHeader& header = mChunks.mHeader;
    const std::uint16_t depthMask = static_cast<std::uint16_t>((1u << header.mBitDepth) - 1);
    switch (header.mColorType) {
        case XOBPngColorType::kGray:
            if (chunk.mLength != 2) return;
            mChunks.mTransparentColor[0] = XOBReadBigEndian16(chunk.mData) & depthMask;
            mChunks.mHasTransparentColor = true;
            break;
        case XOBPngColorType::kRgb:
            if (chunk.mLength != 6) return;
            for (int i = 0; i < 3; ++i) {
                mChunks.mTransparentColor[i] = XOBReadBigEndian16(chunk.mData + 2 * i) & depthMask;
            }
            mChunks.mHasTransparentColor = true;
            break;
        case XOBPngColorType::kPalette:
            if (!mHavePalette || chunk.mLength == 0 ||
                chunk.mLength > static_cast<std::uint32_t>(mChunks.mPaletteSize)) {
                return;
            }
            for (std::uint32_t i = 0; i < chunk.mLength; ++i) {
                mChunks.mPalette[i][3] = chunk.mData[i];
            }
            break;
        case XOBPngColorType::kGrayAlpha:
        case XOBPngColorType::kRgba:
            return;  // their alpha channel already says it all
    }
    mHaveTransparency = true;
}

void ChunkWalk::OnPhysicalSize(const Chunk& chunk) {
    if (mHavePhysicalSize || chunk.mLength != 9) return;
    mHavePhysicalSize = true;
    const std::uint32_t x = XOBReadBigEndian32(chunk.mData);
    const std::uint32_t y = XOBReadBigEndian32(chunk.mData + 4);
    // Without the metre unit the numbers give only the pixels' aspect ratio.
    if (chunk.mData[8] != kMetreUnit || x == 0 || y == 0) return;
    mChunks.mPixelsPerMetreX = x;
    mChunks.mPixelsPerMetreY = y;
}

}  // namespace

XOBImageLoadError XOBReadPngChunks(const unsigned char* data, std::size_t size,
                                   const XOBImageLimits& limits, XOBPngChunks& chunks) noexcept {
    return ChunkWalk(limits, chunks).Run(data, size);
}
