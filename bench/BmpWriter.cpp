#include "BmpWriter.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace kyrut_bench {

namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kV4HeaderBytes = 108;
constexpr std::uint32_t kBitFields = 3;

void Put(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The index of a colour in the 3-3-2 palette: 8 reds, 8 greens, 4 blues.
unsigned char PaletteIndex(const unsigned char* rgba) {
    return static_cast<unsigned char>((rgba[0] & 0xE0) | ((rgba[1] & 0xE0) >> 3) | (rgba[2] >> 6));
}

void PutPalette(std::vector<unsigned char>& out) {
    for (unsigned index = 0; index < 256; ++index) {
        out.push_back(static_cast<unsigned char>((index & 3) * 255 / 3));
        out.push_back(static_cast<unsigned char>(((index >> 2) & 7) * 255 / 7));
        out.push_back(static_cast<unsigned char>((index >> 5) * 255 / 7));
        out.push_back(0);
    }
}

void PutPixel(std::vector<unsigned char>& out, const unsigned char* rgba, int bitsPerPixel) {
    if (bitsPerPixel == 8) {
        out.push_back(PaletteIndex(rgba));
        return;
    }
    out.insert(out.end(), {rgba[2], rgba[1], rgba[0]});
    if (bitsPerPixel == 32) out.push_back(rgba[3]);
}

}  // namespace

void WriteBmp(const std::string& path, const RgbaImage& image, int bitsPerPixel) {
    if (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) {
        throw std::invalid_argument("no BMP writer for that bit count");
    }
    const RgbaImage& source = bitsPerPixel == 32 ? image : OverWhite(image);
    const std::uint32_t headerBytes = bitsPerPixel == 32 ? kV4HeaderBytes : kInfoHeaderBytes;
    const std::uint32_t paletteBytes = bitsPerPixel == 8 ? 256 * 4 : 0;
    const std::uint32_t rowBytes = (std::uint32_t(image.width) * bitsPerPixel / 8 + 3) & ~3u;
    const std::uint32_t pixelOffset = kFileHeaderBytes + headerBytes + paletteBytes;
    const std::uint32_t pixelBytes = rowBytes * std::uint32_t(image.height);

    std::vector<unsigned char> out = {'B', 'M'};
    Put(out, pixelOffset + pixelBytes, 4);
    Put(out, 0, 4);
    Put(out, pixelOffset, 4);
    Put(out, headerBytes, 4);
    Put(out, std::uint32_t(image.width), 4);
    Put(out, std::uint32_t(image.height), 4);  // positive: rows bottom-up
    Put(out, 1, 2);
    Put(out, std::uint32_t(bitsPerPixel), 2);
    Put(out, bitsPerPixel == 32 ? kBitFields : 0, 4);
    Put(out, pixelBytes, 4);
    Put(out, 3780, 4);  // 96 dots per inch, in pixels per metre
    Put(out, 3780, 4);
    Put(out, bitsPerPixel == 8 ? 256 : 0, 4);
    Put(out, 0, 4);
    if (bitsPerPixel == 32) {
        for (std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) {
            Put(out, mask, 4);
        }
        Put(out, 0x73524742, 4);              // colour space "sRGB"
        out.resize(out.size() + 36 + 12, 0);  // end points and gamma, unused for sRGB
    }
    if (bitsPerPixel == 8) PutPalette(out);
    for (int y = source.height - 1; y >= 0; --y) {
        for (int x = 0; x < source.width; ++x) PutPixel(out, source.At(x, y), bitsPerPixel);
        out.resize(pixelOffset + rowBytes * std::uint32_t(source.height - y), 0);
    }

    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace kyrut_bench
