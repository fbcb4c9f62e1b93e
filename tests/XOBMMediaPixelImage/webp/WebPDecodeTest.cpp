#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PngTestTarget.h"
#include "WebPTestFiles.h"
#include "XOBLoadErrorDetail.h"
#include "XOBWebPDecoder.h"

namespace {

using webp_test::Bytes;
using webp_test::Encode;
using webp_test::Picture;

XOBImageLoadError Decode(const Bytes& file, PngTestTarget& target,
                         const XOBImageLimits& limits = XOBImageLimits()) {
    return XOBDecodeWebP(file.data(), file.size(), limits, target);
}

// Lossy pixels are compared with the model within this much a channel: the
// encoder's YUV 4:2:0 round trip of flat areas at quality 90.
constexpr int kLossyTolerance = 6;

// The largest difference of a colour channel between `target`'s pixel (x, y)
// and `rgb`.
int ColourError(const PngTestTarget& target, int x, int y, const unsigned char (&rgb)[3]) {
    const unsigned char* p = &target.mPixels[(std::size_t(y) * target.mWidth + x) * 4];
    int worst = 0;
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(p[c] - rgb[c]));
    return worst;
}

TEST(WebPSniff, WantsRiffSizeAndWebp) {
    const std::string webp("RIFF\x10\0\0\0WEBPVP8 ", 16);
    const auto* bytes = reinterpret_cast<const unsigned char*>(webp.data());
    EXPECT_TRUE(XOBSniffWebP(bytes, 12));
    EXPECT_FALSE(XOBSniffWebP(bytes, 11));
    const std::string wave("RIFF\x10\0\0\0WAVEfmt ", 16);
    EXPECT_FALSE(XOBSniffWebP(reinterpret_cast<const unsigned char*>(wave.data()), wave.size()));
}

// Every pixel byte is written, whatever the buffer held, on thin, odd and
// single-pixel images; nothing else is asked of the target.
TEST(WebPDecode, LosslessGivesTheModelExactly) {
    for (const auto& [width, height] :
         std::vector<std::pair<int, int>>{{1, 1}, {7, 5}, {300, 1}, {1, 300}, {33, 17}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const Picture model = webp_test::ModelPicture(width, height);
        const Bytes file = Encode(model, true);
        for (unsigned char fill : {0x00, 0xff}) {
            PngTestTarget target(fill);
            ASSERT_EQ(Decode(file, target), XOBImageLoadError::kNone) << XOBLoadErrorDetail();
            EXPECT_EQ(target.mAllocations, 1);
            EXPECT_EQ(target.mWidth, width);
            EXPECT_EQ(target.mHeight, height);
            EXPECT_EQ(target.mPixels, model.mRgba);
            EXPECT_TRUE(target.mResolutions.empty());
        }
    }
}

// A flat colour, and an asymmetric pattern (red left third, blue right, a
// green band along the top of the blue) that a mirrored, flipped or shifted
// decode would fail; pixels within 4 of an edge between colours are not
// compared, where 4:2:0 chroma blurs.
TEST(WebPDecode, LossyPixelsWithinTheTolerance) {
    const unsigned char flat[3] = {200, 100, 50};
    {
        PngTestTarget target(0x00);
        ASSERT_EQ(Decode(Encode(webp_test::FlatPicture(32, 24, flat), false), target),
                  XOBImageLoadError::kNone);
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 32; ++x) {
                ASSERT_LE(ColourError(target, x, y, flat), kLossyTolerance) << x << ", " << y;
                ASSERT_EQ(target.mPixels[(std::size_t(y) * 32 + x) * 4 + 3], 255);
            }
        }
    }
    const unsigned char red[3] = {230, 40, 40};
    const unsigned char blue[3] = {40, 60, 220};
    const unsigned char green[3] = {40, 200, 60};
    auto colourAt = [&](int x, int y) -> const unsigned char(&)[3] {
        if (x < 16) return red;
        return y < 8 ? green : blue;
    };
    Picture pattern{48, 32, {}};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 48; ++x) {
            const unsigned char(&rgb)[3] = colourAt(x, y);
            pattern.mRgba.insert(pattern.mRgba.end(), {rgb[0], rgb[1], rgb[2], 255});
        }
    }
    PngTestTarget target(0xff);
    ASSERT_EQ(Decode(Encode(pattern, false), target), XOBImageLoadError::kNone);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 48; ++x) {
            const bool nearEdge = std::abs(x - 16) < 4 || (x >= 16 && std::abs(y - 8) < 4);
            if (nearEdge) continue;
            ASSERT_LE(ColourError(target, x, y, colourAt(x, y)), kLossyTolerance) << x << ", " << y;
        }
    }
}

// Lossy colour with alpha in an ALPH chunk compressed losslessly: the alpha
// is the model's exactly, and straight (the colour is not premultiplied).
TEST(WebPDecode, LossyWithAlphaKeepsTheAlphaExactly) {
    const unsigned char colour[3] = {60, 120, 180};
    Picture model = webp_test::FlatPicture(40, 24, colour);
    for (std::size_t i = 0; i < model.mRgba.size() / 4; ++i) {
        model.mRgba[i * 4 + 3] = static_cast<unsigned char>(i * 7 + i / 40);
    }
    PngTestTarget target(0x00);
    ASSERT_EQ(Decode(Encode(model, false), target), XOBImageLoadError::kNone);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 40; ++x) {
            const std::size_t at = (std::size_t(y) * 40 + x) * 4;
            ASSERT_EQ(target.mPixels[at + 3], model.mRgba[at + 3]) << x << ", " << y;
            ASSERT_LE(ColourError(target, x, y, colour), kLossyTolerance) << x << ", " << y;
        }
    }
}

// Frame 1 lies at its offset over a transparent canvas: neither the opaque
// red background colour nor the later, canvas-wide frame shows. Lossless and
// lossy-with-alpha frames (VP8L, and ALPH + VP8 in the ANMF chunk).
TEST(WebPAnimated, FirstFrameAtItsOffsetOverATransparentCanvas) {
    const Picture lossless = webp_test::ModelPicture(8, 6);
    const unsigned char colour[3] = {60, 120, 180};
    Picture translucent = webp_test::FlatPicture(10, 8, colour, 0);
    for (std::size_t i = 0; i < 80; ++i)
        translucent.mRgba[i * 4 + 3] = static_cast<unsigned char>(i * 3);
    const Picture later = webp_test::FlatPicture(20, 16, colour);
    struct Case {
        const char* mName;
        Picture mFrame;
        bool mLossless;
        int mLeft;
        int mTop;
    };
    for (const Case& test : {Case{"lossless", lossless, true, 4, 6},
                             Case{"lossy with alpha", translucent, false, 10, 8}}) {
        SCOPED_TRACE(test.mName);
        const Bytes file =
            webp_test::Animation(20, 16,
                                 {{Encode(test.mFrame, test.mLossless), test.mLeft, test.mTop},
                                  {Encode(later, true), 0, 0}});
        PngTestTarget target(0xa5);
        ASSERT_EQ(Decode(file, target), XOBImageLoadError::kNone) << XOBLoadErrorDetail();
        ASSERT_EQ(target.mWidth, 20);
        ASSERT_EQ(target.mHeight, 16);
        EXPECT_EQ(target.mAllocations, 1);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 20; ++x) {
                const unsigned char* got = &target.mPixels[(std::size_t(y) * 20 + x) * 4];
                const int fx = x - test.mLeft;
                const int fy = y - test.mTop;
                if (fx < 0 || fy < 0 || fx >= test.mFrame.mWidth || fy >= test.mFrame.mHeight) {
                    ASSERT_EQ(Bytes(got, got + 4), Bytes(4, 0)) << x << ", " << y;
                    continue;
                }
                const unsigned char* want =
                    &test.mFrame.mRgba[(std::size_t(fy) * test.mFrame.mWidth + fx) * 4];
                if (test.mLossless) {
                    ASSERT_EQ(Bytes(got, got + 4), Bytes(want, want + 4)) << x << ", " << y;
                } else {
                    ASSERT_EQ(got[3], want[3]) << x << ", " << y;
                    ASSERT_LE(ColourError(target, x, y, colour), kLossyTolerance);
                }
            }
        }
    }
}

TEST(WebPAnimated, FirstFrameCoveringTheCanvasFillsIt) {
    const Picture model = webp_test::ModelPicture(12, 10);
    const Bytes file = webp_test::Animation(
        12, 10, {{Encode(model, true), 0, 0}, {Encode(webp_test::ModelPicture(4, 4), true), 2, 2}});
    PngTestTarget target(0xa5);
    ASSERT_EQ(Decode(file, target), XOBImageLoadError::kNone);
    EXPECT_EQ(target.mPixels, model.mRgba);
}

// A file cut anywhere, in its header, its image data or a later frame, is
// corrupt and says it is truncated; nothing is half-decoded into an image.
TEST(WebPDecode, TruncatedFilesAreCorrupt) {
    const Picture model = webp_test::ModelPicture(33, 17);
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"lossless", Encode(model, true)},
        {"lossy with alpha", Encode(model, false)},
        {"animated",
         webp_test::Animation(40, 30, {{Encode(model, true), 4, 6}, {Encode(model, false), 0, 0}})},
    };
    for (const auto& [name, file] : files) {
        for (std::size_t cut : {std::size_t(12), std::size_t(20), std::size_t(30), file.size() / 2,
                                file.size() - 1}) {
            SCOPED_TRACE(name + " cut to " + std::to_string(cut));
            const Bytes part(file.begin(), file.begin() + static_cast<long>(cut));
            PngTestTarget target;
            EXPECT_EQ(Decode(part, target), XOBImageLoadError::kCorrupt);
            EXPECT_NE(std::string(XOBLoadErrorDetail()).find("(truncated)"), std::string::npos)
                << XOBLoadErrorDetail();
        }
    }
}

// A VP8L header of the given size, and nothing after it.
Bytes LosslessHeader(int width, int height) {
    Bytes file = {'R', 'I', 'F', 'F', 0,   0, 0, 0, 'W', 'E', 'B',
                  'P', 'V', 'P', '8', 'L', 0, 0, 0, 0,   0x2f};
    const std::uint32_t bits = std::uint32_t(width - 1) | std::uint32_t(height - 1) << 14;
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<unsigned char>(bits >> (8 * i)));
    file.resize(file.size() + 16, 0);
    webp_test::PutUint32(file, 4, static_cast<std::uint32_t>(file.size() - 8));
    webp_test::PutUint32(file, 16, static_cast<std::uint32_t>(file.size() - 20));
    return file;
}

// The size in the header, and what decoding it would cost, are refused
// before the pixels or libwebp's buffers are asked for.
TEST(WebPDecode, OverTheLimitsBeforeAllocating) {
    XOBImageLimits small;
    small.mMaxSide = 1000;
    // Room for the pixels, not for the Huffman tables of the 256 groups that
    // the 1.4 KB stream names.
    XOBImageLimits fewBytes;
    fewBytes.mMaxDecodedBytes = 64 * 64 * 4;
    Bytes hugeCanvas =
        webp_test::Animation(16, 16, {{Encode(webp_test::ModelPicture(4, 4), true), 0, 0}});
    // The VP8X canvas's width and height less one, 24 bits each, at offsets
    // 24 and 27: 20000 x 20000, whose product libwebp still takes.
    for (int at : {24, 27}) {
        hugeCanvas[at] = 19999 & 0xff;
        hugeCanvas[at + 1] = 19999 >> 8;
        hugeCanvas[at + 2] = 0;
    }
    struct Case {
        const char* mName;
        Bytes mFile;
        XOBImageLimits mLimits;
        const char* mDetail;
    };
    for (const Case& test : {
             Case{"a side", LosslessHeader(16384, 2), small, "over the limits"},
             Case{"the canvas", hugeCanvas, XOBImageLimits(), "over the limits"},
             Case{"libwebp's Huffman tables", webp_test::ManyGroupsLossless(64, 256), fewBytes,
                  "working memory"},
         }) {
        SCOPED_TRACE(test.mName);
        PngTestTarget target(0xa5, false, test.mLimits);
        EXPECT_EQ(Decode(test.mFile, target, test.mLimits), XOBImageLoadError::kOverLimits);
        EXPECT_EQ(target.mAllocations, 0);
        EXPECT_NE(std::string(XOBLoadErrorDetail()).find(test.mDetail), std::string::npos)
            << XOBLoadErrorDetail();
    }
}

TEST(WebPDecode, BrokenChunksAreCorrupt) {
    Bytes unknownFirst = Encode(webp_test::ModelPicture(4, 4), true);
    unknownFirst[15] = 'Q';  // "VP8Q"
    Bytes badSignature = Encode(webp_test::ModelPicture(4, 4), true);
    badSignature[20] = 0;  // the VP8L signature byte
    for (const Bytes& file : {unknownFirst, badSignature}) {
        PngTestTarget target;
        EXPECT_EQ(Decode(file, target), XOBImageLoadError::kCorrupt) << XOBLoadErrorDetail();
        EXPECT_EQ(target.mAllocations, 0);
    }
}

}  // namespace
