/*
 * Builds a BMP in memory and writes it to disk in one go. WriteBmp fills in the header fields for
 * the bit count, PutPixel appends each pixel in that format, and PaletteIndex and Palette agree on
 * one 3-3-2 layout, so a change to either needs the same change in the other.
 */
#include "BmpWriter.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "KYRUtBmpWriter.h"

namespace kyrut_bench {

namespace {

// 96 dots per inch, in pixels per metre.
constexpr std::int32_t kPixelsPerMetre = 3780;
constexpr std::uint32_t kSrgbColourSpace = 0x73524742;  // "sRGB"

// The index of a colour in the 3-3-2 palette: 8 reds, 8 greens, 4 blues.
unsigned char PaletteIndex(const unsigned char* rgba) {
    // Red keeps its top three bits in bits 7 to 5, green in bits 4 to 2, and blue its top two in
    // bits 1 and 0. The colour (255, 128, 64) gives 0xE0 | 0x10 | 0x01 = 241.
    return static_cast<unsigned char>((rgba[0] & 0xE0) | ((rgba[1] & 0xE0) >> 3) | (rgba[2] >> 6));
}

std::vector<std::uint32_t> Palette() {
    std::vector<std::uint32_t> palette;
    for (std::uint32_t index = 0; index < 256; ++index) {
        // Stretches each level over the full range of 0 to 255, so that black and white stay
        // exact. Index 241 has the levels 7, 4 and 1, which give (255, 145, 85).
        const std::uint32_t red = (index >> 5) * 255 / 7;
        const std::uint32_t green = ((index >> 2) & 7) * 255 / 7;
        const std::uint32_t blue = (index & 3) * 255 / 3;
        palette.push_back(red << 16 | green << 8 | blue);
    }
    return palette;
}

void PutPixel(std::vector<unsigned char>& out, const unsigned char* rgba, int bitsPerPixel) {
    if (bitsPerPixel == 8) {
        out.push_back(PaletteIndex(rgba));
        return;
    }
    // BMP stores blue first.
    out.insert(out.end(), {rgba[2], rgba[1], rgba[0]});
    if (bitsPerPixel == 32) out.push_back(rgba[3]);
}

}  // namespace

void WriteBmp(const std::string& path, const RgbaImage& image, int bitsPerPixel) {
    if (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) {
        throw std::invalid_argument("no BMP writer for that bit count");
    }
    const RgbaImage& source = bitsPerPixel == 32 ? image : OverWhite(image);
    // Rounds a row up to a multiple of 4 bytes, as BMP requires: 5 pixels of 24 bits take 15
    // bytes, stored as 16.
    const std::size_t rowBytes =
        (std::size_t(image.width) * bitsPerPixel / 8 + 3) & ~std::size_t(3);

    kyrut_test::BmpFile file;
    file.headerSize = bitsPerPixel == 32 ? kXOBBmpV4HeaderSize : kXOBBmpInfoHeaderSize;
    file.width = image.width;
    file.height = image.height;  // positive: rows bottom-up
    file.bitCount = std::uint32_t(bitsPerPixel);
    file.pixelsPerMetreX = kPixelsPerMetre;
    file.pixelsPerMetreY = kPixelsPerMetre;
    if (bitsPerPixel == 32) {
        file.compression = kXOBBmpBitfields;
        // Red, green, blue, alpha, as masks on a little-endian 32-bit value; they match the byte
        // order blue, green, red, alpha that PutPixel writes.
        file.headerMasks = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u};
        file.colourSpace = kSrgbColourSpace;  // end points and gamma stay 0, unused for sRGB
    }
    if (bitsPerPixel == 8) {
        file.palette = Palette();
        file.coloursUsed = 256;
    }
    for (int y = source.height - 1; y >= 0; --y) {
        for (int x = 0; x < source.width; ++x) PutPixel(file.pixels, source.At(x, y), bitsPerPixel);
        // Pads the row just added with zeros. After it, source.height - y rows are complete, so
        // the total size is that many times rowBytes.
        file.pixels.resize(rowBytes * std::size_t(source.height - y), 0);
    }
    const std::vector<unsigned char> out = kyrut_test::WriteBmp(file);

    std::ofstream stream(path, std::ios::binary);
    stream.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    // Catches a file that could not be opened too, since writing to an unopened stream fails.
    if (!stream) throw std::runtime_error("cannot write " + path);
}

}  // namespace kyrut_bench
