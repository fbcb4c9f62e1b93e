#include "ContactSheet.h"

#include <algorithm>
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
        return std::max(1, static_cast<int>(std::int64_t{side} * kMaxPictureSide / longest));
    };
    return {shrink(image.width), shrink(image.height)};
}

struct Layout {
    Size pictureBox;
    int contentWidth;
    Size cell;
    int columns;
    int rows;

    explicit Layout(const std::vector<SheetCell>& cells)
        : pictureBox{kMinPictureSide, kMinPictureSide}, contentWidth(0) {
        for (const SheetCell& cell : cells) {
            if (cell.image) {
                const Size fitted = FittedSize(*cell.image);
                pictureBox.width = std::max(pictureBox.width, fitted.width);
                pictureBox.height = std::max(pictureBox.height, fitted.height);
            }
            contentWidth = std::max({contentWidth, TextWidth(Label(cell), kTextScale),
                                     TextWidth(Caption(cell), kTextScale)});
        }
        contentWidth = std::max(contentWidth, pictureBox.width);
        // Padding above the picture, between it and the text, and below the text.
        cell = {contentWidth + 2 * kCellPadding,
                pictureBox.height + kTextHeight + 3 * kCellPadding};
        const int count = static_cast<int>(cells.size());
        columns = std::min(count, kSheetColumns);
        rows = columns == 0 ? 0 : (count + columns - 1) / columns;
    }

    static std::string Label(const SheetCell& cell) {
        return ToFontText(cell.label, kMaxTextGlyphs);
    }
    static std::string Caption(const SheetCell& cell) {
        return ToFontText(cell.caption, kMaxTextGlyphs);
    }

    int SheetWidth() const { return columns * (cell.width + kSheetGutter) + kSheetGutter; }
    int SheetHeight() const { return rows * (cell.height + kSheetGutter) + kSheetGutter; }
};

void DrawCentredText(Canvas& canvas, int cellX, int cellWidth, int y, const std::string& text,
                     Rgb colour) {
    DrawText(canvas, cellX + (cellWidth - TextWidth(text, kTextScale)) / 2, y, text, kTextScale,
             colour);
}

void DrawCell(Canvas& canvas, const Layout& layout, const SheetCell& cell, int x, int y) {
    canvas.FillRect(x, y, layout.cell.width, layout.cell.height, kCellColour);
    const int boxX = x + kCellPadding + (layout.contentWidth - layout.pictureBox.width) / 2;
    const int boxY = y + kCellPadding;
    if (cell.image) {
        const Size fitted = FittedSize(*cell.image);
        const int pictureX = boxX + (layout.pictureBox.width - fitted.width) / 2;
        const int pictureY = boxY + (layout.pictureBox.height - fitted.height) / 2;
        canvas.FillChecker(pictureX, pictureY, fitted.width, fitted.height, kCheckerSquare,
                           kCellColour, kCheckerColour);
        canvas.DrawImage(pictureX, pictureY, fitted.width, fitted.height, *cell.image);
    } else {
        const int side = std::min(layout.pictureBox.width, layout.pictureBox.height);
        const int left = boxX + (layout.pictureBox.width - side) / 2;
        const int top = boxY + (layout.pictureBox.height - side) / 2;
        const int first = kCrossThickness / 2;  // keeps the strokes inside the box
        const int last = side - 1 - first;
        canvas.DrawLine(left + first, top + first, left + last, top + last, kCrossThickness,
                        kMissingColour);
        canvas.DrawLine(left + last, top + first, left + first, top + last, kCrossThickness,
                        kMissingColour);
    }
    const int labelY = boxY + layout.pictureBox.height + kCellPadding;
    DrawCentredText(canvas, x, layout.cell.width, labelY, Layout::Label(cell), kLabelColour);
    DrawCentredText(canvas, x, layout.cell.width, labelY + kLineHeight + kTextLineGap,
                    Layout::Caption(cell), cell.image ? kCaptionColour : kMissingColour);
}

}  // namespace

Canvas RenderContactSheet(const std::vector<SheetCell>& cells) {
    const Layout layout(cells);
    Canvas canvas(layout.SheetWidth(), layout.SheetHeight(), kGutterColour);
    for (std::size_t index = 0; index < cells.size(); ++index) {
        const int column = static_cast<int>(index) % layout.columns;
        const int row = static_cast<int>(index) / layout.columns;
        DrawCell(canvas, layout, cells[index],
                 kSheetGutter + column * (layout.cell.width + kSheetGutter),
                 kSheetGutter + row * (layout.cell.height + kSheetGutter));
    }
    return canvas;
}

}  // namespace kyrut_image
