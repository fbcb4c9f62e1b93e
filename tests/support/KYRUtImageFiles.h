#ifndef KYRUT_IMAGE_FILES_H
#define KYRUT_IMAGE_FILES_H

#include <cstdint>
#include <string>
#include <vector>

#include "KYRUtBmpWriter.h"
#include "KYRUtPngWriter.h"

// Small, valid image files for tests, of given pixels or with every pixel of
// a w x h image set to one RGBA colour.
namespace kyrut_test {

// An RGBA8 PNG of `pixels` (0xRRGGBBAA, rows top-down); `pixelsPerMetre` > 0
// adds a pHYs chunk.
inline std::vector<unsigned char> MakeRgbaPng(int width, int height,
                                              const std::vector<std::uint32_t>& pixels,
                                              std::uint32_t pixelsPerMetre = 0) {
    std::vector<unsigned char> out;
    PutPngSignature(out);
    PutPngChunk(
        out, "IHDR",
        PngHeaderData(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)));
    if (pixelsPerMetre > 0) {
        std::vector<unsigned char> phys;
        PutBigEndian32(phys, pixelsPerMetre);
        PutBigEndian32(phys, pixelsPerMetre);
        phys.push_back(1);
        PutPngChunk(out, "pHYs", phys);
    }
    std::vector<unsigned char> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) PutBigEndian32(raw, pixels[y * width + x]);
    }
    PutPngChunk(out, "IDAT", ZlibCompress(raw));
    PutPngChunk(out, "IEND", {});
    return out;
}

// An RGBA8 PNG of one colour; `pixelsPerMetre` > 0 adds a pHYs chunk.
inline std::vector<unsigned char> MakePng(int width, int height, std::uint32_t rgba = 0x336699ffu,
                                          std::uint32_t pixelsPerMetre = 0) {
    return MakeRgbaPng(width, height,
                       std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, rgba),
                       pixelsPerMetre);
}

// A 24-bit bottom-up BMP with a 40-byte header.
inline std::vector<unsigned char> MakeBmp(int width, int height, std::uint32_t rgba = 0x336699ffu) {
    const int rowBytes = (width * 3 + 3) & ~3;
    BmpFile file;
    file.width = width;
    file.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            file.pixels.push_back(static_cast<unsigned char>(rgba >> 8));   // blue
            file.pixels.push_back(static_cast<unsigned char>(rgba >> 16));  // green
            file.pixels.push_back(static_cast<unsigned char>(rgba >> 24));  // red
        }
        file.pixels.resize(static_cast<std::size_t>(rowBytes) * (y + 1), 0);
    }
    return WriteBmp(file);
}

}  // namespace kyrut_test

#endif
