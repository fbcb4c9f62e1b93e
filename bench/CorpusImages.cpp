/*
 * Reads and writes PNG files as 8-bit RGBA pictures and does the pixel work in between: resizing,
 * blending one picture over another, flattening onto white. Pictures travel as RgbaImage values,
 * four bytes a pixel with no padding between rows, and libpng is given the same layout. A PNG that
 * cannot be read or written ends in an exception carrying libpng's message.
 */
#include "CorpusImages.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kyrut_bench {

namespace {

// Adding 127 before the division rounds to the nearest level: 200 over 0 at alpha 127 is 25400,
// and 25527 / 255 gives 100 where 25400 / 255 would give 99.
unsigned char Blend(unsigned top, unsigned bottom, unsigned alpha) {
    return static_cast<unsigned char>((top * alpha + bottom * (255 - alpha) + 127) / 255);
}

}  // namespace

// Corpus files are made once, so libpng's simplified API is enough here.
RgbaImage ReadPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        throw std::runtime_error("cannot read " + path + ": " + png.message);
    }
    // Set between the two calls: the first fills in the size and the file's own format, the second
    // converts to the format it finds here.
    png.format = PNG_FORMAT_RGBA;
    RgbaImage image(static_cast<int>(png.width), static_cast<int>(png.height));
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        throw std::runtime_error("cannot decode " + path + ": " + png.message);
    }
    return image;
}

void WritePng(const std::string& path, const RgbaImage& image, bool opaque) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgb;
    const void* pixels = image.pixels.data();
    if (opaque) {
        rgb.reserve(image.pixels.size() / 4 * 3);
        for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
            rgb.insert(rgb.end(), &image.pixels[i], &image.pixels[i + 3]);
        }
        png.format = PNG_FORMAT_RGB;
        pixels = rgb.data();
    }
    if (!png_image_write_to_file(&png, path.c_str(), 0, pixels, 0, nullptr)) {
        throw std::runtime_error("cannot write " + path + ": " + png.message);
    }
}

RgbaImage Scaled(const RgbaImage& image, int width, int height) {
    RgbaImage scaled(width, height);
    const float stepX = float(image.width) / float(width);
    const float stepY = float(image.height) / float(height);
    for (int y = 0; y < height; ++y) {
        // Pixel centres are mapped onto each other, hence the halves: enlarging 2 rows to 4 gives
        // a step of 0.5 and source rows -0.25, 0.25, 0.75 and 1.25. The first is raised to 0; for
        // the last, y0 and y1 are both row 1, so the edge is repeated.
        const float sourceY = std::max(0.0f, (float(y) + 0.5f) * stepY - 0.5f);
        const int y0 = std::min(int(sourceY), image.height - 1);
        const int y1 = std::min(y0 + 1, image.height - 1);
        const float fy = sourceY - float(y0);
        for (int x = 0; x < width; ++x) {
            const float sourceX = std::max(0.0f, (float(x) + 0.5f) * stepX - 0.5f);
            const int x0 = std::min(int(sourceX), image.width - 1);
            const int x1 = std::min(x0 + 1, image.width - 1);
            const float fx = sourceX - float(x0);
            for (int c = 0; c < 4; ++c) {
                const float top = image.At(x0, y0)[c] * (1 - fx) + image.At(x1, y0)[c] * fx;
                const float bottom = image.At(x0, y1)[c] * (1 - fx) + image.At(x1, y1)[c] * fx;
                scaled.At(x, y)[c] =
                    static_cast<unsigned char>(std::lround(top * (1 - fy) + bottom * fy));
            }
        }
    }
    return scaled;
}

void Paint(RgbaImage& canvas, const RgbaImage& tile, int left, int top) {
    for (int y = 0; y < tile.height && top + y < canvas.height; ++y) {
        for (int x = 0; x < tile.width && left + x < canvas.width; ++x) {
            const unsigned char* from = tile.At(x, y);
            unsigned char* to = canvas.At(left + x, top + y);
            for (int c = 0; c < 3; ++c) to[c] = Blend(from[c], to[c], from[3]);
            // Coverage adds up: 128 over 128 gives 128 + 63 = 191. An opaque canvas stays at 255
            // whatever the tile's alpha, which OverWhite relies on.
            to[3] = static_cast<unsigned char>(from[3] + to[3] * (255 - from[3]) / 255);
        }
    }
}

RgbaImage OverWhite(const RgbaImage& image) {
    RgbaImage opaque(image.width, image.height);
    std::fill(opaque.pixels.begin(), opaque.pixels.end(), 255);
    Paint(opaque, image, 0, 0);
    return opaque;
}

}  // namespace kyrut_bench
