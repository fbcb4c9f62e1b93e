#ifndef BMP_TEST_FILES_H
#define BMP_TEST_FILES_H

#include <cstdint>
#include <vector>

#include "KYRUtBmpWriter.h"

// The bitmap files of the decoder tests and the fuzzer's seeds: valid ones
// with the pixels they hold, and broken ones.
namespace bmp_test {

using kyrut_test::BmpFile;
using kyrut_test::WriteBmp;

struct ValidCase {
    const char* name;
    BmpFile file;
    std::vector<std::uint32_t> expected;  // 0xRRGGBBAA, rows top-down
};

// Opaque and fully transparent shorthands for the expected pixels.
inline std::uint32_t Opaque(std::uint32_t rgb) { return rgb << 8 | 0xff; }
constexpr std::uint32_t kClear = 0;

// Palette colours, all distinct, none black.
constexpr std::uint32_t kP0 = 0x102030, kP1 = 0xa0b0c0, kP2 = 0x33cc66, kP3 = 0xfe0102;

inline BmpFile Header(std::uint32_t headerSize, std::int32_t width, std::int32_t height,
                      std::uint32_t bitCount, std::uint32_t compression = 0) {
    BmpFile file;
    file.headerSize = headerSize;
    file.width = width;
    file.height = height;
    file.bitCount = bitCount;
    file.compression = compression;
    return file;
}

// One case per header version, depth, compression and row order.
inline std::vector<ValidCase> ValidCases() {
    std::vector<ValidCase> cases;
    const auto add = [&cases](const char* name, BmpFile file, std::vector<unsigned char> pixels,
                              std::vector<std::uint32_t> expected) {
        file.pixels = std::move(pixels);
        cases.push_back({name, std::move(file), std::move(expected)});
    };
    const std::vector<std::uint32_t> rgbRows = {Opaque(0xffffff), Opaque(0x000000),
                                                Opaque(0x808080), Opaque(0xff0000),
                                                Opaque(0x00ff00), Opaque(0x0000ff)};
    // Rows of 3 pixels are 9 bytes, padded to 12; bottom row first.
    add("os2-24bit-bottom-up", Header(12, 3, 2, 24),
        {0,    0,    0xff, 0, 0xff, 0, 0xff, 0,    0,    0, 0, 0,
         0xff, 0xff, 0xff, 0, 0,    0, 0x80, 0x80, 0x80, 0, 0, 0},
        rgbRows);
    add("info-24bit-top-down", Header(40, 3, -2, 24),
        {0xff, 0xff, 0xff, 0, 0,    0, 0x80, 0x80, 0x80, 0, 0, 0,
         0,    0,    0xff, 0, 0xff, 0, 0xff, 0,    0,    0, 0, 0},
        rgbRows);
    add("v5-24bit-top-down", Header(124, 3, -2, 24),
        {0xff, 0xff, 0xff, 0, 0,    0, 0x80, 0x80, 0x80, 0, 0, 0,
         0,    0,    0xff, 0, 0xff, 0, 0xff, 0,    0,    0, 0, 0},
        rgbRows);
    {
        BmpFile file = Header(40, 1, 2, 24);
        file.keepBytes = 14 + 40 + 4 + 3;  // the last row without its one byte of padding
        add("info-24bit-last-row-unpadded", file, {1, 2, 3, 0, 4, 5, 6, 0},
            {Opaque(0x060504), Opaque(0x030201)});
    }

    {  // 10 one-bit pixels 1011001110 span two bytes
        BmpFile file = Header(40, 10, 1, 1);
        file.palette = {kP0, kP1};
        add("info-1bit", file, {0xb3, 0x80, 0, 0},
            {Opaque(kP1), Opaque(kP0), Opaque(kP1), Opaque(kP1), Opaque(kP0), Opaque(kP0),
             Opaque(kP1), Opaque(kP1), Opaque(kP1), Opaque(kP0)});
    }
    {  // indices 3 2 1 0 3
        BmpFile file = Header(40, 5, 1, 2);
        file.palette = {kP0, kP1, kP2, kP3};
        add("info-2bit", file, {0xe4, 0xc0, 0, 0},
            {Opaque(kP3), Opaque(kP2), Opaque(kP1), Opaque(kP0), Opaque(kP3)});
    }
    {  // three colours; index 5 lies past them and reads as black
        BmpFile file = Header(40, 3, 1, 4);
        file.coloursUsed = 3;
        file.palette = {kP0, kP1, kP2};
        add("info-4bit-short-palette", file, {0x25, 0x00, 0, 0},
            {Opaque(kP2), Opaque(0), Opaque(kP0)});
    }
    {  // a 1-bit file whose palette claims four colours: the pixels follow all four
        BmpFile file = Header(40, 2, 1, 1);
        file.coloursUsed = 4;
        file.palette = {kP0, kP1, kP2, kP3};
        add("info-1bit-extra-palette", file, {0x40, 0, 0, 0}, {Opaque(kP0), Opaque(kP1)});
    }
    {  // an 8-bit palette of 300 entries: the last 44 are never used
        BmpFile file = Header(40, 2, 1, 8);
        file.coloursUsed = 300;
        file.palette.assign(300, 0xffffff);
        file.palette[0] = kP0;
        file.palette[255] = kP3;
        add("info-8bit-palette-over-256", file, {0xff, 0x00, 0, 0}, {Opaque(kP3), Opaque(kP0)});
    }
    {  // filler (0xee) between the palette and the pixels, which the offset skips
        BmpFile file = Header(40, 3, 2, 8);
        file.coloursUsed = 2;
        file.palette = {kP0, kP1};
        file.gap = 5;
        add("info-8bit-gap-before-pixels", file, {1, 0, 7, 0, 0, 1, 1, 0},
            {Opaque(kP0), Opaque(kP1), Opaque(kP1), Opaque(kP1), Opaque(kP0), Opaque(0)});
    }
    {  // 3-byte palette entries, fewer than 256, the pixels right after them
        BmpFile file = Header(12, 2, 2, 8);
        file.palette = {kP0, kP1, kP2};
        add("os2-8bit-short-palette", file, {2, 1, 0, 0, 0, 9, 0, 0},
            {Opaque(kP0), Opaque(0), Opaque(kP2), Opaque(kP1)});
    }
    {
        BmpFile file = Header(64, 2, 1, 4);
        file.coloursUsed = 2;
        file.palette = {kP0, kP1};
        add("os2v2-4bit", file, {0x10, 0, 0, 0}, {Opaque(kP1), Opaque(kP0)});
    }

    // Levels scale as round(v * 255 / (2^n - 1)), which neither truncation nor
    // bit replication gives for these: 5 bits 3, 24, 7 give 25, 197, 58 (not
    // 24, 198, 57); 6 bits 11 gives 45 (not 44). The top bit of 5-5-5 is unused.
    add("info-16bit-default-555", Header(40, 3, 1, 16), {0x00, 0x7c, 0x1f, 0x80, 0x07, 0x0f, 0, 0},
        {Opaque(0xff0000), Opaque(0x0000ff), Opaque(0x19c53a)});
    {
        BmpFile file = Header(40, 3, 1, 16, 3);
        file.trailingMasks = {0xf800, 0x07e0, 0x001f};
        add("info-16bit-bitfields-565", file, {0x00, 0xf8, 0x60, 0x01, 0x1f, 0x00, 0, 0},
            {Opaque(0xff0000), Opaque(0x002d00), Opaque(0x0000ff)});
    }
    {  // 4 bits a channel: 8 gives 136, 10 gives 170, 5 gives 85
        BmpFile file = Header(40, 2, 1, 16, 6);
        file.trailingMasks = {0x0f00, 0x00f0, 0x000f, 0xf000};
        add("info-16bit-alphabitfields-4444", file, {0x00, 0x8f, 0xa5, 0xf0},
            {0xff000088, 0x00aa55ff});
    }
    {  // 1-5-5-5 with the alpha bit in the mask
        BmpFile file = Header(108, 2, 1, 16, 3);
        file.headerMasks = {0x7c00, 0x03e0, 0x001f, 0x8000};
        add("v4-16bit-bitfields-1555", file, {0xff, 0x7f, 0x00, 0x80}, {0xffffff00, 0x000000ff});
    }
    add("info-32bit-rgb-is-opaque", Header(40, 2, 1, 32),
        {0x10, 0x20, 0x30, 0x00, 0x40, 0x50, 0x60, 0x7f}, {Opaque(0x302010), Opaque(0x605040)});
    {  // red in the low byte: masks in the header, no room for alpha
        BmpFile file = Header(52, 1, 1, 32, 3);
        file.headerMasks = {0x000000ff, 0x0000ff00, 0x00ff0000};
        add("v2-32bit-bitfields", file, {0x11, 0x22, 0x33, 0x44}, {Opaque(0x112233)});
    }
    {
        BmpFile file = Header(56, 1, 1, 32, 3);
        file.headerMasks = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
        add("v3-32bit-bitfields-alpha", file, {0x10, 0x20, 0x30, 0x80}, {0x30201080});
    }
    {  // 3 bits a channel: 3, 5, 7, 1 give 109, 182, 255, 36; bottom-up
        BmpFile file = Header(124, 1, 2, 32, 3);
        file.headerMasks = {0x007, 0x038, 0x1c0, 0xe00};
        add("v5-32bit-bitfields-3bit", file, {0xeb, 0x03, 0, 0, 0, 0, 0, 0},
            {0x00000000, 0x6db6ff24});
    }
    {  // without BITFIELDS the masks in the header do not count
        BmpFile file = Header(124, 1, 1, 32);
        file.headerMasks = {0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000};
        add("v5-32bit-rgb-ignores-masks", file, {0x10, 0x20, 0x30, 0x00}, {Opaque(0x302010)});
    }

    {  // bottom row up: a run, an absolute run with its pad byte, a jump one row
       // up, a single pixel, a jump right, end of bitmap before the top row
        BmpFile file = Header(40, 4, 5, 8, 1);
        file.coloursUsed = 4;
        file.palette = {kP0, kP1, kP2, kP3};
        // A line per row of commands, and per row of pixels.
        // clang-format off
        add("info-rle8", file,
            {0x03, 0x01, 0x00, 0x00,
             0x00, 0x03, 0x02, 0x03, 0x01, 0x00, 0x00, 0x02, 0x00, 0x01,
             0x01, 0x02, 0x00, 0x00,
             0x00, 0x02, 0x01, 0x00, 0x02, 0x00, 0x00, 0x01},
            {kClear, kClear, kClear, kClear,
             kClear, Opaque(kP0), Opaque(kP0), kClear,
             kClear, kClear, kClear, Opaque(kP2),
             Opaque(kP2), Opaque(kP3), Opaque(kP1), kClear,
             Opaque(kP1), Opaque(kP1), Opaque(kP1), kClear});
        // clang-format on
    }
    {  // an alternating run, then five nibbles given one by one (index 7 is
       // past the palette) in three bytes and a pad byte
        BmpFile file = Header(40, 5, 2, 4, 2);
        file.coloursUsed = 3;
        file.palette = {kP0, kP1, kP2};
        add("info-rle4", file,
            {0x05, 0x12, 0x00, 0x00, 0x00, 0x05, 0x01, 0x27, 0x00, 0x00, 0x00, 0x01},
            {Opaque(kP0), Opaque(kP1), Opaque(kP2), Opaque(0), Opaque(kP0), Opaque(kP1),
             Opaque(kP2), Opaque(kP1), Opaque(kP2), Opaque(kP1)});
    }
    return cases;
}

}  // namespace bmp_test

#endif
