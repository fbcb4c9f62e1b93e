#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "PngTestFile.h"
#include "PngTestTarget.h"
#include "PngUnfilterPaths.h"
#include "PngUnusualFiles.h"
#include "XOBLoadErrorDetail.h"
#include "XOBPngDecoder.h"
#include "XOBPngFormat.h"
#include "XOBPngStreamedDecode.h"
#include "XOBPngUnfilter.h"

namespace {

using png_test::Bytes;
using png_test::Chunk;
using png_test::File;
using png_test::Header;
using png_test::ImageChunks;
using png_test::PutUint32;
using png_test::Stored;
using png_test::ZlibCompress;

XOBImageLoadError Decode(const Bytes& file, PngTestTarget& target,
                         const XOBImageLimits& limits = XOBImageLimits()) {
    return XOBDecodePng(file.data(), file.size(), limits, target);
}

// Bytes of a w x h image whose pixels are `pixelBytes` wide, all different.
Bytes Pattern(std::size_t bytes) {
    Bytes pattern(bytes);
    for (std::size_t i = 0; i < bytes; ++i) pattern[i] = static_cast<unsigned char>(i * 7 + i / 5);
    return pattern;
}

Bytes Rgba(const Bytes& rgb) {
    Bytes rgba;
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    }
    return rgba;
}

// The filtered rows of an Adam7 image of whole-byte pixels, pass after pass.
Bytes InterlacedRows(const Bytes& pixels, std::uint32_t width, std::uint32_t height,
                     std::size_t pixelBytes) {
    static const std::uint32_t kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                                                {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
                                                {0, 1, 1, 2}};
    Bytes out;
    for (const auto& pass : kPasses) {
        for (std::uint32_t y = pass[1]; y < height; y += pass[3]) {
            if (pass[0] >= width) break;
            out.push_back(0);
            for (std::uint32_t x = pass[0]; x < width; x += pass[2]) {
                const std::size_t at = (std::size_t{y} * width + x) * pixelBytes;
                out.insert(out.end(), pixels.begin() + static_cast<long>(at),
                           pixels.begin() + static_cast<long>(at + pixelBytes));
            }
        }
    }
    return out;
}

Bytes Physical(std::uint32_t x, std::uint32_t y, unsigned char unit) {
    Bytes data;
    PutUint32(data, x);
    PutUint32(data, y);
    data.push_back(unit);
    return Chunk("pHYs", data);
}

// Plain images are inflated into their own pixel buffer, RGB ones into its
// end, RGBA ones into one a row of bytes longer, interlaced ones into a buffer
// of their own: every way writes every pixel byte, whatever the buffer held
// before.
TEST(PngDecode, WritesEveryPixelWhereverTheImageDataIsInflated) {
    const Bytes rgb = Pattern(5 * 3 * 3);
    const Bytes rgba = Rgba(rgb);
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"rgb in place", png_test::SimpleFile(5, 3, 8, 2, rgb)},
        {"rgba", png_test::SimpleFile(5, 3, 8, 6, rgba)},
        {"rgb interlaced",
         File({Header(5, 3, 8, 2, 1), Chunk("IDAT", ZlibCompress(InterlacedRows(rgb, 5, 3, 3))),
               Chunk("IEND", {})})},
    };
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        for (unsigned char fill : {0x00, 0xff}) {
            PngTestTarget target(fill);
            ASSERT_EQ(Decode(file, target), XOBImageLoadError::kNone);
            EXPECT_EQ(target.mAllocations, 1);
            EXPECT_EQ(target.mWidth, 5);
            EXPECT_EQ(target.mHeight, 3);
            EXPECT_EQ(target.mPixels, rgba);
        }
    }
}

// The rows of `pixels` filtered the way an encoder does, row y with
// types[y % types.size()], each after its filter-type byte.
Bytes FilterRows(const Bytes& pixels, std::size_t rowBytes, int stride,
                 const std::vector<unsigned>& types) {
    Bytes out;
    for (std::size_t y = 0; y * rowBytes < pixels.size(); ++y) {
        const unsigned type = types[y % types.size()];
        out.push_back(static_cast<unsigned char>(type));
        const unsigned char* row = pixels.data() + y * rowBytes;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const bool hasLeft = i >= static_cast<std::size_t>(stride);
            const int a = hasLeft ? row[i - stride] : 0;
            const int b = y > 0 ? row[i - rowBytes] : 0;
            const int c = y > 0 && hasLeft ? row[i - rowBytes - stride] : 0;
            const int p = a + b - c;
            const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            const int predictor[] = {0, a, b, (a + b) / 2,
                                     pa <= pb && pa <= pc ? a
                                     : pb <= pc           ? b
                                                          : c};
            out.push_back(static_cast<unsigned char>(row[i] - predictor[type]));
        }
    }
    return out;
}

// The 8-bit RGBA pixels that `samples`, the unfiltered rows of an image of
// the given colour type and depth (no tRNS), stand for; 16-bit samples
// rounded to the nearest 8-bit value.
Bytes ExpectedRgba(const Bytes& samples, int colorType, int bitDepth) {
    const int channels = colorType == 0 ? 1 : colorType == 4 ? 2 : colorType == 2 ? 3 : 4;
    const std::size_t sampleBytes = bitDepth / 8;
    std::vector<unsigned> values;
    for (std::size_t i = 0; i < samples.size(); i += sampleBytes) {
        const unsigned v = sampleBytes == 1 ? samples[i] : samples[i] << 8 | samples[i + 1];
        values.push_back(sampleBytes == 1 ? v : (v * 255 + 32767) / 65535);
    }
    Bytes rgba;
    for (std::size_t i = 0; i < values.size(); i += channels) {
        const auto at = [&](int k) { return static_cast<unsigned char>(values[i + k]); };
        const unsigned char alpha = channels % 2 == 0 ? at(channels - 1) : 255;
        if (channels <= 2) {
            rgba.insert(rgba.end(), {at(0), at(0), at(0), alpha});
        } else {
            rgba.insert(rgba.end(), {at(0), at(1), at(2), alpha});
        }
    }
    return rgba;
}

// A small plain image is inflated into its own pixel buffer, made longer
// than the pixels when its filtered rows (RGBA8, gray-alpha 16, RGB16,
// RGBA16), or they and the compressed data joined from several IDAT chunks,
// need it, and unfiltered in place. Rows are taken two at a time (an odd
// last row alone): every format, mix of filters and row count from one up,
// in one IDAT or split, gives the pixels whatever the buffer held, in a
// buffer trimmed back to exactly the pixels.
TEST(PngDecode, DecodesEveryMixOfFiltersAndRowCounts) {
    struct Format {
        int mColorType;
        int mBitDepth;
        int mPixelBytes;
    };
    const Format formats[] = {
        {6, 8, 4}, {4, 16, 4}, {2, 16, 6}, {6, 16, 8},  // filtered rows longer than the pixels
        {2, 8, 3}, {4, 8, 2},  {0, 16, 2},              // shorter
    };
    const std::vector<std::vector<unsigned>> mixes = {
        {4}, {3}, {1}, {2}, {0}, {0, 1, 2, 3, 4}, {4, 4, 1, 4, 3}, {2, 4, 0}};
    for (const Format& format : formats) {
        const int stride = format.mPixelBytes;
        for (std::uint32_t width : {1u, 2u, 3u, 7u}) {
            for (std::uint32_t height : {1u, 2u, 3u, 4u, 5u}) {
                for (const std::vector<unsigned>& mix : mixes) {
                    const Bytes samples = Pattern(std::size_t{width} * height * stride);
                    const Bytes stream =
                        ZlibCompress(FilterRows(samples, width * stride, stride, mix));
                    for (std::size_t piece : {std::size_t{0}, std::size_t{3}}) {
                        SCOPED_TRACE(testing::Message()
                                     << "colour type " << format.mColorType << ", depth "
                                     << format.mBitDepth << ", " << width << " x " << height
                                     << ", mix of " << mix.size() << " starting " << mix[0]
                                     << (piece ? ", split" : ""));
                        std::vector<Bytes> chunks = {
                            Header(width, height, format.mBitDepth, format.mColorType)};
                        for (const Bytes& chunk : ImageChunks(stream, piece)) {
                            chunks.push_back(chunk);
                        }
                        chunks.push_back(Chunk("IEND", {}));
                        const Bytes file = File(chunks);
                        const std::size_t pixelBytes = std::size_t{width} * height * 4;
                        // Split data is joined apart from the pixels.
                        const std::size_t inflated = std::size_t{height} * (width * stride + 1);
                        const std::size_t extra = inflated > pixelBytes ? inflated - pixelBytes : 0;
                        for (unsigned char fill : {0x00, 0xff}) {
                            PngTestTarget target(fill);
                            ASSERT_EQ(Decode(file, target), XOBImageLoadError::kNone);
                            EXPECT_EQ(target.mPixels,
                                      ExpectedRgba(samples, format.mColorType, format.mBitDepth));
                            EXPECT_EQ(target.mExtraBytes, extra);
                            EXPECT_EQ(target.mTrims, target.mExtraBytes > 0 ? 1 : 0);
                        }
                    }
                }
            }
        }
    }
}

// A plain image whose filtered rows are too long to inflate whole goes a
// piece of rows at a time, each piece unfiltered into the pixels before the
// next is inflated, RGBA8 rows straight into them, the row above a piece's
// first the last of the piece before. Every piece but the last holds the
// same even count of rows (108 here), so a mix of filters
// whose length shares no factor with it, its runs of Paeth taken four rows
// at a time, meets a piece's end at every phase; the last piece is short,
// odd or even. On every unfilter path, in one IDAT or in chunks that end
// inside rows: chunks short enough to be gathered for the inflater, and ones
// long enough to be read where they lie, the short one that ends the run then
// gathered.
TEST(PngDecode, LargeImagesDecodeAPieceOfRowsAtATime) {
    struct Case {
        int mColorType;
        int mStride;
        std::uint32_t mWidth;
        std::uint32_t mHeight;
    };
    // Rows of 2401 filtered bytes: 1747 of them pass kXOBPngWholeInflateMaxBytes.
    static_assert(std::size_t{1747} * 2401 > kXOBPngWholeInflateMaxBytes);
    const Case cases[] = {{6, 4, 600, 1749}, {6, 4, 600, 1850}, {2, 3, 800, 1747}};
    const std::vector<unsigned> mix = {4, 4, 4, 4, 3, 1, 4, 4, 2, 0, 4};
    const std::vector<XOBPngUnfilterPath> paths = AvailablePngUnfilterPaths();
    for (const Case& c : cases) {
        const std::size_t rowBytes = std::size_t{c.mWidth} * c.mStride;
        const Bytes samples = Pattern(rowBytes * c.mHeight);
        const Bytes stream = ZlibCompress(FilterRows(samples, rowBytes, c.mStride, mix));
        const Bytes expected = ExpectedRgba(samples, c.mColorType, 8);
        for (std::size_t piece : {std::size_t{0}, std::size_t{4099}, std::size_t{40000}}) {
            std::vector<Bytes> chunks = {Header(c.mWidth, c.mHeight, 8, c.mColorType)};
            for (const Bytes& chunk : ImageChunks(stream, piece)) chunks.push_back(chunk);
            chunks.push_back(Chunk("IEND", {}));
            const Bytes file = File(chunks);
            for (XOBPngUnfilterPath path : paths) {
                SCOPED_TRACE(testing::Message() << "colour type " << c.mColorType << ", "
                                                << c.mWidth << " x " << c.mHeight << ", chunks of "
                                                << piece << ", path " << static_cast<int>(path));
                XOBUsePngUnfilterPath(path);
                PngTestTarget target(0xa5);
                ASSERT_EQ(Decode(file, target), XOBImageLoadError::kNone) << XOBLoadErrorDetail();
                EXPECT_EQ(target.mExtraBytes, 0u);
                EXPECT_TRUE(target.mPixels == expected);
            }
        }
    }
    XOBUsePngUnfilterPath(XOBBestPngUnfilterPath());
}

// Every size up to two Adam7 blocks a side, so that every pass is empty,
// partly filled and full somewhere.
TEST(PngDecode, InterlacedImagesMatchTheirPlainTwins) {
    for (std::uint32_t width = 1; width <= 17; ++width) {
        for (std::uint32_t height = 1; height <= 17; ++height) {
            const Bytes rgba = Pattern(std::size_t{width} * height * 4);
            const Bytes file =
                File({Header(width, height, 8, 6, 1),
                      Chunk("IDAT", ZlibCompress(InterlacedRows(rgba, width, height, 4))),
                      Chunk("IEND", {})});
            PngTestTarget target;
            ASSERT_EQ(Decode(file, target), XOBImageLoadError::kNone) << width << " x " << height;
            ASSERT_EQ(target.mPixels, rgba) << width << " x " << height;
        }
    }
}

// The zlib stream may be cut anywhere between IDAT chunks, empty ones too.
TEST(PngDecode, ImageDataSplitOverChunksDecodesTheSame) {
    const Bytes rgb = Pattern(9 * 4 * 3);
    const Bytes stream = ZlibCompress(png_test::Unfiltered(rgb, 9 * 3));
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, stream.size() - 1}) {
        std::vector<Bytes> chunks = {Header(9, 4, 8, 2), Chunk("IDAT", {})};
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            const std::size_t end = std::min(stream.size(), at + piece);
            chunks.push_back(Chunk("IDAT", Bytes(stream.begin() + static_cast<long>(at),
                                                 stream.begin() + static_cast<long>(end))));
        }
        chunks.push_back(Chunk("IEND", {}));
        PngTestTarget target;
        ASSERT_EQ(Decode(File(chunks), target), XOBImageLoadError::kNone) << piece;
        EXPECT_EQ(target.mPixels, Rgba(rgb)) << piece;
    }
}

// Every unusual file gives its error, and a refused one the check that
// failed; those accepted give their pixels.
TEST(PngDecode, RefusesBrokenFilesAndIgnoresWhatTheImageDoesNotDependOn) {
    for (const png_test::UnusualFile& unusual : png_test::UnusualFiles()) {
        PngTestTarget target;
        XOBClearLoadErrorDetail();
        EXPECT_EQ(Decode(unusual.mFile, target), unusual.mError) << unusual.mName;
        EXPECT_EQ(std::string(XOBLoadErrorDetail()), unusual.mDetail) << unusual.mName;
        if (unusual.mError != XOBImageLoadError::kNone) continue;
        EXPECT_EQ(target.mPixels, unusual.mRgba) << unusual.mName;
        EXPECT_TRUE(target.mResolutions.empty()) << unusual.mName;
    }
}

// A damaged chunk is named in the load's detail, before and after the header.
TEST(PngDecode, NamesTheChunkWhoseCrcDoesNotMatch) {
    const Bytes good = png_test::SimpleFile(2, 1, 8, 0, Pattern(2), {});
    for (const char* type : {"IHDR", "IDAT"}) {
        Bytes file = good;
        file[png_test::FindChunk(file, type) + 8] ^= 0x01;  // the chunk's first data byte
        PngTestTarget target;
        XOBClearLoadErrorDetail();
        EXPECT_EQ(Decode(file, target), XOBImageLoadError::kCorrupt) << type;
        EXPECT_EQ(std::string(XOBLoadErrorDetail()), std::string("CRC mismatch in ") + type);
    }
}

// A file that stops before the end of its last IDAT chunk is refused,
// whatever the byte; one that stops after it has every row and decodes, IEND
// cut short or missing. Nothing is read beyond the end (the sanitizer build
// watches).
TEST(PngDecode, RefusesEveryTruncationBeforeTheEndOfTheImageData) {
    const Bytes rgb = Pattern(6 * 5 * 3);
    const Bytes stream = ZlibCompress(png_test::Unfiltered(rgb, 6 * 3));
    std::vector<Bytes> chunks = {Header(6, 5, 8, 2), Physical(10, 10, 1)};
    const std::vector<Bytes> imageData = ImageChunks(stream, stream.size() / 2 + 1);
    chunks.insert(chunks.end(), imageData.begin(), imageData.end());
    chunks.push_back(Chunk("IEND", {}));
    const Bytes file = File(chunks);
    const std::size_t imageDataEnd = png_test::FindChunk(file, "IEND");
    for (std::size_t size = 0; size < file.size(); ++size) {
        const Bytes prefix(file.begin(), file.begin() + static_cast<long>(size));
        PngTestTarget target;
        const bool whole = size >= imageDataEnd;
        ASSERT_EQ(Decode(prefix, target),
                  whole ? XOBImageLoadError::kNone : XOBImageLoadError::kCorrupt)
            << size << " bytes";
        if (whole) {
            EXPECT_EQ(target.mPixels, Rgba(rgb)) << size << " bytes";
        }
    }
}

// tRNS gives gray and RGB images one transparent colour, compared in the
// image's bit depth (bits above it ignored), and palette entries their alpha.
TEST(PngDecode, AppliesTransparency) {
    Bytes grayKey;
    png_test::PutUint16(grayKey, 0x0102);  // 0x02 in 8 bits
    Bytes rgbKey;
    for (unsigned v : {0x0101u, 0x0202u, 0x0303u}) png_test::PutUint16(rgbKey, v);
    struct Case {
        std::string mName;
        Bytes mFile;
        Bytes mRgba;
    };
    const std::vector<Case> cases = {
        {"gray 8",
         png_test::SimpleFile(2, 1, 8, 0, {2, 3}, {Chunk("tRNS", grayKey)}),
         {2, 2, 2, 0, 3, 3, 3, 255}},
        {"rgb 8",
         png_test::SimpleFile(2, 1, 8, 2, {1, 2, 3, 1, 2, 4}, {Chunk("tRNS", rgbKey)}),
         {1, 2, 3, 0, 1, 2, 4, 255}},
        {"palette, tRNS shorter than PLTE",
         png_test::SimpleFile(
             3, 1, 8, 3, {0, 1, 2},
             {Chunk("PLTE", {9, 9, 9, 8, 8, 8, 7, 7, 7}), Chunk("tRNS", {0, 128})}),
         {9, 9, 9, 0, 8, 8, 8, 128, 7, 7, 7, 255}},
        {"palette, tRNS longer than PLTE: ignored",
         png_test::SimpleFile(1, 1, 8, 3, {0}, {Chunk("PLTE", {9, 9, 9}), Chunk("tRNS", {0, 0})}),
         {9, 9, 9, 255}},
        {"palette, tRNS before PLTE: ignored",
         png_test::SimpleFile(1, 1, 8, 3, {0}, {Chunk("tRNS", {0}), Chunk("PLTE", {9, 9, 9})}),
         {9, 9, 9, 255}},
        {"RGBA: tRNS ignored",
         png_test::SimpleFile(1, 1, 8, 6, {1, 2, 3, 4}, {Chunk("tRNS", rgbKey)}),
         {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        PngTestTarget target;
        ASSERT_EQ(Decode(c.mFile, target), XOBImageLoadError::kNone) << c.mName;
        EXPECT_EQ(target.mPixels, c.mRgba) << c.mName;
    }
}

// pHYs in pixels per metre becomes pixels per millimetre; the first valid pHYs
// before the image data counts; no unit, or a zero, says nothing.
TEST(PngDecode, ReportsTheStoredResolution) {
    using R = PngTestTarget::Resolution;
    const Bytes rows = {0, 1, 2, 3, 4, 0, 5, 6, 7, 8};
    struct Case {
        std::string mName;
        std::vector<Bytes> mBefore;
        std::vector<Bytes> mAfter;
        std::vector<R> mResolutions;
    };
    const std::vector<Case> cases = {
        {"metre", {Physical(3780, 7559, 1)}, {}, {{3.78f, 7.559f}}},
        {"no unit", {Physical(3780, 3780, 0)}, {}, {}},
        {"zero", {Physical(0, 3780, 1)}, {}, {}},
        {"after IDAT", {}, {Physical(3780, 3780, 1)}, {}},
        {"duplicate", {Physical(1000, 2000, 1), Physical(3000, 4000, 1)}, {}, {{1.0f, 2.0f}}},
        {"8 bytes long", {Chunk("pHYs", Bytes(8, 1))}, {}, {}},
    };
    for (const Case& c : cases) {
        PngTestTarget target;
        ASSERT_EQ(Decode(png_test::GrayFile(c.mBefore, ZlibCompress(rows), c.mAfter), target),
                  XOBImageLoadError::kNone)
            << c.mName;
        EXPECT_EQ(target.mResolutions, c.mResolutions) << c.mName;
    }
}

// The limits are checked on the header, before anything is allocated; sizes
// whose products overflow are over the limits, not wrapped.
TEST(PngDecode, RefusesImagesOverTheLimitsBeforeAllocating) {
    XOBImageLimits limits;
    limits.mMaxSide = 100;
    limits.mMaxDecodedBytes = 100 * 50 * 4;
    limits.mMaxAncillaryBytes = 16;
    const Bytes stream = ZlibCompress(Bytes(2, 0));
    struct Case {
        std::string mName;
        Bytes mFile;
        XOBImageLoadError mError;
        std::string mDetail;
    };
    using E = XOBImageLoadError;
    const std::vector<Case> cases = {
        {"100000 x 100000", File({Header(100000, 100000, 8, 6), Chunk("IEND", {})}), E::kOverLimits,
         "100000 x 100000 pixels is over the limits (100 a side, 20000 decoded bytes)"},
        {"side over", File({Header(101, 1, 8, 6), Chunk("IEND", {})}), E::kOverLimits,
         "101 x 1 pixels is over the limits (100 a side, 20000 decoded bytes)"},
        {"bytes over", File({Header(100, 51, 8, 6), Chunk("IEND", {})}), E::kOverLimits,
         "100 x 51 pixels is over the limits (100 a side, 20000 decoded bytes)"},
        {"bytes at the limit, data short",
         File({Header(100, 50, 8, 6), Chunk("IDAT", stream), Chunk("IEND", {})}), E::kCorrupt,
         "image data of 10 bytes cannot hold the 20050-byte filtered image"},
        {"ancillary chunk over",
         File({Header(1, 1, 8, 0), Chunk("tEXt", Bytes(17, 'a')), Chunk("IDAT", stream),
               Chunk("IEND", {})}),
         E::kOverLimits,
         "tEXt of 17 bytes takes the chunks other than IHDR and IDAT to 17 bytes, over the "
         "limit of 16 for all of them"},
        {"ancillary chunk at the limit",
         File({Header(1, 1, 8, 0), Chunk("tEXt", Bytes(16, 'a')), Chunk("IDAT", stream),
               Chunk("IEND", {})}),
         E::kNone, ""},
        // The limit is on all of them together, wherever they lie.
        {"ancillary chunks at the limit together",
         File({Header(1, 1, 8, 0), Chunk("tEXt", Bytes(10, 'a')), Chunk("IDAT", stream),
               Chunk("zTXt", Bytes(6, 'b')), Chunk("IEND", {})}),
         E::kNone, ""},
        {"ancillary chunks over together",
         File({Header(1, 1, 8, 0), Chunk("tEXt", Bytes(10, 'a')), Chunk("pHYs", Bytes(9, 0)),
               Chunk("IDAT", stream), Chunk("IEND", {})}),
         E::kOverLimits,
         "pHYs of 9 bytes takes the chunks other than IHDR and IDAT to 19 bytes, over the limit "
         "of 16 for all of them"},
        {"ancillary chunks over together after the image data",
         File({Header(1, 1, 8, 0), Chunk("tEXt", Bytes(10, 'a')), Chunk("IDAT", stream),
               Chunk("tEXt", Bytes(7, 'b')), Chunk("IEND", {})}),
         E::kOverLimits,
         "tEXt of 7 bytes takes the chunks other than IHDR and IDAT to 17 bytes, over the limit "
         "of 16 for all of them"},
    };
    for (const Case& c : cases) {
        PngTestTarget target;
        XOBClearLoadErrorDetail();
        EXPECT_EQ(Decode(c.mFile, target, limits), c.mError) << c.mName;
        EXPECT_EQ(std::string(XOBLoadErrorDetail()), c.mDetail) << c.mName;
        EXPECT_EQ(target.mAllocations, c.mError == E::kNone) << c.mName;
    }
    XOBImageLimits unbounded;
    unbounded.mMaxSide = 0x7fffffff;
    unbounded.mMaxDecodedBytes = SIZE_MAX;
    PngTestTarget target;
    EXPECT_EQ(
        Decode(File({Header(0x7fffffff, 0x7fffffff, 16, 6), Chunk("IEND", {})}), target, unbounded),
        E::kOverLimits);
    EXPECT_EQ(target.mAllocations, 0);
}

// A header may claim far more pixels than its image data could inflate to;
// such a file is refused without allocating for the claim.
TEST(PngDecode, RefusesClaimsTheImageDataCannotHold) {
    const Bytes file = File(
        {Header(4000, 4000, 8, 6), Chunk("IDAT", ZlibCompress(Bytes(100, 0))), Chunk("IEND", {})});
    PngTestTarget target;
    EXPECT_EQ(Decode(file, target), XOBImageLoadError::kCorrupt);
    EXPECT_EQ(target.mAllocations, 0);
}

// Every image asks for its pixels before inflating: a plain one with or
// without extra bytes, an interlaced one once its zlib header is read.
TEST(PngDecode, ReportsTheTargetRunningOutOfMemory) {
    const Bytes rgb = Pattern(2 * 2 * 3);
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"rgb", png_test::SimpleFile(2, 2, 8, 2, rgb)},
        {"rgba", png_test::SimpleFile(2, 2, 8, 6, Pattern(2 * 2 * 4))},
        {"rgb interlaced",
         File({Header(2, 2, 8, 2, 1), Chunk("IDAT", ZlibCompress(InterlacedRows(rgb, 2, 2, 3))),
               Chunk("IEND", {})})},
    };
    for (const auto& [name, file] : files) {
        PngTestTarget target(0, true);
        EXPECT_EQ(Decode(file, target), XOBImageLoadError::kOutOfMemory) << name;
        EXPECT_STREQ(XOBLoadErrorDetail(), "out of memory for the pixels") << name;
        EXPECT_EQ(target.mAllocations, 1) << name;
        EXPECT_EQ(target.mTrims, 0) << name;
    }
}

// A decode that fails once it has the buffer leaves it untrimmed, for the
// target to free: a bad filter type in the last row, split image data whose
// checksum is wrong.
TEST(PngDecode, FailuresAfterTheBufferIsGivenDoNotTrimIt) {
    const Bytes samples = Pattern(3 * 3 * 4);
    Bytes badFilter = FilterRows(samples, 3 * 4, 4, {4});
    badFilter[2 * (3 * 4 + 1)] = 5;
    Bytes badChecksum = ZlibCompress(FilterRows(samples, 3 * 4, 4, {1}));
    badChecksum.back() ^= 1;
    const std::vector<std::pair<std::string, std::vector<Bytes>>> cases = {
        {"bad filter", {Chunk("IDAT", ZlibCompress(badFilter))}},
        {"bad checksum, split", ImageChunks(badChecksum, 5)},
    };
    for (const auto& [name, imageData] : cases) {
        std::vector<Bytes> chunks = {Header(3, 3, 8, 6)};
        chunks.insert(chunks.end(), imageData.begin(), imageData.end());
        chunks.push_back(Chunk("IEND", {}));
        PngTestTarget target;
        EXPECT_EQ(Decode(File(chunks), target), XOBImageLoadError::kCorrupt) << name;
        EXPECT_EQ(target.mAllocations, 1) << name;
        EXPECT_GT(target.mExtraBytes, 0u) << name;
        EXPECT_EQ(target.mTrims, 0) << name;
    }
}

// Image data of any length is read, within the file's limit, and none is
// refused for its length: more than the joined copy of several IDAT chunks
// should cost is inflated as it streams, straight from the chunks, with no
// copy. Here 192 KiB of zeros after the zlib stream of a 1 x 1 image (past
// the 128 KiB allowed beyond the pixels), and a 128 x 128 image whose stream,
// with 1.25 MiB of zeros after it, would pass what the budget has left.
TEST(PngDecode, LongImageDataIsStreamedNotRefused) {
    struct Case {
        std::string mName;
        std::uint32_t mSide;
        std::size_t mZeros;
        std::size_t mSkippedBytes;  // in a second run of IDAT chunks, which is ignored
        XOBImageLimits mLimits;
    };
    XOBImageLimits small;
    small.mMaxDecodedBytes = std::size_t{128} * 128 * 4;
    const std::vector<Case> cases = {
        {"1 x 1", 1, std::size_t(192) << 10, 0, XOBImageLimits()},
        {"over the budget", 128, std::size_t(5) << 18, std::size_t(6) << 20, small},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        const Bytes samples = Pattern(std::size_t{c.mSide} * c.mSide);
        const std::vector<Bytes> chunks = {
            Header(c.mSide, c.mSide, 8, 0),
            Chunk("IDAT", ZlibCompress(png_test::Unfiltered(samples, c.mSide))),
            Chunk("IDAT", Bytes(c.mZeros, 0)),
            Chunk("tEXt", {'k', 0, 'v'}),
            Chunk("IDAT", Bytes(c.mSkippedBytes, 0)),
            Chunk("IEND", {}),
        };
        PngTestTarget target(0xa5, false, c.mLimits);
        ASSERT_EQ(Decode(File(chunks), target, c.mLimits), XOBImageLoadError::kNone)
            << XOBLoadErrorDetail();
        EXPECT_EQ(target.mExtraBytes, 0u);
        EXPECT_EQ(target.mPixels, ExpectedRgba(samples, 0, 8));
    }
}

// Damaged image data of an image inflated in pieces (16-bit RGBA, its
// filtered rows too long to inflate whole, two rows a piece) says what is
// wrong as a whole inflate does, in one IDAT or split into pieces of a few
// bytes, so that the zlib header and the checksum straddle chunks.
TEST(PngDecode, StreamedImageDataSaysWhatIsWrong) {
    constexpr std::uint32_t kWidth = 16384;
    constexpr std::uint32_t kHeight = 3;
    constexpr std::size_t kRowBytes = kWidth * 8 + 1;
    const Bytes samples = Pattern(kWidth * kHeight * 8);
    const Bytes rows = FilterRows(samples, kWidth * 8, 8, {4, 1, 3});
    Bytes badFilter = rows;
    badFilter[2 * kRowBytes] = 5;
    Bytes badChecksum = ZlibCompress(rows);
    badChecksum.back() ^= 1;
    const Bytes complete = ZlibCompress(rows);
    const Bytes noChecksum(complete.begin(), complete.end() - 4);
    const Bytes cut(complete.begin(), complete.begin() + static_cast<long>(complete.size() / 2));
    Bytes presetDictionary = complete;
    presetDictionary[1] = 0xbb;  // 0x78bb is a multiple of 31
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {complete, ""},
        {ZlibCompress(badFilter), "unknown filter type 5 in row 2"},
        {badChecksum, "Adler-32 mismatch in the image data"},
        {noChecksum, "image data ends before its Adler-32 checksum"},
        {cut, "damaged or truncated deflate data in the image data"},
        {ZlibCompress(Bytes(rows.begin(), rows.end() - 1)), "image data ends before the last row"},
        // Ends where a piece of rows does, its Adler-32 that of the rows it holds.
        {ZlibCompress(Bytes(rows.begin(), rows.end() - kRowBytes)),
         "image data ends before the last row"},
        {ZlibCompress(Bytes(rows.size() + 1, 0)),
         "image data holds more than the 393219 filtered bytes"},
        {presetDictionary, "image data asks for a preset dictionary"},
    };
    for (const auto& [stream, detail] : cases) {
        for (std::size_t piece : {std::size_t{0}, std::size_t{3}}) {
            std::vector<Bytes> chunks = {Header(kWidth, kHeight, 16, 6)};
            for (const Bytes& chunk : ImageChunks(stream, piece)) chunks.push_back(chunk);
            chunks.push_back(Chunk("IEND", {}));
            PngTestTarget target;
            XOBClearLoadErrorDetail();
            const XOBImageLoadError error = Decode(File(chunks), target);
            EXPECT_EQ(error,
                      detail.empty() ? XOBImageLoadError::kNone : XOBImageLoadError::kCorrupt)
                << detail << (piece ? ", split" : "");
            EXPECT_EQ(std::string(XOBLoadErrorDetail()), detail) << (piece ? "split" : "whole");
            EXPECT_EQ(target.mExtraBytes, 0u) << detail;
            if (detail.empty()) {
                EXPECT_EQ(target.mPixels, ExpectedRgba(samples, 6, 16));
            }
        }
    }
}

// A 16-bit RGBA image (filtered rows twice its pixels) at the decoded-bytes
// limit is inflated a piece at a time, plain or interlaced, in one IDAT or
// split, and asks for its pixels alone. Every buffer of a decode still counts
// against the target's budget before it is allocated: the rows of an image
// one pixel high and very wide, eight times its pixels, are refused.
TEST(PngDecode, CountsEveryWorkingBufferAgainstTheLimits) {
    constexpr std::uint32_t kSide = 512;
    XOBImageLimits limits;
    limits.mMaxDecodedBytes = std::size_t{kSide} * kSide * 4;
    const Bytes zeros(std::size_t{kSide} * kSide * 8, 0);
    const Bytes plain = png_test::Unfiltered(zeros, kSide * 8);
    const Bytes interlaced = InterlacedRows(zeros, kSide, kSide, 8);
    const auto file = [](std::uint32_t width, std::uint32_t height, bool interlace,
                         const std::vector<Bytes>& imageData) {
        std::vector<Bytes> chunks = {Header(width, height, 16, 6, interlace ? 1 : 0)};
        chunks.insert(chunks.end(), imageData.begin(), imageData.end());
        chunks.push_back(Chunk("IEND", {}));
        return File(chunks);
    };
    const std::vector<std::pair<std::string, Bytes>> streamed = {
        {"plain", file(kSide, kSide, false, ImageChunks(ZlibCompress(plain), 8192))},
        {"plain, stored in one IDAT", file(kSide, kSide, false, ImageChunks(Stored(plain), 0))},
        {"plain, stored and split", file(kSide, kSide, false, ImageChunks(Stored(plain), 8192))},
        {"interlaced", file(kSide, kSide, true, ImageChunks(ZlibCompress(interlaced), 0))},
    };
    for (const auto& [name, bytes] : streamed) {
        PngTestTarget target(0xa5, false, limits);
        ASSERT_EQ(Decode(bytes, target, limits), XOBImageLoadError::kNone) << name;
        EXPECT_EQ(target.mExtraBytes, 0u) << name;
        EXPECT_EQ(target.mPixels, Bytes(std::size_t{kSide} * kSide * 4, 0)) << name;
    }

    constexpr std::uint32_t kWide = 65536;
    limits.mMaxDecodedBytes = std::size_t{kWide} * 4;
    const Bytes wide =
        file(kWide, 1, false,
             ImageChunks(ZlibCompress(png_test::Unfiltered(Bytes(kWide * 8, 0), kWide * 8)), 0));
    PngTestTarget refused(0xa5, false, limits);
    XOBClearLoadErrorDetail();
    EXPECT_EQ(Decode(wide, refused, limits), XOBImageLoadError::kOverLimits);
    EXPECT_EQ(refused.mAllocations, 0);
    EXPECT_EQ(std::string(XOBLoadErrorDetail()).rfind("decoding needs ", 0), 0u)
        << XOBLoadErrorDetail();
    limits.mMaxDecodedBytes *= 4;
    PngTestTarget target(0xa5, false, limits);
    EXPECT_EQ(Decode(wide, target, limits), XOBImageLoadError::kNone);
}

}  // namespace
