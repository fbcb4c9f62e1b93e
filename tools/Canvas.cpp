/*
 * Draws rectangles, checkers, images and lines into a tightly packed RGBA8 buffer. Every shape
 * ends in Put, which clips to the canvas and blends, so shapes may lie partly or wholly outside
 * it. The constructor fills in the background first, and pixels stay opaque from then on.
 */
#include "Canvas.h"

#include <algorithm>
#include <cstdlib>

namespace kyrut_image {

namespace {

// Adding 127 rounds to the nearest value: 200 over 100 at alpha 128 is 38427 / 255 = 150. Alpha
// 255 gives `over` exactly.
std::uint8_t Blend(unsigned over, unsigned under, unsigned alpha) {
    return static_cast<std::uint8_t>((over * alpha + under * (255 - alpha) + 127) / 255);
}

}  // namespace

// Negative sides count as 0. The buffer's size is computed from mWidth and mHeight, so the class
// must declare both before mPixels.
Canvas::Canvas(int width, int height, Rgb background)
    : mWidth(std::max(width, 0)),
      mHeight(std::max(height, 0)),
      mPixels(static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight) * 4) {
    FillRect(0, 0, mWidth, mHeight, background);
}

void Canvas::Put(int x, int y, Rgb colour, unsigned alpha) {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || alpha == 0) return;
    std::uint8_t* pixel = &mPixels[(static_cast<std::size_t>(y) * mWidth + x) * 4];
    pixel[0] = Blend(colour.red, pixel[0], alpha);
    pixel[1] = Blend(colour.green, pixel[1], alpha);
    pixel[2] = Blend(colour.blue, pixel[2], alpha);
    pixel[3] = 255;
}

void Canvas::FillRect(int x, int y, int width, int height, Rgb colour) {
    // Clamping the bounds here saves walking over pixels that Put would drop.
    for (int row = std::max(y, 0); row < std::min(y + height, mHeight); ++row) {
        for (int column = std::max(x, 0); column < std::min(x + width, mWidth); ++column) {
            Put(column, row, colour);
        }
    }
}

void Canvas::FillChecker(int x, int y, int width, int height, int square, Rgb first, Rgb second) {
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            // Counted from the corner of the area, not of the canvas: with squares of 8, row 3 and
            // column 10 give 0 + 1, the second colour. `square` must not be 0.
            const bool odd = (row / square + column / square) % 2 != 0;
            Put(x + column, y + row, odd ? second : first);
        }
    }
}

void Canvas::DrawImage(int x, int y, int width, int height, const ImageView& image) {
    if (width <= 0 || height <= 0 || image.width <= 0 || image.height <= 0) return;
    for (int row = 0; row < height; ++row) {
        // 64 bits: the source sides may be as large as the decoder allows.
        const std::int64_t sourceRow = std::int64_t{row} * image.height / height;
        const unsigned char* source =
            image.pixels + static_cast<std::size_t>(sourceRow) * image.bytesPerRow;
        for (int column = 0; column < width; ++column) {
            const std::int64_t sourceColumn = std::int64_t{column} * image.width / width;
            const unsigned char* pixel = source + static_cast<std::size_t>(sourceColumn) * 4;
            Put(x + column, y + row, {pixel[0], pixel[1], pixel[2]}, pixel[3]);
        }
    }
}

void Canvas::DrawLine(int x0, int y0, int x1, int y1, int thickness, Rgb colour) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    // A thickness of 3 reaches one pixel to each side; 2 puts the extra pixel to the right and
    // below.
    const int before = (thickness - 1) / 2;
    for (int step = 0; step <= steps; ++step) {
        // Equal end points give 0 steps; the check avoids dividing by it and still draws one dot.
        const int x = steps == 0 ? x0 : x0 + (x1 - x0) * step / steps;
        const int y = steps == 0 ? y0 : y0 + (y1 - y0) * step / steps;
        FillRect(x - before, y - before, thickness, thickness, colour);
    }
}

}  // namespace kyrut_image
