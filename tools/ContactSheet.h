#ifndef KYRUT_IMAGE_CONTACT_SHEET_H
#define KYRUT_IMAGE_CONTACT_SHEET_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Canvas.h"

namespace kyrut_image {

// A picture shrunk to fit its cell (kMaxPictureSide a side at most, keeping
// its proportions; smaller pictures are kept as they are), with pixels of its
// own: a sheet keeps thumbnails, never the images they came from.
struct Thumbnail {
    int width;
    int height;
    std::vector<unsigned char> rgba;

    ImageView View() const { return {width, height, width * 4, rgba.data()}; }
};
Thumbnail MakeThumbnail(const ImageView& image);

// One cell of a contact sheet: a picture, or none for a name that gave no
// image, with two lines of text under it.
struct SheetCell {
    std::string label;                 // the name asked for
    std::string caption;               // its size, or why there is no picture
    std::optional<Thumbnail> picture;  // none: an empty cell marked with a red cross
};

// The cells' layout, in the order given, left to right in rows of
// SheetColumns(count) cells, the square root of the count rounded up (4 cells
// make 2 x 2, 5 make 3 x 2): the sheet stays roughly square however many names
// it shows. All cells have one size: the largest picture (at least
// kMinPictureSide square) or the widest text, whichever is wider, with
// kCellPadding on every side and the two text lines below. Cells stand
// kSheetGutter apart and from the sheet's edges.
inline constexpr int kMinPictureSide = 32;
inline constexpr int kMaxPictureSide = 256;
inline constexpr int kCellPadding = 8;
inline constexpr int kSheetGutter = 4;
inline constexpr int kTextScale = 2;    // each font pixel as 2 x 2
inline constexpr int kTextLineGap = 2;  // between label and caption
inline constexpr std::size_t kMaxTextGlyphs = 24;

// The largest sheet drawn: no side above kMaxSheetSide pixels and no more than
// kMaxSheetBytes of pixels (4 bytes each).
inline constexpr std::int64_t kMaxSheetSide = 16384;
inline constexpr std::int64_t kMaxSheetBytes = std::int64_t{256} << 20;

int SheetColumns(std::size_t count);

struct SheetSize {
    std::int64_t width;
    std::int64_t height;

    std::int64_t Bytes() const { return width * height * 4; }
    bool WithinLimits() const {
        return width <= kMaxSheetSide && height <= kMaxSheetSide && Bytes() <= kMaxSheetBytes;
    }
};

// Where the cells go, worked out one cell at a time, so that a sheet that
// grows too large is known as soon as it does.
class SheetLayout {
public:
    // For `count` cells, each at least as large as the smallest cell can be.
    explicit SheetLayout(std::size_t count);
    // Makes every cell large enough for `cell` as well.
    void Fit(const SheetCell& cell);

    SheetSize Size() const;
    int Columns() const { return mColumns; }
    int CellWidth() const { return mContentWidth + 2 * kCellPadding; }
    int CellHeight() const;
    int ContentWidth() const { return mContentWidth; }
    int PictureBoxWidth() const { return mPictureBoxWidth; }
    int PictureBoxHeight() const { return mPictureBoxHeight; }

private:
    std::size_t mCount;
    int mColumns;
    int mPictureBoxWidth = kMinPictureSide;
    int mPictureBoxHeight = kMinPictureSide;
    int mContentWidth = kMinPictureSide;
};

// Draws the sheet; its size must be within the limits. With no cells it is a
// single gutter-sized square.
Canvas RenderContactSheet(const std::vector<SheetCell>& cells);

}  // namespace kyrut_image

#endif
