#ifndef KYRUT_IMAGE_CONTACT_SHEET_H
#define KYRUT_IMAGE_CONTACT_SHEET_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Canvas.h"

namespace kyrut_image {

// One cell of a contact sheet: a picture, or none for a name that gave no
// image, with two lines of text under it.
struct SheetCell {
    std::string label;               // the name asked for
    std::string caption;             // its size, or why there is no picture
    std::optional<ImageView> image;  // none: an empty cell marked with a red cross
};

// The cells' layout, in the order given, left to right in rows of at most
// kSheetColumns. All cells have one size: the largest picture (at least
// kMinPictureSide square; pictures above kMaxPictureSide are shrunk to fit,
// keeping their proportions, and smaller ones are never enlarged) or the widest
// text, whichever is wider, with kCellPadding on every side and the two text
// lines below. Cells stand kSheetGutter apart and from the sheet's edges.
inline constexpr int kSheetColumns = 6;
inline constexpr int kMinPictureSide = 32;
inline constexpr int kMaxPictureSide = 256;
inline constexpr int kCellPadding = 8;
inline constexpr int kSheetGutter = 4;
inline constexpr int kTextScale = 2;    // each font pixel as 2 x 2
inline constexpr int kTextLineGap = 2;  // between label and caption
inline constexpr std::size_t kMaxTextGlyphs = 24;

// Draws the sheet. With no cells it is a single gutter-sized square.
Canvas RenderContactSheet(const std::vector<SheetCell>& cells);

}  // namespace kyrut_image

#endif
