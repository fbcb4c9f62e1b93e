#ifndef KYRUT_IMAGE_BITMAP_FONT_H
#define KYRUT_IMAGE_BITMAP_FONT_H

#include <cstddef>
#include <string>
#include <string_view>

#include "Canvas.h"

namespace kyrut_image {

// A 5 x 7 pixel font of the printable ASCII characters with two rows below for
// descenders, enough for the short labels of a contact sheet. Each glyph stands
// in a 6 x 9 cell: one column of spacing on its right. Drawn at a whole-number
// scale.
inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 9;
inline constexpr int kGlyphAdvance = 6;

// `utf8` as the font can draw it: every character it lacks becomes one "?",
// and text longer than `maxGlyphs` is cut to end in "..".
std::string ToFontText(std::string_view utf8, std::size_t maxGlyphs);

// The width in pixels of `text` (as ToFontText gives it) at `scale`, without
// the spacing after its last glyph.
int TextWidth(std::string_view text, int scale);

// Draws `text` (as ToFontText gives it) with its top left corner at (x, y).
void DrawText(Canvas& canvas, int x, int y, std::string_view text, int scale, Rgb colour);

}  // namespace kyrut_image

#endif
