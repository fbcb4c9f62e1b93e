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

// Asks for the stored bytes of a run's rows ahead of their conversion: from
// memory outside the cache a row's bytes take longer to arrive than to
// convert, and the processor's own look-ahead stops short (300 icons from
// memory, 32-bit: 40% less time with it). Asks for the row about
// kAheadBytes on, a line at a time, before each row converts.
class XOBBmpRowPrefetch {
public:
    // `storedBytes`: the bytes of a row that the converter reads.
    XOBBmpRowPrefetch(const XOBBmpRowRun& run, std::size_t storedBytes)
        : mRun(run),
          mStoredBytes(storedBytes),
          mRowsAhead(1 + kAheadBytes / std::abs(run.mStoredStride)) {}

    void Before(std::int64_t row) const {
        if (row + mRowsAhead >= mRun.mCount) return;
        const unsigned char* ahead = mRun.mStored + (row + mRowsAhead) * mRun.mStoredStride;
        for (std::size_t at = 0; at < mStoredBytes; at += kLineBytes)
            __builtin_prefetch(ahead + at);
    }

private:
    static constexpr std::ptrdiff_t kAheadBytes = 8192;
    static constexpr std::size_t kLineBytes = 64;
    const XOBBmpRowRun& mRun;
    std::size_t mStoredBytes;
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
    // Rows `first` to first + count - 1 of the file, stored from `stored` on,
    // `storedStride` bytes apart.
    XOBBmpRowRun Run(const unsigned char* stored, std::ptrdiff_t storedStride, std::int64_t first,
                     std::int64_t count) const {
        const auto rowBytes = static_cast<std::ptrdiff_t>(mRowBytes);
        return {stored, storedStride, (*this)(first), mTopDown ? rowBytes : -rowBytes, count};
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
