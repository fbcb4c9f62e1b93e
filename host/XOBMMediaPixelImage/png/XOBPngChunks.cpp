#include "XOBPngChunks.h"

#include <libdeflate.h>

#include <cstring>

#include "XOBByteOrder.h"
#include "XOBLoadErrorDetail.h"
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
    // A walk of the whole file, or, `headerOnly`, one that ends after IHDR.
    ChunkWalk(const XOBImageLimits& limits, XOBPngChunks& chunks, bool headerOnly)
        : mLimits(limits), mChunks(chunks), mHeaderOnly(headerOnly) {}

    XOBImageLoadError Run(const unsigned char* data, std::size_t size);

private:
    // The chunk at `offset`, when its form is whole: a type of four letters,
    // a length below 2^31 and all of it within the file.
    static XOBImageLoadError ReadChunk(const unsigned char* data, std::size_t size,
                                       std::size_t offset, Chunk& chunk);
    // Damage that the image does not depend on: past its image data, in a
    // chunk that is not part of it. The walk ends there without refusing the
    // file; the rows decide.
    bool IsAfterImageData(const Chunk& chunk) const {
        return mChunks.mImageChunkCount > 0 && !ContinuesImageData(chunk);
    }
    bool ContinuesImageData(const Chunk& chunk) const {
        return chunk.mType == XOBPngChunk::kImageData && !mImageRunEnded;
    }
    XOBImageLoadError OnChunk(const Chunk& chunk);
    XOBImageLoadError CountExtraChunk(const Chunk& chunk);
    XOBImageLoadError OnHeader(const Chunk& chunk);
    XOBImageLoadError OnPalette(const Chunk& chunk);
    XOBImageLoadError OnImageData(const Chunk& chunk);
    void OnTransparency(const Chunk& chunk);
    void OnPhysicalSize(const Chunk& chunk);

    const XOBImageLimits& mLimits;
    XOBPngChunks& mChunks;
    const bool mHeaderOnly;
    std::size_t mExtraChunkBytes = 0;  // the data of every chunk but IHDR and IDAT, so far
    bool mHaveHeader = false;
    bool mHavePalette = false;
    bool mHaveTransparency = false;
    bool mHavePhysicalSize = false;
    bool mImageRunEnded = false;  // a chunk other than IDAT followed the image data
    bool mHaveEnd = false;
};

XOBImageLoadError ChunkWalk::Run(const unsigned char* data, std::size_t size) {
    if (!XOBSniffPng(data, size)) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt, "no PNG signature");
    }
    std::size_t offset = sizeof kXOBPngSignature;
    while (!mHaveEnd && !(mHeaderOnly && mHaveHeader)) {
        Chunk chunk{};
        XOBImageLoadError error = ReadChunk(data, size, offset, chunk);
        if (error == XOBImageLoadError::kNone) {
            offset += kXOBPngChunkOverhead + chunk.mLength;
            error = OnChunk(chunk);
        }
        if (error == XOBImageLoadError::kNone) continue;
        // Over a limit is refused wherever it lies; damage only before or in
        // the image data, and once past it leaves no detail behind.
        if (error != XOBImageLoadError::kCorrupt || !IsAfterImageData(chunk)) return error;
        XOBClearLoadErrorDetail();
        return XOBImageLoadError::kNone;
    }
    return XOBImageLoadError::kNone;
}

XOBImageLoadError ChunkWalk::ReadChunk(const unsigned char* data, std::size_t size,
                                       std::size_t offset, Chunk& chunk) {
    constexpr XOBImageLoadError kCorrupt = XOBImageLoadError::kCorrupt;
    if (size - offset < kXOBPngChunkOverhead) {
        return XOBFailLoad(kCorrupt, "the file ends before IEND");
    }
    chunk.mStart = data + offset;
    chunk.mLength = XOBReadBigEndian32(chunk.mStart);
    chunk.mType = XOBReadBigEndian32(chunk.mStart + 4);
    chunk.mData = chunk.mStart + kXOBPngChunkHeaderBytes;
    const unsigned char* type = chunk.mStart + 4;
    if (!IsLetter(type[0]) || !IsLetter(type[1]) || !IsLetter(type[2]) || !IsLetter(type[3])) {
        return XOBFailLoad(kCorrupt, "chunk type %02x %02x %02x %02x is not four letters", type[0],
                           type[1], type[2], type[3]);
    }
    if (chunk.mLength > kMaxChunkLength) {
        return XOBFailLoad(kCorrupt, "%.4s length %u is over 2^31 - 1", chunk.Name(),
                           chunk.mLength);
    }
    if (chunk.mLength > size - offset - kXOBPngChunkOverhead) {
        return XOBFailLoad(kCorrupt, "the file ends inside %.4s", chunk.Name());
    }
    return XOBImageLoadError::kNone;
}

XOBImageLoadError ChunkWalk::OnChunk(const Chunk& chunk) {
    constexpr XOBImageLoadError kCorrupt = XOBImageLoadError::kCorrupt;
    if (!mHaveHeader) {
        if (chunk.mType == XOBPngChunk::kHeader) return OnHeader(chunk);
        return XOBFailLoad(kCorrupt, "the first chunk is %.4s, not IHDR", chunk.Name());
    }
    // Chunks over the limit are refused before their CRC is even computed.
    if (chunk.mType != XOBPngChunk::kImageData) {
        const XOBImageLoadError error = CountExtraChunk(chunk);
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
        if (ContinuesImageData(chunk)) {
            ++mChunks.mImageChunkCount;
            mChunks.mImageDataBytes += chunk.mLength;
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

// Text and the other chunks a decoder may skip cost their reading and CRC
// whether they are used or not: the file may hold mMaxAncillaryBytes of them
// in all, besides its header and image data.
XOBImageLoadError ChunkWalk::CountExtraChunk(const Chunk& chunk) {
    const std::size_t limit = mLimits.mMaxAncillaryBytes;
    if (chunk.mLength > limit - mExtraChunkBytes) {
        return XOBFailLoad(XOBImageLoadError::kOverLimits,
                           "%.4s of %u bytes takes the chunks other than IHDR and IDAT to %zu "
                           "bytes, over the limit of %zu for all of them",
                           chunk.Name(), chunk.mLength, mExtraChunkBytes + chunk.mLength, limit);
    }
    mExtraChunkBytes += chunk.mLength;
    return XOBImageLoadError::kNone;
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
    mChunks.mImageDataBytes = chunk.mLength;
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
    return ChunkWalk(limits, chunks, false).Run(data, size);
}

XOBImageLoadError XOBReadPngHeaderChunk(const unsigned char* data, std::size_t size,
                                        const XOBImageLimits& limits,
                                        XOBPngChunks& chunks) noexcept {
    return ChunkWalk(limits, chunks, true).Run(data, size);
}
