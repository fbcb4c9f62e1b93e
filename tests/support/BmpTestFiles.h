#ifndef BMP_TEST_FILES_H
#define BMP_TEST_FILES_H

#include <cstdint>
#include <string>
#include <vector>

#include "KYRUtBmpWriter.h"
#include "KYRUtImageFiles.h"
#include "XOBBmpHuffmanCodes.h"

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

inline void PutLittleEndian16(std::vector<unsigned char>& out, int value) {
    kyrut_test::Put(out, static_cast<std::uint32_t>(value) & 0xffff, 2);
}

// Bits written as '0' and '1', high bit first, the last byte padded with 0s.
inline std::vector<unsigned char> PackBits(const std::string& bits) {
    std::vector<unsigned char> bytes((bits.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (bits[i] == '1') bytes[i / 8] |= static_cast<unsigned char>(0x80 >> (i % 8));
    }
    return bytes;
}

// A 1-bit image as fax runs see it: each row's pixels, 0 white, 1 black.
using BitRows = std::vector<std::vector<int>>;

// The code of a run from the standard's tables.
inline const char* HuffmanCode(bool white, int run) {
    for (const XOBBmpHuffmanCode& code : white ? kXOBBmpWhiteCodes : kXOBBmpBlackCodes) {
        if (code.mRun == run) return code.mBits;
    }
    for (const XOBBmpHuffmanCode& code : kXOBBmpSharedMakeUpCodes) {
        if (code.mRun == run) return code.mBits;
    }
    return "";
}

// Modified Huffman coding of a row, the encoder's side: runs from white, a
// run of 2560 and more as make-up codes of 2560, then one make-up code of the
// remaining multiple of 64, then a terminating code. As '0' and '1'.
inline std::string HuffmanRowBits(const std::vector<int>& row) {
    std::string bits;
    bool white = true;
    std::size_t x = 0;
    do {
        std::size_t end = x;
        while (end < row.size() && (row[end] == 0) == white) ++end;
        int run = static_cast<int>(end - x);
        for (; run >= 2560; run -= 2560) bits += HuffmanCode(white, 2560);
        if (run >= 64) bits += HuffmanCode(white, run / 64 * 64);
        bits += HuffmanCode(white, run % 64);
        white = !white;
        x = end;
    } while (x < row.size());
    return bits;
}

// `rows` coded one after another. `endOfLines` puts an end of line, after
// `fill` 0 bits, before every row; `endOfData` ends with six ends of line.
inline std::vector<unsigned char> HuffmanStream(const BitRows& rows, bool endOfLines,
                                                bool endOfData, int fill = 0) {
    std::string bits;
    for (const std::vector<int>& row : rows) {
        if (endOfLines) bits += std::string(fill, '0') + kXOBBmpHuffmanEndOfLine;
        bits += HuffmanRowBits(row);
    }
    if (endOfData) {
        for (int i = 0; i < 6; ++i) bits += kXOBBmpHuffmanEndOfLine;
    }
    return PackBits(bits);
}

// The pixels of `rows` in the colours of white and black, rows in order.
inline std::vector<std::uint32_t> PaletteRows(const BitRows& rows, std::uint32_t white,
                                              std::uint32_t black) {
    std::vector<std::uint32_t> pixels;
    for (const std::vector<int>& row : rows) {
        for (int bit : row) pixels.push_back(Opaque(bit ? black : white));
    }
    return pixels;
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

    // Masks of any width, scaled as round(v * 255 / (2^n - 1)).
    {  // 10-10-10-2, red low: red 1023, green 512, blue 1, alpha 2 give 255, 128,
       // 0, 170; then red 341 (85), the rest 0, alpha too
        BmpFile file = Header(124, 2, 1, 32, 3);
        file.headerMasks = {0x000003ff, 0x000ffc00, 0x3ff00000, 0xc0000000};
        std::vector<unsigned char> pixels;
        kyrut_test::Put(pixels, 1023 | 512u << 10 | 1u << 20 | 2u << 30, 4);
        kyrut_test::Put(pixels, 341, 4);
        add("v5-32bit-bitfields-10-10-10-2", file, pixels, {0xff8000aa, 0x55000000});
    }
    {  // 11-11-10 filling all 32 bits: 2047, 1000, 3 give 255, 125, 1; 1, 0, 700
       // give 0, 0, 174
        BmpFile file = Header(40, 2, 1, 32, 3);
        file.trailingMasks = {0xffe00000, 0x001ffc00, 0x000003ff};
        std::vector<unsigned char> pixels;
        kyrut_test::Put(pixels, 2047u << 21 | 1000u << 10 | 3u, 4);
        kyrut_test::Put(pixels, 1u << 21 | 700u, 4);
        add("info-32bit-bitfields-11-11-10", file, pixels, {Opaque(0xff7d01), Opaque(0x0000ae)});
    }
    {  // 8-12-8-4: 0x80, 0x800, 0x7f, 3 give 128, 128, 127, 51
        BmpFile file = Header(108, 1, 1, 32, 3);
        file.headerMasks = {0x0ff00000, 0x000fff00, 0x000000ff, 0xf0000000};
        std::vector<unsigned char> pixels;
        kyrut_test::Put(pixels, 3u << 28 | 0x80u << 20 | 0x800u << 8 | 0x7f, 4);
        add("v4-32bit-bitfields-8-12-8-4", file, pixels, {0x80807f33});
    }
    {  // 1-9-2-4, alpha high: red 1, green 300, blue 1, alpha 9 give 255, 150,
       // 85, 153
        BmpFile file = Header(40, 1, 1, 16, 6);
        file.trailingMasks = {0x0800, 0x07fc, 0x0003, 0xf000};
        std::vector<unsigned char> pixels;
        kyrut_test::Put(pixels, 9u << 12 | 1u << 11 | 300u << 2 | 1u, 2);
        pixels.insert(pixels.end(), {0, 0});
        add("info-16bit-alphabitfields-1-9-2-4", file, pixels, {0xff965599});
    }
    {  // 3-10-3: 5, 700, 2 give 182, 174, 73
        BmpFile file = Header(56, 1, 1, 16, 3);
        file.headerMasks = {0xe000, 0x1ff8, 0x0007, 0};
        std::vector<unsigned char> pixels;
        kyrut_test::Put(pixels, 5u << 13 | 700u << 3 | 2u, 2);
        pixels.insert(pixels.end(), {0, 0});
        add("v3-16bit-bitfields-3-10-3", file, pixels, {Opaque(0xb6ae49)});
    }
    {  // no blue mask: blue reads 0
        BmpFile file = Header(40, 1, 1, 16, 3);
        file.trailingMasks = {0xff00, 0x00ff, 0};
        add("info-16bit-bitfields-no-blue", file, {0x34, 0x12, 0, 0}, {Opaque(0x123400)});
    }

    // OS/2 2.x headers cut after any field: those left out read as 0, so the
    // palette is as long as the space before the pixels allows. The full one
    // carries units, recording, rendering (error diffusion), two halftoning
    // sizes, the RGB colour encoding and an identifier, all read past.
    const struct {
        const char* name;
        std::uint32_t size;
    } os2Headers[] = {{"os2v2-16-byte-header", 16},
                      {"os2v2-20-byte-header", 20},
                      {"os2v2-24-byte-header", 24},
                      {"os2v2-36-byte-header", 36},
                      {"os2v2-46-byte-header", 46},
                      {"os2v2-60-byte-header", 60},
                      {"os2v2-64-byte-header-with-halftoning", 64}};
    for (const auto& os2 : os2Headers) {
        BmpFile file = Header(os2.size, 3, 2, 8);
        file.palette = {kP0, kP1, kP2};
        if (os2.size == 64) file.headerMasks = {0, 0x00010000, 5, 7, 0, 0x12345678};
        add(os2.name, file, {2, 0, 1, 0, 1, 1, 0, 0},
            {Opaque(kP1), Opaque(kP1), Opaque(kP0), Opaque(kP2), Opaque(kP0), Opaque(kP1)});
    }

    {  // a PNG in place of the pixels, its rows top-down whatever the height's
       // sign; the bit count is 0, as writers give it
        const std::vector<std::uint32_t> colours = {0xff000080, 0x00ff00ff, 0x0000ffff, 0x12345600};
        BmpFile file = Header(124, 2, 2, 0, 5);
        add("v5-embedded-png", file, kyrut_test::MakeRgbaPng(2, 2, colours), colours);
    }

    {  // 64 bits, s2.13 linear light: 1.0 is 255; 0.5 is 188 in sRGB; 1753
       // (0.214) is 127; 100 is 29; alpha 0.5 is 128; below 0 reads as 0,
       // above 1 as 255
        std::vector<unsigned char> pixels;
        for (int sample : {0, 4096, 8192, 8192, 1753, -100, 12000, 4096, 100, 8192, 0, -5}) {
            PutLittleEndian16(pixels, sample);
        }
        add("info-64bit-linear", Header(40, 3, 1, 64), pixels,
            {0xffbc00ff, 0xff007f80, 0x00ff1d00});
    }

    {  // RLE24 under a 64-byte header, bottom row up: a run, three pixels
       // given one by one with their pad byte (the third past the row's end),
       // end of line, a jump one row up and two right, a run, end of bitmap
        BmpFile file = Header(64, 4, 3, 24, 4);
        // clang-format off
        add("os2v2-rle24", file,
            {0x02, 0x30, 0x20, 0x10,
             0x00, 0x03, 0x01, 0x02, 0x03, 0xaa, 0xbb, 0xcc, 0x00, 0x00, 0x00, 0x00,
             0x00, 0x00,
             0x00, 0x02, 0x02, 0x01,
             0x02, 0xff, 0x00, 0x00,
             0x00, 0x01},
            {kClear, kClear, Opaque(0x0000ff), Opaque(0x0000ff),
             kClear, kClear, kClear, kClear,
             Opaque(0x102030), Opaque(0x102030), Opaque(0x030201), Opaque(0xccbbaa)});
        // clang-format on
    }
    {  // a 40-byte header whose 24 bits leave compression 4 only the OS/2
       // meaning; the run passes the row's end and is cut there
        BmpFile file = Header(40, 2, 1, 24, 4);
        add("info-rle24-run-past-the-row", file, {0x05, 0x03, 0x02, 0x01, 0x00, 0x01},
            {Opaque(0x010203), Opaque(0x010203)});
    }

    {  // RLE8 rows of 6 pixels written as 8, the two extra cut off (a run, and
       // pixels given one by one), then a jump past the top that ends it
        BmpFile file = Header(40, 6, 3, 8, 1);
        file.palette = {kP0, kP1, kP2};
        // clang-format off
        add("info-rle8-runs-past-the-row", file,
            {0x08, 0x01, 0x00, 0x00,
             0x02, 0x02, 0x00, 0x06, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,
             0x00, 0x02, 0x00, 0x05},
            {kClear, kClear, kClear, kClear, kClear, kClear,
             Opaque(kP2), Opaque(kP2), Opaque(kP0), Opaque(kP1), Opaque(kP0), Opaque(kP1),
             Opaque(kP1), Opaque(kP1), Opaque(kP1), Opaque(kP1), Opaque(kP1), Opaque(kP1)});
        // clang-format on
    }

    // Huffman 1D. White is index 0, black index 1.
    {  // written by hand from the tables: white 3 (1000), black 2 (11), white 3
       // (1000), padded with 0 bits
        BmpFile file = Header(64, 8, 1, 1, 3);
        file.palette = {kP0, kP1};
        add("os2v2-huffman-by-hand", file, {0x8e, 0x00},
            {Opaque(kP0), Opaque(kP0), Opaque(kP0), Opaque(kP1), Opaque(kP1), Opaque(kP0),
             Opaque(kP0), Opaque(kP0)});
    }
    {  // a white run of 5120 in a row of 8: two make-up codes of 2560 and a
       // terminating code of 0, the run cut at the row's end
        BmpFile file = Header(64, 8, 1, 1, 3);
        file.palette = {kP0, kP1};
        add("os2v2-huffman-run-past-the-row", file,
            PackBits(std::string(HuffmanCode(true, 2560)) + HuffmanCode(true, 2560) +
                     HuffmanCode(true, 0)),
            std::vector<std::uint32_t>(8, Opaque(kP0)));
    }
    {  // short runs of both colours, rows that start black and end either way;
       // bottom row first, no ends of line
        const BitRows rows = {
            {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
            {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
            {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
            {0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1},
        };
        BmpFile file = Header(64, 28, 4, 1, 3);
        file.palette = {kP2, kP3};
        const BitRows topDown(rows.rbegin(), rows.rend());
        add("os2v2-huffman-short-runs", file, HuffmanStream(rows, false, false),
            PaletteRows(topDown, kP2, kP3));
    }
    {  // rows of 5000: make-up codes of each colour, the shared ones and chains
       // of 2560; ends of line after fill bits, six at the end; top-down
        BitRows rows(3, std::vector<int>(5000, 0));
        for (int x = 2700; x < 5000; ++x) rows[0][x] = 1;
        for (int x = 0; x < 5000; ++x) rows[1][x] = x < 64 || (x >= 1800 && x < 1830) ? 1 : 0;
        for (int x = 1000; x < 4900; ++x) rows[2][x] = 1;
        BmpFile file = Header(64, 5000, -3, 1, 3);
        file.palette = {kP0, kP1};
        add("os2v2-huffman-long-runs", file, HuffmanStream(rows, true, true, 5),
            PaletteRows(rows, kP0, kP1));
    }
    {  // rows of three, most of them a group of codes, some black first, most
       // with an end of line after them: enough rows that the decoder takes
       // them a row to a look-up; top-down
        BitRows rows;
        std::string bits;
        for (int y = 0; y < 64; ++y) {
            rows.push_back({y % 5 == 0 ? 1 : 0, y % 3 == 0 ? 1 : 0, 0});
            bits += HuffmanRowBits(rows.back());
            if (y % 4 != 3) bits += kXOBBmpHuffmanEndOfLine;
        }
        BmpFile file = Header(64, 3, -64, 1, 3);
        file.palette = {kP2, kP3};
        add("os2v2-huffman-narrow-rows", file, PackBits(bits), PaletteRows(rows, kP2, kP3));
    }
    {  // a 40-byte header at 1 bit: compression 3 can only be Huffman 1D. Two
       // rows of four; ends of line, the second row ended early by one, then
       // the end of the data before the third row: the rest stays clear
        BmpFile file = Header(40, 4, -3, 1, 3);
        file.palette = {kP0, kP1};
        const std::string eol = kXOBBmpHuffmanEndOfLine;
        // white 0, black 2, white 2; white 1, black 1; two ends of line
        const std::string bits =
            eol + "00110101" + "11" + "0111" + eol + "000111" + "010" + eol + eol;
        add("info-huffman-early-ends", file, PackBits(bits),
            {Opaque(kP1), Opaque(kP1), Opaque(kP0), Opaque(kP0), Opaque(kP0), Opaque(kP1), kClear,
             kClear, kClear, kClear, kClear, kClear});
    }
    return cases;
}

}  // namespace bmp_test

#endif
