/*
 * Unfilters PNG rows and writes them as RGBA, for a plain image or for an Adam7 pass whose pixels
 * lie apart in the output. Allocate must have succeeded before DecodeRows runs, and DecodeRows
 * moves the caller's cursor past each finished row, so the next pass can start there.
 */
#include "XOBPngRowDecoder.h"

#include <cstring>
#include <new>

#include "XOBPngUnfilter.h"

bool XOBPngRowDecoder::Allocate() noexcept {
    const std::size_t rowBytes = mHeader.RowBytes(mHeader.mWidth);
    const std::size_t rgbaBytes = mHeader.mInterlaced ? std::size_t{mHeader.mWidth} * 4 : 0;
    mScratch.reset(new (std::nothrow) unsigned char[2 * rowBytes + rgbaBytes]);
    if (!mScratch) return false;
    mRows[0] = mScratch.get();
    mRows[1] = mRows[0] + rowBytes;
    mRgba = mRows[1] + rowBytes;
    return true;
}

bool XOBPngRowDecoder::DecodeRows(const unsigned char*& filtered, std::uint32_t width,
                                  std::uint32_t height, unsigned char* out, std::size_t rowStep,
                                  std::uint32_t pixelStep) noexcept {
    const std::size_t rowBytes = mHeader.RowBytes(width);
    const int stride = mHeader.FilterStride();
    const bool direct = mExpander.IsIdentity() && pixelStep == 1;
    // The first row is filtered against a row of zeros.
    std::memset(mRows[1], 0, rowBytes);
    const unsigned char* above = mRows[1];
    for (std::uint32_t y = 0; y < height; ++y, out += rowStep, filtered += rowBytes + 1) {
        // The two scratch rows alternate: row 0 goes to mRows[0] against the zeros in mRows[1],
        // then row 1 overwrites those zeros against mRows[0].
        unsigned char* row = direct ? out : mRows[y & 1];
        if (!XOBUnfilterPngRow(filtered[0], filtered + 1, above, row, rowBytes, stride)) {
            return false;
        }
        above = row;
        if (direct) continue;
        if (pixelStep == 1) {
            mExpander.Expand(row, out, width);
            continue;
        }
        const unsigned char* rgba = row;
        if (!mExpander.IsIdentity()) {
            mExpander.Expand(row, mRgba, width);
            rgba = mRgba;
        }
        for (std::uint32_t x = 0; x < width; ++x) {
            // With a pixelStep of 8, pixel 1 lands at byte 32, and the bytes between are left
            // untouched.
            std::memcpy(out + std::size_t{x} * pixelStep * 4, rgba + std::size_t{x} * 4, 4);
        }
    }
    return true;
}
