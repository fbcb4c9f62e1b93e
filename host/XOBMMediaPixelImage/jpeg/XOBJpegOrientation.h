#ifndef XOB_JPEG_ORIENTATION_H
#define XOB_JPEG_ORIENTATION_H

#include <cstddef>

// Where the decoded rows of a JPEG go so that the image stands upright, for
// the eight Exif orientations: 1 as stored, 2 mirrored left to right, 3 turned
// half round, 4 mirrored top to bottom, 5 transposed (mirrored along the
// top-left to bottom-right diagonal), 6 turned a quarter clockwise, 7
// transposed along the other diagonal, 8 turned a quarter anticlockwise.
// Pixels are 4 bytes (RGBA).
class XOBJpegOrientation {
public:
    // `orientation` 1 to 8; the stored (decoded) image is width x height.
    XOBJpegOrientation(int orientation, int width, int height) noexcept;

    // 5 to 8 swap the sides: rows of the stored image become columns.
    bool SwapsSides() const noexcept { return mOrientation >= 5; }
    int UprightWidth() const noexcept { return SwapsSides() ? mHeight : mWidth; }
    int UprightHeight() const noexcept { return SwapsSides() ? mWidth : mHeight; }

    // For 1 to 4: where stored row `y` lies in the upright `pixels`, in which
    // the decoder writes it before MirrorRow.
    unsigned char* RowInPlace(unsigned char* pixels, int y) const noexcept;
    // For 1 to 4: reverses the pixels of a row written at RowInPlace when the
    // orientation mirrors left to right (2 and 3).
    void MirrorRow(unsigned char* row) const noexcept;

    // For 5 to 8: copies `count` stored rows from `firstRow` on, held one
    // after the other in `rows`, to their columns of the upright `pixels`.
    void WriteRowsAsColumns(const unsigned char* rows, int firstRow, int count,
                            unsigned char* pixels) const noexcept;

private:
    int mOrientation;
    int mWidth;
    int mHeight;
};

#endif
