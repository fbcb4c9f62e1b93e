#ifndef KYRUT_BENCH_CORPUS_IMAGES_H
#define KYRUT_BENCH_CORPUS_IMAGES_H

#include <string>
#include <vector>

namespace kyrut_bench {

// An RGBA8 image in memory, rows top-down, from which the corpus files are made.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;  // width * height * 4

    RgbaImage() = default;
    RgbaImage(int w, int h) : width(w), height(h), pixels(std::size_t(w) * h * 4) {}
    unsigned char* At(int x, int y) { return &pixels[(std::size_t(y) * width + x) * 4]; }
    const unsigned char* At(int x, int y) const {
        return &pixels[(std::size_t(y) * width + x) * 4];
    }
};

// The PNG file at `path` as RGBA8; throws std::runtime_error when it cannot be read.
RgbaImage ReadPng(const std::string& path);

// Writes `image` as an RGBA PNG, or as an RGB one when `opaque` (alpha dropped).
void WritePng(const std::string& path, const RgbaImage& image, bool opaque);

// `image` resized to width x height by bilinear filtering.
RgbaImage Scaled(const RgbaImage& image, int width, int height);

// Copies `tile` into `canvas` with its top-left corner at (left, top), blending
// it over what is there by its alpha.
void Paint(RgbaImage& canvas, const RgbaImage& tile, int left, int top);

// `image` blended over opaque white: what a format without alpha stores.
RgbaImage OverWhite(const RgbaImage& image);

}  // namespace kyrut_bench

#endif
