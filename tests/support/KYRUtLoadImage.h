#ifndef KYRUT_LOAD_IMAGE_H
#define KYRUT_LOAD_IMAGE_H

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "XOBPixelImage.h"

// XOBPixelImage loads as most tests make them: read only, default flags. A
// non-null image carries one reference, the caller's to release; a null one
// leaves the reason in XOBPixelImage::GetLastLoadError and its detail.
namespace kyrut_test {

inline XOBPixelImage* Load(const std::string& path, XOBReadOnlyState state = XOB_PIXELS_READ_ONLY,
                           int flags = XOB_LOAD_DEFAULT) {
    return XOBPixelImage::CreateFromFile(XOBString(path.c_str()), state, flags);
}

inline XOBPixelImage* LoadBytes(const std::vector<unsigned char>& bytes) {
    return XOBPixelImage::CreateFromMemory(bytes.data(), bytes.size(), XOB_PIXELS_READ_ONLY,
                                           XOB_LOAD_DEFAULT);
}

// Decodes from a buffer of exactly the file's length, so that the sanitizer
// sees any read past its end.
inline XOBPixelImage* LoadExactBytes(const std::vector<unsigned char>& bytes) {
    const std::unique_ptr<unsigned char[]> exact(new unsigned char[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    return XOBPixelImage::CreateFromMemory(exact.get(), bytes.size(), XOB_PIXELS_READ_ONLY,
                                           XOB_LOAD_DEFAULT);
}

// The image's pixels, each as 0xRRGGBBAA.
inline std::vector<std::uint32_t> RgbaWords(const XOBPixelImage& image) {
    int width = 0;
    int height = 0;
    image.GetSize(width, height);
    std::vector<std::uint32_t> pixels;
    const unsigned char* p = image.GetPixels();
    for (int i = 0; i < width * height; ++i, p += 4) {
        pixels.push_back(std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 |
                         std::uint32_t(p[2]) << 8 | p[3]);
    }
    return pixels;
}

}  // namespace kyrut_test

#endif
