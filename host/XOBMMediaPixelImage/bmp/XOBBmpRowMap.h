#ifndef XOB_BMP_ROW_MAP_H
#define XOB_BMP_ROW_MAP_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// A run of consecutive rows of a file to convert: the i-th lies at
// mStored + i * mStoredStride, and its pixels go to mOut + i * mOutStride
// (negative for a file stored bottom-up). A converter takes its rows in
// order, each whole before the next, so a row read into its own pixels
// converts in place as it would alone.
struct XOBBmpRowRun {
    const unsigned char* mStored;
    std::ptrdiff_t mStoredStride;
    unsigned char* mOut;
    std::ptrdiff_t mOutStride;
    std::int64_t mCount;
};

// Where a converter asks for stored bytes ahead of its conversion: from
// memory outside the cache a short row's bytes take longer to arrive than to
// convert, and the processor's own look-ahead, trained anew for each small
// image, falls behind. A converter that asks for the line of Ahead(row) that
// lies as far on as the one it reads has the row about kAheadBytes on in the
// cache when it gets there, and asks for nothing outside the run.
class XOBBmpRowLookAhead {
public:
    explicit XOBBmpRowLookAhead(const XOBBmpRowRun& run)
        : mStoredStride(run.mStoredStride),
          mCount(run.mCount),
          mRowsAhead(1 + kAheadBytes / std::abs(run.mStoredStride)) {}

    // The row to ask for while `row`, stored at `stored`, converts: that
    // many rows on, or this one itself near the run's end.
    const unsigned char* Ahead(std::int64_t row, const unsigned char* stored) const {
        return row + mRowsAhead < mCount ? stored + mRowsAhead * mStoredStride : stored;
    }

private:
    static constexpr std::ptrdiff_t kAheadBytes = 8192;
    std::ptrdiff_t mStoredStride;
    std::int64_t mCount;
    std::int64_t mRowsAhead;
};

// Where the `fileRow`-th row that a bitmap stores lies in the decoded image:
// files store rows bottom-up unless their height is negative.
class XOBBmpRowMap {
public:
    XOBBmpRowMap(unsigned char* pixels, std::int64_t width, std::int64_t height, bool topDown)
        : mPixels(pixels),
          mWidth(width),
          mHeight(height),
          mRowBytes(static_cast<std::size_t>(width) * 4),
          mTopDown(topDown) {}

    // `fileRow` must lie in [0, Height()).
    unsigned char* operator()(std::int64_t fileRow) const {
        const std::int64_t y = mTopDown ? fileRow : mHeight - 1 - fileRow;
        return mPixels + static_cast<std::size_t>(y) * mRowBytes;
    }
    // From a file row's first byte to the next row's: negative bottom-up.
    std::ptrdiff_t Step() const {
        return mTopDown ? static_cast<std::ptrdiff_t>(mRowBytes)
                        : -static_cast<std::ptrdiff_t>(mRowBytes);
    }

    // Rows `first` to first + count - 1 of the file, stored from `stored` on,
    // `storedStride` bytes apart.
    XOBBmpRowRun Run(const unsigned char* stored, std::ptrdiff_t storedStride, std::int64_t first,
                     std::int64_t count) const {
        return {stored, storedStride, (*this)(first), Step(), count};
    }
    std::int64_t Width() const { return mWidth; }
    std::int64_t Height() const { return mHeight; }

private:
    unsigned char* mPixels;
    std::int64_t mWidth;
    std::int64_t mHeight;
    std::size_t mRowBytes;
    bool mTopDown;
};

#endif
