#ifndef KYRUT_IMAGE_CANVAS_H
#define KYRUT_IMAGE_CANVAS_H

#include <cstdint>
#include <vector>

namespace kyrut_image {

struct Rgb {
    std::uint8_t red, green, blue;
};

// Pixels to draw from: RGBA, 8 bits a channel, straight alpha, rows top-down.
struct ImageView {
    int width;
    int height;
    int bytesPerRow;
    const unsigned char* pixels;
};

// An opaque RGBA picture to draw on. Every operation clips to the canvas, so
// callers may draw partly or wholly outside it.
class Canvas {
public:
    Canvas(int width, int height, Rgb background);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // Width * height * 4 bytes, rows top-down, alpha always 255.
    const std::vector<std::uint8_t>& Pixels() const { return mPixels; }

    void FillRect(int x, int y, int width, int height, Rgb colour);
    // Squares of `square` pixels in two colours, `first` at the top left.
    void FillChecker(int x, int y, int width, int height, int square, Rgb first, Rgb second);
    // Composites `image` over the canvas, scaled (nearest pixel) to fill
    // `width` x `height` at (x, y).
    void DrawImage(int x, int y, int width, int height, const ImageView& image);
    // A straight line `thickness` pixels wide from (x0, y0) to (x1, y1).
    void DrawLine(int x0, int y0, int x1, int y1, int thickness, Rgb colour);

private:
    void Put(int x, int y, Rgb colour, unsigned alpha = 255);

    int mWidth;
    int mHeight;
    std::vector<std::uint8_t> mPixels;
};

}  // namespace kyrut_image

#endif
