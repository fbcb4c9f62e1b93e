#ifndef XOB_BMP_ROW_MAP_H
#define XOB_BMP_ROW_MAP_H

#include <cstddef>
#include <cstdint>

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
