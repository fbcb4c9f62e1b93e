#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

#include "PngTestFile.h"
#include "PngTestTarget.h"
#include "PngUnfilterPaths.h"
#include "XOBLoadErrorDetail.h"
#include "XOBPngAdam7.h"
#include "XOBPngDecoder.h"
#include "XOBPngOracleDecoder.h"
#include "XOBPngStreamedDecode.h"
#include "XOBPngUnfilter.h"

// Images whose rows are a few bytes long are unfiltered and expanded a band
// of many rows at a time, and wider ones a row or a few at a time: both ways
// must give what libpng gives, for every colour type and bit depth, every
// filter type after every other, plain and interlaced, inflated whole and in
// pieces, on every unfilter path.
namespace {

using png_test::Bytes;
using png_test::Chunk;

struct Format {
    int mColorType;
    int mBitDepth;
};

constexpr Format kFormats[] = {
    {0, 1}, {0, 2}, {0, 4},  {0, 8}, {0, 16}, {3, 1}, {3, 2},  {3, 4},
    {3, 8}, {4, 8}, {4, 16}, {2, 8}, {2, 16}, {6, 8}, {6, 16},
};

int BitsPerPixel(const Format& format) {
    const int channels[] = {1, 0, 3, 1, 2, 0, 4};
    return channels[format.mColorType] * format.mBitDepth;
}

std::size_t RowBytes(const Format& format, std::uint32_t width) {
    return (std::size_t{width} * BitsPerPixel(format) + 7) / 8;
}

// The image data of a `width` x `height` image: every row, of every pass
// when interlaced, random bytes after a random filter type.
Bytes FilteredRows(const Format& format, std::uint32_t width, std::uint32_t height, bool interlaced,
                   std::mt19937& random) {
    static constexpr XOBPngAdam7Pass kWhole = {0, 0, 1, 1};
    Bytes rows;
    for (int p = 0; p < (interlaced ? 7 : 1); ++p) {
        const XOBPngAdam7Pass& pass = interlaced ? kXOBPngAdam7Passes[p] : kWhole;
        const std::uint32_t passWidth = pass.Width(width);
        if (passWidth == 0) continue;
        for (std::uint32_t y = 0; y < pass.Height(height); ++y) {
            rows.push_back(static_cast<unsigned char>(random() % 5));
            for (std::size_t i = 0; i < RowBytes(format, passWidth); ++i) {
                rows.push_back(static_cast<unsigned char>(random()));
            }
        }
    }
    return rows;
}

// A palette of every colour the depth can index, some of them translucent.
std::vector<Bytes> PaletteChunks(int bitDepth, std::mt19937& random) {
    Bytes palette, alpha;
    for (int i = 0; i < 1 << bitDepth; ++i) {
        for (int c = 0; c < 3; ++c) palette.push_back(static_cast<unsigned char>(random()));
        alpha.push_back(static_cast<unsigned char>(i % 3 == 0 ? random() : 255));
    }
    return {Chunk("PLTE", palette), Chunk("tRNS", alpha)};
}

Bytes NarrowFile(const Format& format, std::uint32_t width, std::uint32_t height, bool interlaced,
                 std::mt19937& random) {
    std::vector<Bytes> chunks = {
        png_test::Header(width, height, format.mBitDepth, format.mColorType, interlaced ? 1 : 0)};
    if (format.mColorType == 3) {
        for (const Bytes& chunk : PaletteChunks(format.mBitDepth, random)) chunks.push_back(chunk);
    }
    const Bytes rows = FilteredRows(format, width, height, interlaced, random);
    chunks.push_back(Chunk("IDAT", png_test::ZlibCompress(rows, Z_BEST_SPEED)));
    chunks.push_back(Chunk("IEND", {}));
    return png_test::File(chunks);
}

// The file decodes on every unfilter path to libpng's pixels.
void ExpectLibpngPixels(const Bytes& file) {
    PngTestTarget libpng;
    ASSERT_EQ(XOBDecodePngOracle(file.data(), file.size(), XOBImageLimits(), libpng),
              XOBImageLoadError::kNone)
        << XOBLoadErrorDetail();
    for (XOBPngUnfilterPath path : AvailablePngUnfilterPaths()) {
        SCOPED_TRACE(testing::Message() << "path " << static_cast<int>(path));
        XOBUsePngUnfilterPath(path);
        PngTestTarget target;
        ASSERT_EQ(XOBDecodePng(file.data(), file.size(), XOBImageLimits(), target),
                  XOBImageLoadError::kNone)
            << XOBLoadErrorDetail();
        ASSERT_EQ(target.mPixels.size(), libpng.mPixels.size());
        std::size_t first = 0;
        while (first < libpng.mPixels.size() && target.mPixels[first] == libpng.mPixels[first]) {
            ++first;
        }
        EXPECT_EQ(first, libpng.mPixels.size()) << "first difference in pixel " << first / 4;
    }
    XOBUsePngUnfilterPath(XOBBestPngUnfilterPath());
}

// Widths whose rows take from one byte to just past the longest row that
// goes in bands (16 bytes), and enough rows that rows of one byte fill
// more than one band of 8 KiB.
TEST(PngNarrowImages, EveryFormatAndFilterMatchesLibpngInBandsAndRows) {
    std::mt19937 random(5150);
    for (const Format& format : kFormats) {
        const auto widest = static_cast<std::uint32_t>(16 * 8 / BitsPerPixel(format));
        std::vector<std::uint32_t> widths = {1, 2, 3, widest, widest + 1};
        if (widest <= 3) widths = {1, widest, widest + 1};
        for (std::uint32_t width : widths) {
            for (bool interlaced : {false, true}) {
                SCOPED_TRACE(testing::Message() << "colour type " << format.mColorType << ", depth "
                                                << format.mBitDepth << ", width " << width << " ("
                                                << RowBytes(format, width) << " bytes a row)"
                                                << (interlaced ? ", interlaced" : ""));
                ExpectLibpngPixels(NarrowFile(format, width, 9000, interlaced, random));
            }
        }
    }
}

// Filtered rows too long to inflate whole go a piece at a time, the pieces'
// ends falling inside bands; RGBA8 rows are unfiltered straight into the
// pixels.
TEST(PngNarrowImages, TallImagesInflatedInPiecesMatchLibpng) {
    // Rows of 4 bytes and more: fewer would pass the limit of 1,000,000 rows.
    struct Case {
        Format mFormat;
        std::uint32_t mWidth;
        std::uint32_t mRowsPastWhole;  // rows past the most that is inflated whole
    };
    const Case cases[] = {{{0, 8}, 4, 1001}, {{6, 8}, 2, 501}, {{3, 4}, 7, 2001}, {{6, 16}, 1, 3}};
    std::mt19937 random(6061);
    for (const Case& c : cases) {
        const std::size_t filteredRow = RowBytes(c.mFormat, c.mWidth) + 1;
        const auto height = static_cast<std::uint32_t>(kXOBPngWholeInflateMaxBytes / filteredRow +
                                                       c.mRowsPastWhole);
        SCOPED_TRACE(testing::Message()
                     << "colour type " << c.mFormat.mColorType << ", depth " << c.mFormat.mBitDepth
                     << ", " << c.mWidth << " x " << height);
        ExpectLibpngPixels(NarrowFile(c.mFormat, c.mWidth, height, false, random));
    }
}

}  // namespace
