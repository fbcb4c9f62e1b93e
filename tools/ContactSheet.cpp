/*
 * Shrinks images to thumbnails and draws them as a labelled grid of equal cells. A SheetLayout
 * starts from the cell count and the smallest sizes, and grows as each cell passes through Fit;
 * its size and cell measures are final only after the last one. RenderContactSheet therefore fits
 * every cell first, then allocates the canvas and places cells by index. Measuring and drawing go
 * through the same Label and Caption helpers, so the text that is drawn is the text that was
 * measured.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "BitmapFont.h"

namespace kyrut_image {

namespace {

constexpr Rgb kGutterColour{196, 199, 204};
constexpr Rgb kCellColour{255, 255, 255};
constexpr Rgb kCheckerColour{226, 229, 233};  // shows through transparent pixels
constexpr Rgb kLabelColour{20, 24, 28};
constexpr Rgb kCaptionColour{100, 106, 114};
constexpr Rgb kMissingColour{215, 30, 30};
constexpr int kCheckerSquare = 4;
constexpr int kCrossThickness = 3;
constexpr int kLineHeight = kGlyphHeight * kTextScale;
constexpr int kTextHeight = kLineHeight + kTextLineGap + kLineHeight;

struct Size {
    int width;
    int height;
};

// The picture's size on the sheet: shrunk to kMaxPictureSide, never enlarged.
Size FittedSize(const ImageView& image) {
    const int longest = std::max(image.width, image.height);
    if (longest <= kMaxPictureSide) return {image.width, image.height};
    const auto shrink = [longest](int side) {
        // Multiplies before dividing, in 64 bits, so that large sides do not overflow: 1000 x 500
        // becomes 256 x 128. A very thin image, 10000 x 3, would get a height of 0; the minimum of
        // 1 keeps it visible.
        return std::max(1, static_cast<int>(std::int64_t{side} * kMaxPictureSide / longest));
    };
    return {shrink(image.width), shrink(image.height)};
}

std::string Label(const SheetCell& cell) { return ToFontText(cell.label, kMaxTextGlyphs); }
std::string Caption(const SheetCell& cell) { return ToFontText(cell.caption, kMaxTextGlyphs); }

void DrawCentredText(Canvas& canvas, int cellX, int cellWidth, int y, const std::string& text,
                     Rgb colour) {
    DrawText(canvas, cellX + (cellWidth - TextWidth(text, kTextScale)) / 2, y, text, kTextScale,
             colour);
}

void DrawCell(Canvas& canvas, const SheetLayout& layout, const SheetCell& cell, int x, int y) {
    const int cellWidth = layout.CellWidth();
    const int boxWidth = layout.PictureBoxWidth();
    const int boxHeight = layout.PictureBoxHeight();
    canvas.FillRect(x, y, cellWidth, layout.CellHeight(), kCellColour);
    // The content can be wider than the picture box when a text is the widest thing, so the box is
    // centred in it.
    const int boxX = x + kCellPadding + (layout.ContentWidth() - boxWidth) / 2;
    const int boxY = y + kCellPadding;
    if (cell.picture) {
        const Thumbnail& picture = *cell.picture;
        const int pictureX = boxX + (boxWidth - picture.width) / 2;
        const int pictureY = boxY + (boxHeight - picture.height) / 2;
        // The checker goes down first, because DrawImage composites over it and leaves it showing
        // where the picture is transparent.
        canvas.FillChecker(pictureX, pictureY, picture.width, picture.height, kCheckerSquare,
                           kCellColour, kCheckerColour);
        canvas.DrawImage(pictureX, pictureY, picture.width, picture.height, picture.View());
    } else {
        const int side = std::min(boxWidth, boxHeight);
        const int left = boxX + (boxWidth - side) / 2;
        const int top = boxY + (boxHeight - side) / 2;
        const int first = kCrossThickness / 2;  // keeps the strokes inside the box
        // With thickness 3, first is 1; in a 32-pixel box last is 30, so a stroke reaching one
        // pixel to either side covers 0 to 31.
        const int last = side - 1 - first;
        canvas.DrawLine(left + first, top + first, left + last, top + last, kCrossThickness,
                        kMissingColour);
        canvas.DrawLine(left + last, top + first, left + first, top + last, kCrossThickness,
                        kMissingColour);
    }
    const int labelY = boxY + boxHeight + kCellPadding;
    DrawCentredText(canvas, x, cellWidth, labelY, Label(cell), kLabelColour);
    DrawCentredText(canvas, x, cellWidth, labelY + kLineHeight + kTextLineGap, Caption(cell),
                    cell.picture ? kCaptionColour : kMissingColour);
}

}  // namespace

Thumbnail MakeThumbnail(const ImageView& image) {
    const Size fitted = FittedSize(image);
    Thumbnail thumbnail{fitted.width, fitted.height,
                        std::vector<unsigned char>(std::size_t(fitted.width) * fitted.height * 4)};
    unsigned char* out = thumbnail.rgba.data();
    for (int row = 0; row < fitted.height; ++row) {
        // The nearest pixel, as Canvas::DrawImage samples; 64 bits: the source
        // sides may be as large as the decoder allows.
        const std::int64_t sourceRow = std::int64_t{row} * image.height / fitted.height;
        // Steps by bytesPerRow rather than width * 4, so rows with padding are read correctly.
        const unsigned char* source =
            image.pixels + static_cast<std::size_t>(sourceRow) * image.bytesPerRow;
        for (int column = 0; column < fitted.width; ++column, out += 4) {
            // Rounds down, so it stays below image.width: shrinking 1000 to 256, column 255 reads
            // source column 996.
            const std::int64_t sourceColumn = std::int64_t{column} * image.width / fitted.width;
            std::copy_n(source + static_cast<std::size_t>(sourceColumn) * 4, 4, out);
        }
    }
    return thumbnail;
}

// No cells give no columns, which Size checks before dividing.
int SheetColumns(std::size_t count) {
    // Exact: the square root of a whole number below 2^52 is correctly rounded.
    return static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
}

SheetLayout::SheetLayout(std::size_t count) : mCount(count), mColumns(SheetColumns(count)) {}

void SheetLayout::Fit(const SheetCell& cell) {
    if (cell.picture) {
        mPictureBoxWidth = std::max(mPictureBoxWidth, cell.picture->width);
        mPictureBoxHeight = std::max(mPictureBoxHeight, cell.picture->height);
    }
    // Takes in the picture box so far, so the content is never narrower than the box.
    mContentWidth = std::max({mContentWidth, mPictureBoxWidth, TextWidth(Label(cell), kTextScale),
                              TextWidth(Caption(cell), kTextScale)});
}

// Padding above the picture, between it and the text, and below the text.
int SheetLayout::CellHeight() const { return mPictureBoxHeight + kTextHeight + 3 * kCellPadding; }

SheetSize SheetLayout::Size() const {
    // Rounds up so that a partly filled last row counts: 5 cells in 3 columns give (5 + 2) / 3 = 2
    // rows.
    const std::int64_t rows =
        mColumns == 0 ? 0 : (static_cast<std::int64_t>(mCount) + mColumns - 1) / mColumns;
    // One gutter precedes the first cell and one follows each: three columns of the smallest cell,
    // 48 wide, give 3 * 52 + 4 = 160.
    return {std::int64_t{mColumns} * (CellWidth() + kSheetGutter) + kSheetGutter,
            rows * (CellHeight() + kSheetGutter) + kSheetGutter};
}

Canvas RenderContactSheet(const std::vector<SheetCell>& cells) {
    SheetLayout layout(cells.size());
    for (const SheetCell& cell : cells) layout.Fit(cell);
    const SheetSize size = layout.Size();
    Canvas canvas(static_cast<int>(size.width), static_cast<int>(size.height), kGutterColour);
    for (std::size_t index = 0; index < cells.size(); ++index) {
        // Columns() is zero only without cells, when this loop does not run.
        const int column = static_cast<int>(index % layout.Columns());
        const int row = static_cast<int>(index / layout.Columns());
        DrawCell(canvas, layout, cells[index],
                 kSheetGutter + column * (layout.CellWidth() + kSheetGutter),
                 kSheetGutter + row * (layout.CellHeight() + kSheetGutter));
    }
    return canvas;
}

}  // namespace kyrut_image
