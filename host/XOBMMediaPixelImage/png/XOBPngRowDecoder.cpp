#include "XOBPngRowDecoder.h"

#include <cstring>
#include <new>

#include "XOBPngFormat.h"
#include "XOBPngUnfilter.h"

bool XOBPngRowDecoder::FailFilter(unsigned type, std::uint32_t row) noexcept {
    mBadFilterType = type;
    mBadFilterRow = row;
    return false;
}

std::size_t XOBPngRowDecoder::ScratchBytes(const XOBPngHeader& header) noexcept {
    const std::size_t rgbaBytes = header.mInterlaced ? std::size_t{header.mWidth} * 4 : 0;
    return 3 * header.RowBytes(header.mWidth) + rgbaBytes;
}

bool XOBPngRowDecoder::Allocate() noexcept {
    const std::size_t rowBytes = mHeader.RowBytes(mHeader.mWidth);
    mScratch.reset(new (std::nothrow) unsigned char[ScratchBytes(mHeader)]);
    if (!mScratch) return false;
    for (int i = 0; i < 3; ++i) mRows[i] = mScratch.get() + i * rowBytes;
    mRgba = mRows[2] + rowBytes;
    return true;
}

void XOBPngRowDecoder::Emit(const unsigned char* row, unsigned char* out, std::uint32_t width,
                            std::uint32_t pixelStep) const noexcept {
    if (pixelStep == 1) {
        mExpander.Expand(row, out, width);
        return;
    }
    const unsigned char* rgba = row;
    if (!mExpander.IsIdentity()) {
        mExpander.Expand(row, mRgba, width);
        rgba = mRgba;
    }
    for (std::uint32_t x = 0; x < width; ++x) {
        std::memcpy(out + std::size_t{x} * pixelStep * 4, rgba + std::size_t{x} * 4, 4);
    }
}

bool XOBPngRowDecoder::DecodeRows(const unsigned char*& filtered, std::uint32_t width,
                                  std::uint32_t height, unsigned char* out, std::size_t rowStep,
                                  std::uint32_t pixelStep) noexcept {
    const std::size_t rowBytes = mHeader.RowBytes(width);
    const std::size_t filteredBytes = rowBytes + 1;
    const int stride = mHeader.FilterStride();
    const bool direct = mExpander.IsIdentity() && pixelStep == 1 && mHeader.mInterlaced;
    // The first row is filtered against a row of zeros. The rows go round the
    // three scratch rows, the one above always the one before `next`.
    std::memset(mRows[2], 0, rowBytes);
    const unsigned char* above = mRows[2];
    int next = 0;
    // Rows are taken two at a time, which lets two Paeth rows run side by side.
    std::uint32_t y = 0;
    for (; y + 2 <= height; y += 2) {
        unsigned char* row0 = direct ? out : mRows[next];
        unsigned char* row1 = direct ? out + rowStep : mRows[(next + 1) % 3];
        if (!XOBUnfilterPngRowPair(filtered[0], filtered + 1, filtered[filteredBytes],
                                   filtered + filteredBytes + 1, above, row0, row1, rowBytes,
                                   stride)) {
            const bool firstIsBad = filtered[0] > static_cast<unsigned>(XOBPngFilter::kPaeth);
            return FailFilter(filtered[firstIsBad ? 0 : filteredBytes], firstIsBad ? y : y + 1);
        }
        filtered += 2 * filteredBytes;
        if (!direct) {
            Emit(row0, out, width, pixelStep);
            Emit(row1, out + rowStep, width, pixelStep);
        }
        out += 2 * rowStep;
        above = row1;
        next = (next + 2) % 3;
    }
    if (y < height) {
        unsigned char* row = direct ? out : mRows[next];
        if (!XOBUnfilterPngRow(filtered[0], filtered + 1, above, row, rowBytes, stride)) {
            return FailFilter(filtered[0], y);
        }
        filtered += filteredBytes;
        if (!direct) Emit(row, out, width, pixelStep);
    }
    return true;
}
