/*
 * Checks how XOBPngRowExpander turns one row of raw samples into RGBA bytes, with no file,
 * inflating or unfiltering involved. Small helpers fill in the header, transparent colour and
 * palette that parsing would give, and can be nested because they take and return the chunks by
 * value. One table of rows and expected pixels serves two tests, the expansion itself and the
 * identity query, while a third runs through all 16-bit sample values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "XOBPngRowExpander.h"

namespace {

using Bytes = std::vector<unsigned char>;

XOBPngChunks Chunks(XOBPngColorType type, int bitDepth, std::uint32_t width) {
    XOBPngChunks chunks;
    chunks.mHeader.mWidth = width;
    chunks.mHeader.mHeight = 1;
    chunks.mHeader.mBitDepth = bitDepth;
    chunks.mHeader.mColorType = type;
    return chunks;
}

// The key is given at the image's own bit depth, not scaled to 8 bits: a 2-bit gray key of 1
// matches sample 1, which expands to 85. Gray uses only `a`; RGB uses all three.
XOBPngChunks Keyed(XOBPngChunks chunks, std::uint16_t a, std::uint16_t b = 0, std::uint16_t c = 0) {
    chunks.mHasTransparentColor = true;
    chunks.mTransparentColor[0] = a;
    chunks.mTransparentColor[1] = b;
    chunks.mTransparentColor[2] = c;
    return chunks;
}

// Entries are RGBA and must have four bytes each, since four are read from every one. The size is
// set to the number given, which lets the cases use indices past the palette's end.
XOBPngChunks WithPalette(XOBPngChunks chunks, const std::vector<Bytes>& entries) {
    chunks.mPaletteSize = static_cast<int>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        for (int k = 0; k < 4; ++k) chunks.mPalette[i][k] = entries[i][k];
    }
    return chunks;
}

// Expands one row into a buffer with 8 guard bytes of 0x5a after the pixels, checks that they
// survived, and returns the pixels alone. With width 3, the pixels take bytes 0 to 11 and the
// guard 12 to 19.
Bytes Expand(const XOBPngChunks& chunks, const Bytes& row) {
    const XOBPngRowExpander expander(chunks);
    Bytes rgba(std::size_t{chunks.mHeader.mWidth} * 4 + 8, 0x5a);
    expander.Expand(row.data(), rgba.data(), chunks.mHeader.mWidth);
    // Nothing past the row's pixels may change.
    EXPECT_EQ(Bytes(rgba.end() - 8, rgba.end()), Bytes(8, 0x5a));
    rgba.resize(rgba.size() - 8);
    return rgba;
}

// mRow has no filter type byte and must hold the whole row for the width in mChunks, rounded up to
// bytes: 10 pixels of 1 bit take 2 bytes, the last 6 bits unused.
struct Case {
    std::string mName;
    XOBPngChunks mChunks;
    Bytes mRow;
    Bytes mRgba;
};

using T = XOBPngColorType;

const std::vector<Case>& Cases() {
    // Built once and shared by the tests. To trace a row, take gray2: 0x1b is 00 01 10 11 in
    // binary, giving 0, 85, 170 and 255, and the top bits of 0x40 give 85 again. Its key 1 clears
    // the alpha of both 85s.
    static const std::vector<Case> cases = {
        // Sub-byte samples run from the high bits down; a last byte is partly used.
        {"gray1", Chunks(T::kGray, 1, 10), {0xa5, 0xc0}, {255, 255, 255, 255, 0,   0,   0,   255,
                                                          255, 255, 255, 255, 0,   0,   0,   255,
                                                          0,   0,   0,   255, 255, 255, 255, 255,
                                                          0,   0,   0,   255, 255, 255, 255, 255,
                                                          255, 255, 255, 255, 255, 255, 255, 255}},
        {"gray2 keyed",
         Keyed(Chunks(T::kGray, 2, 5), 1),
         {0x1b, 0x40},
         {0, 0, 0, 255, 85, 85, 85, 0, 170, 170, 170, 255, 255, 255, 255, 255, 85, 85, 85, 0}},
        {"gray4 keyed",
         Keyed(Chunks(T::kGray, 4, 3), 15),
         {0x0f, 0x70},
         {0, 0, 0, 255, 255, 255, 255, 0, 119, 119, 119, 255}},
        {"gray8 keyed",
         Keyed(Chunks(T::kGray, 8, 3), 200),
         {200, 0, 201},
         {200, 200, 200, 0, 0, 0, 0, 255, 201, 201, 201, 255}},
        // The key is matched on all 16 bits, the gray rounded to the nearest level.
        {"gray16 keyed",
         Keyed(Chunks(T::kGray, 16, 3), 0x1280),
         {0x12, 0x80, 0x12, 0x7f, 0x12, 0x81},
         {0x12, 0x12, 0x12, 0, 0x12, 0x12, 0x12, 255, 0x12, 0x12, 0x12, 255}},
        {"gray16 rounding",
         Chunks(T::kGray, 16, 3),
         {0x00, 0x80, 0x00, 0x81, 0xff, 0x00},
         {0, 0, 0, 255, 1, 1, 1, 255, 254, 254, 254, 255}},
        {"gray+alpha8",
         Chunks(T::kGrayAlpha, 8, 2),
         {10, 20, 30, 40},
         {10, 10, 10, 20, 30, 30, 30, 40}},
        {"gray+alpha16",
         Chunks(T::kGrayAlpha, 16, 1),
         {0xab, 0xcd, 0x00, 0x80},
         {0xab, 0xab, 0xab, 0}},
        // Pixels are read as words reaching into the next one; alpha must not
        // take that byte, and the last one must not be read past the row.
        {"rgb8",
         Chunks(T::kRgb, 8, 3),
         {1, 2, 3, 0, 5, 6, 7, 8, 0},
         {1, 2, 3, 255, 0, 5, 6, 255, 7, 8, 0, 255}},
        {"rgb8, one pixel", Chunks(T::kRgb, 8, 1), {9, 0, 254}, {9, 0, 254, 255}},
        {"rgb8 keyed",
         Keyed(Chunks(T::kRgb, 8, 3), 4, 5, 6),
         {4, 5, 6, 4, 5, 7, 6, 5, 4},
         {4, 5, 6, 0, 4, 5, 7, 255, 6, 5, 4, 255}},
        {"rgb16 keyed",
         Keyed(Chunks(T::kRgb, 16, 2), 0x0102, 0x0304, 0x0506),
         {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 7},
         {1, 3, 5, 0, 1, 3, 5, 255}},
        {"rgba8", Chunks(T::kRgba, 8, 2), {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"rgba16",
         Chunks(T::kRgba, 16, 1),
         {0xff, 0xff, 0x7f, 0x7f, 0x80, 0x80, 0x00, 0x7f},
         {255, 127, 128, 0}},
        // Indices past the palette read opaque black; tRNS may cover fewer entries.
        {"palette2",
         WithPalette(Chunks(T::kPalette, 2, 4), {{9, 8, 7, 100}, {6, 5, 4, 255}}),
         {0x1b},
         {9, 8, 7, 100, 6, 5, 4, 255, 0, 0, 0, 255, 0, 0, 0, 255}},
        {"palette8",
         WithPalette(Chunks(T::kPalette, 8, 3), {{1, 2, 3, 0}}),
         {0, 1, 255},
         {1, 2, 3, 0, 0, 0, 0, 255, 0, 0, 0, 255}},
        {"palette1",
         WithPalette(Chunks(T::kPalette, 1, 9), {{1, 1, 1, 1}, {2, 2, 2, 2}}),
         {0x80, 0x80},
         {2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
          1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2}},
        {"palette4",
         WithPalette(Chunks(T::kPalette, 4, 3), {{1, 1, 1, 255}, {2, 2, 2, 2}}),
         {0x10, 0xf0},
         {2, 2, 2, 2, 1, 1, 1, 255, 0, 0, 0, 255}},
    };
    return cases;
}

TEST(PngRowExpander, GivesTheRgbaOfEveryColourTypeAndDepth) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.mName);
        EXPECT_EQ(Expand(c.mChunks, c.mRow), c.mRgba);
    }
}

// Every 16-bit value, against round(v * 255 / 65535), for colour and alpha.
TEST(PngRowExpander, RoundsEverySixteenBitSampleToTheNearestLevel) {
    // An RGBA pixel has four samples, so 16384 pixels hold each 16-bit value exactly once.
    const std::uint32_t pixels = 65536 / 4;
    Bytes row;
    for (std::uint32_t v = 0; v < 65536; ++v) {
        // PNG stores 16-bit samples with the high byte first.
        row.push_back(static_cast<unsigned char>(v >> 8));
        row.push_back(static_cast<unsigned char>(v));
    }
    const Bytes rgba = Expand(Chunks(T::kRgba, 16, pixels), row);
    for (std::uint32_t v = 0; v < 65536; ++v) {
        // One byte comes out per sample, in order, so value v lands at index v; those with v % 4
        // == 3 are alpha. Adding 32767, half the divisor, rounds to the nearest level: 128 gives
        // 65407 / 65535 = 0, and 129 gives 65662 / 65535 = 1. The largest sum, 16744192, fits in
        // 32 bits.
        ASSERT_EQ(rgba[v], (v * 255 + 32767) / 65535) << "value " << v;
    }
}

// Identity means that a row's bytes already are its RGBA pixels. Colour type alone does not decide
// it: 16-bit RGBA has the same channels but takes eight bytes a pixel, so the depth counts too.
TEST(PngRowExpander, OnlyRgba8RowsAreTheirOwnPixels) {
    for (const Case& c : Cases()) {
        const XOBPngHeader& header = c.mChunks.mHeader;
        EXPECT_EQ(XOBPngRowExpander(c.mChunks).IsIdentity(),
                  header.mColorType == T::kRgba && header.mBitDepth == 8)
            << c.mName;
    }
}

}  // namespace
