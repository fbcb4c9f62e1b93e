#include "XOBJpegOrientation.h"

#include <cstdint>
#include <cstring>

XOBJpegOrientation::XOBJpegOrientation(int orientation, int width, int height) noexcept
    : mOrientation(orientation >= 1 && orientation <= 8 ? orientation : 1),
      mWidth(width),
      mHeight(height) {}

unsigned char* XOBJpegOrientation::RowInPlace(unsigned char* pixels, int y) const noexcept {
    const bool flipsRows = mOrientation == 3 || mOrientation == 4;
    const std::size_t row = static_cast<std::size_t>(flipsRows ? mHeight - 1 - y : y);
    return pixels + row * static_cast<std::size_t>(mWidth) * 4;
}

void XOBJpegOrientation::MirrorRow(unsigned char* row) const noexcept {
    if (mOrientation != 2 && mOrientation != 3) return;
    auto* pixels = reinterpret_cast<std::uint32_t*>(row);
    std::uint32_t* left = pixels;
    std::uint32_t* right = pixels + mWidth - 1;
    for (; left < right; ++left, --right) {
        std::uint32_t swapped;
        std::memcpy(&swapped, left, 4);
        std::memcpy(left, right, 4);
        std::memcpy(right, &swapped, 4);
    }
}

// Stored pixel (x, y) goes to upright column c and row r, the upright image
// being mHeight pixels wide:
//   5: c = y,               r = x
//   6: c = mHeight - 1 - y, r = x
//   7: c = mHeight - 1 - y, r = mWidth - 1 - x
//   8: c = y,               r = mWidth - 1 - x
// The rows of a strip land side by side in each upright row, so the copies
// go upright row by upright row.
void XOBJpegOrientation::WriteRowsAsColumns(const unsigned char* rows, int firstRow, int count,
                                            unsigned char* pixels) const noexcept {
    const std::size_t uprightRowBytes = static_cast<std::size_t>(mHeight) * 4;
    const std::size_t storedRowBytes = static_cast<std::size_t>(mWidth) * 4;
    const bool columnsReversed = mOrientation == 6 || mOrientation == 7;
    const bool rowsReversed = mOrientation == 7 || mOrientation == 8;
    for (int x = 0; x < mWidth; ++x) {
        const int uprightRow = rowsReversed ? mWidth - 1 - x : x;
        unsigned char* line = pixels + static_cast<std::size_t>(uprightRow) * uprightRowBytes;
        const unsigned char* source = rows + static_cast<std::size_t>(x) * 4;
        for (int i = 0; i < count; ++i, source += storedRowBytes) {
            const int y = firstRow + i;
            const int column = columnsReversed ? mHeight - 1 - y : y;
            std::memcpy(line + static_cast<std::size_t>(column) * 4, source, 4);
        }
    }
}
