#include "XOBPngChunks.h"

#include <libdeflate.h>

#include <cstring>

#include "XOBByteOrder.h"
#include "XOBPngDecoder.h"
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
    // The four letters, for "%.4s".
    const char* Name() const { return reinterpret_cast<const char*>(mStart + 4); }
    XOBImageLoadError FailCrc() const {
        return XOBFailLoad(XOBImageLoadError::kCorrupt, "CRC mismatch in %.4s", Name());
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
    constexpr XOBImageLoadError kCorrupt = XOBImageLoadError::kCorrupt;
    if (!XOBSniffPng(data, size)) return XOBFailLoad(kCorrupt, "no PNG signature");
    std::size_t offset = sizeof kXOBPngSignature;
    while (!mHaveEnd) {
        // A file that stops before IEND is truncated, whatever it holds.
        if (size - offset < kXOBPngChunkOverhead) {
            return XOBFailLoad(kCorrupt, "the file ends before IEND");
        }
        Chunk chunk;
        chunk.mStart = data + offset;
        chunk.mLength = XOBReadBigEndian32(chunk.mStart);
        chunk.mType = XOBReadBigEndian32(chunk.mStart + 4);
        chunk.mData = chunk.mStart + kXOBPngChunkHeaderBytes;
        const unsigned char* type = chunk.mStart + 4;
        if (!IsLetter(type[0]) || !IsLetter(type[1]) || !IsLetter(type[2]) || !IsLetter(type[3])) {
            return XOBFailLoad(kCorrupt, "chunk type %02x %02x %02x %02x is not four letters",
                               type[0], type[1], type[2], type[3]);
        }
        if (chunk.mLength > kMaxChunkLength) {
            return XOBFailLoad(kCorrupt, "%.4s length %u is over 2^31 - 1", chunk.Name(),
                               chunk.mLength);
        }
        if (chunk.mLength > size - offset - kXOBPngChunkOverhead) {
            return XOBFailLoad(kCorrupt, "the file ends inside %.4s", chunk.Name());
        }
        offset += kXOBPngChunkOverhead + chunk.mLength;
        const XOBImageLoadError error = OnChunk(chunk);
        if (error != XOBImageLoadError::kNone) return error;
    }
    return XOBImageLoadError::kNone;
}

XOBImageLoadError ChunkWalk::OnChunk(const Chunk& chunk) {
    constexpr XOBImageLoadError kCorrupt = XOBImageLoadError::kCorrupt;
    if (!mHaveHeader) {
        if (chunk.mType == XOBPngChunk::kHeader) return OnHeader(chunk);
        return XOBFailLoad(kCorrupt, "the first chunk is %.4s, not IHDR", chunk.Name());
    }
    if (chunk.mType != XOBPngChunk::kImageData && chunk.mLength > mLimits.mMaxAncillaryBytes) {
        return XOBFailLoad(XOBImageLoadError::kOverLimits,
                           "%.4s of %u bytes is over the limit of %zu for chunks other than IDAT",
                           chunk.Name(), chunk.mLength, mLimits.mMaxAncillaryBytes);
    }
    const bool continuesImageData = chunk.mType == XOBPngChunk::kImageData && !mImageRunEnded;
    // Image data past the bound is refused before its CRC is even computed.
    if (continuesImageData) {
        const XOBImageLoadError error = AddImageData(chunk);
        if (error != XOBImageLoadError::kNone) return error;
    }
    if (!chunk.HasValidCrc()) {
        if (chunk.IsCritical()) return chunk.FailCrc();
        // A damaged ancillary chunk is skipped as if absent; the image does
        // not depend on it, and its neighbours are intact.
        if (mChunks.mImageChunkCount > 0) mImageRunEnded = true;
        return XOBImageLoadError::kNone;
    }
    if (chunk.mType == XOBPngChunk::kHeader) return XOBFailLoad(kCorrupt, "a second IHDR");
    if (chunk.mType == XOBPngChunk::kEnd) {
        mHaveEnd = true;
        return mChunks.mImageChunkCount > 0 ? XOBImageLoadError::kNone
                                            : XOBFailLoad(kCorrupt, "no IDAT before IEND");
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
            return chunk.IsCritical()
                       ? XOBFailLoad(kCorrupt, "unknown critical chunk %.4s", chunk.Name())
                       : XOBImageLoadError::kNone;
    }
}

XOBImageLoadError ChunkWalk::OnHeader(const Chunk& chunk) {
    if (chunk.mLength != 13) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt, "IHDR length is %u, not 13", chunk.mLength);
    }
    if (!chunk.HasValidCrc()) return chunk.FailCrc();
    const XOBImageLoadError headerError = XOBParsePngHeader(chunk.mData, mChunks.mHeader);
    if (headerError != XOBImageLoadError::kNone) return headerError;
    const XOBPngHeader& header = mChunks.mHeader;
    const XOBImageLoadError sizeError = XOBCheckImageSize(header.mWidth, header.mHeight, mLimits);
    if (sizeError != XOBImageLoadError::kNone) {
        return XOBFailLoad(
            sizeError, "%u x %u pixels is over the limits (%d a side, %zu decoded bytes)",
            header.mWidth, header.mHeight, mLimits.mMaxSide, mLimits.mMaxDecodedBytes);
    }
    if (!XOBPngFilteredSize(header, mChunks.mFilteredBytes)) {
        return XOBFailLoad(XOBImageLoadError::kOverLimits,
                           "the filtered image of %u x %u pixels does not fit in memory",
                           header.mWidth, header.mHeight);
    }
    mHaveHeader = true;
    return XOBImageLoadError::kNone;
}

XOBImageLoadError ChunkWalk::OnPalette(const Chunk& chunk) {
    constexpr XOBImageLoadError kCorrupt = XOBImageLoadError::kCorrupt;
    if (mHavePalette) return XOBFailLoad(kCorrupt, "a second PLTE");
    mHavePalette = true;
    const XOBPngColorType type = mChunks.mHeader.mColorType;
    if (type == XOBPngColorType::kGray || type == XOBPngColorType::kGrayAlpha) {
        return XOBImageLoadError::kNone;  // no use for colours at all
    }
    if (chunk.mLength == 0) return XOBFailLoad(kCorrupt, "PLTE is empty");
    // A truecolour image's palette only suggests colours for small displays;
    // decoding does not use it, so a malformed one does no harm.
    if (type != XOBPngColorType::kPalette) return XOBImageLoadError::kNone;
    if (chunk.mLength > 3 * 256 || chunk.mLength % 3 != 0) {
        return XOBFailLoad(kCorrupt, "PLTE length %u is not 1 to 256 entries of 3 bytes",
                           chunk.mLength);
    }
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
        return XOBFailLoad(XOBImageLoadError::kCorrupt, "no PLTE before the image data");
    }
    mChunks.mFirstImageChunk = chunk.mStart;
    mChunks.mImageChunkCount = 1;
    return XOBImageLoadError::kNone;
}

XOBImageLoadError ChunkWalk::AddImageData(const Chunk& chunk) {
    const std::size_t longest = XOBPngMaxZlibStreamBytes(mChunks.mFilteredBytes);
    if (chunk.mLength > longest - mChunks.mImageDataBytes) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt,
                           "image data longer than %zu bytes, the most any zlib stream of the "
                           "%zu-byte filtered image takes",
                           longest, mChunks.mFilteredBytes);
    }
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
