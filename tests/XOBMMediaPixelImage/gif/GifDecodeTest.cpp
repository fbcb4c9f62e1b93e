#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GifTestCases.h"
#include "GifTestFile.h"
#include "PngTestTarget.h"
#include "XOBGifDecoder.h"
#include "XOBLoadErrorDetail.h"

// The GIF decoder against files written byte by byte, each pixel held to a
// model of the first frame on its canvas.

namespace {

using gif_test::Bytes;
using gif_test::Colours;
using gif_test::Composite;
using gif_test::Frame;
using gif_test::Header;
using gif_test::Image;
using gif_test::Join;
using gif_test::kTrailer;
using gif_test::MakeFrame;
using gif_test::ModelCase;
using gif_test::Palette;
using gif_test::Pattern;

XOBImageLoadError Decode(const Bytes& file, PngTestTarget& target,
                         const XOBImageLimits& limits = XOBImageLimits()) {
    return XOBDecodeGif(file.data(), file.size(), limits, target);
}

// Every byte of the canvas is written, whatever the buffer held, and no
// resolution is reported: GIF stores none.
TEST(GifDecode, FirstFrameOverTransparentCanvasMatchesModel) {
    for (const ModelCase& test : gif_test::ModelCases()) {
        SCOPED_TRACE(test.mName);
        for (unsigned char fill : {0x00, 0xa5}) {
            PngTestTarget target(fill);
            ASSERT_EQ(Decode(test.mFile, target), XOBImageLoadError::kNone) << XOBLoadErrorDetail();
            EXPECT_EQ(target.mAllocations, 1);
            EXPECT_EQ(target.mWidth, static_cast<int>(test.mWidth));
            EXPECT_EQ(target.mHeight, static_cast<int>(test.mHeight));
            EXPECT_EQ(target.mPixels, test.mExpected);
            EXPECT_TRUE(target.mResolutions.empty());
        }
    }
}

// An interlaced frame of any height, on a screen of any height, lands row by
// row where the model puts it, the rows past the screen's bottom cut off.
TEST(GifDecode, InterlacedRowsLandInPlaceAtEveryHeight) {
    const Palette global = Colours(16, 10);
    for (unsigned height = 1; height <= 17; ++height) {
        const Frame frame = MakeFrame(0, 0, 2, height, 16, true);
        for (unsigned screen = 1; screen <= 18; ++screen) {
            SCOPED_TRACE(std::to_string(height) + " rows on " + std::to_string(screen));
            PngTestTarget target;
            ASSERT_EQ(Decode(Join({Header(2, screen, global), Image(frame), kTrailer}), target),
                      XOBImageLoadError::kNone)
                << XOBLoadErrorDetail();
            EXPECT_EQ(target.mPixels, Composite(2, screen, frame, global));
        }
    }
}

// A file cut short anywhere before the first frame's data has ended is
// corrupt, with a reason that says so and nothing allocated before the frame;
// only the trailer may be missing.
TEST(GifDecode, FileCutShortAnywhereIsCorrupt) {
    const Bytes file = Join({Header(7, 5, Colours(16, 10)), gif_test::ControlExtension(3),
                             gif_test::Comment(std::string(300, 'c')),
                             Image(MakeFrame(0, 0, 7, 5, 16, true)), kTrailer});
    for (std::size_t size = 6; size + 1 < file.size(); ++size) {
        SCOPED_TRACE(size);
        PngTestTarget target;
        ASSERT_EQ(XOBDecodeGif(file.data(), size, XOBImageLimits(), target),
                  XOBImageLoadError::kCorrupt);
        EXPECT_NE(std::string(XOBLoadErrorDetail()).find("GIF file ends"), std::string::npos)
            << XOBLoadErrorDetail();
    }
}

struct BrokenCase {
    std::string mName;
    Bytes mFile;
    std::string mDetail;  // found in the detail
};

// The LZW data of a 7 x 5 frame of 16 colours, with `codes` in place of the
// end code after its pixels.
Bytes WithCodes(const Bytes& indices, std::initializer_list<unsigned> codes, bool endCode) {
    return Join({Header(7, 5, Colours(16, 10)), Bytes{0x2c, 0, 0, 0, 0, 7, 0, 5, 0, 0},
                 gif_test::Lzw(indices, 8, codes, endCode), kTrailer});
}

std::vector<BrokenCase> BrokenCases() {
    const Bytes pixels = Pattern(7, 5, 16);
    const Bytes shortPixels(pixels.begin(), pixels.begin() + 30);
    return {
        {"a code not yet in the table", WithCodes(shortPixels, {256, 300}, true),
         "Image is defective"},
        {"the end code before the last pixel", WithCodes(shortPixels, {}, true),
         "Image EOF detected before image complete"},
        {"the data blocks end before the last pixel", WithCodes(shortPixels, {}, false),
         "Image is defective"},
        {"an unknown record before the image",
         Join({Header(7, 5, Colours(16, 10)), Bytes{0x00}, Image(MakeFrame(0, 0, 7, 5, 16))}),
         "Wrong record type detected"},
        {"the trailer before any image", Join({Header(7, 5, Colours(16, 10)), kTrailer}),
         "GIF file ends at its trailer before any image"},
        {"a screen and frame both empty",
         Join({Header(0, 0, Colours(16, 10)), Image(MakeFrame(0, 0, 0, 0, 16))}),
         "GIF logical screen and first frame are both empty"},
    };
}

TEST(GifDecode, BrokenDataIsCorruptWithGiflibsReason) {
    for (const BrokenCase& test : BrokenCases()) {
        SCOPED_TRACE(test.mName);
        PngTestTarget target;
        ASSERT_EQ(Decode(test.mFile, target), XOBImageLoadError::kCorrupt);
        EXPECT_NE(std::string(XOBLoadErrorDetail()).find(test.mDetail), std::string::npos)
            << XOBLoadErrorDetail();
    }
}

// The screen is checked against the limits before giflib reads on, and a
// screen of 0 x 0 by the frame's reach before the pixels are asked for; a
// frame whose rows to decode hold more pixels than the limits allow is
// refused though the canvas shows little of it.
TEST(GifDecode, OverLimitsIsRefusedBeforeAllocating) {
    XOBImageLimits limits;
    limits.mMaxSide = 100;
    limits.mMaxDecodedBytes = 40 * 40 * 4;
    const Palette global = Colours(16, 10);
    const struct {
        const char* mName;
        Bytes mFile;
        const char* mDetail;
    } cases[] = {
        {"screen wider than the side limit",
         Join({Header(101, 1, global), Image(MakeFrame(0, 0, 1, 1, 16))}),
         "GIF logical screen of 101 x 1 pixels is larger than the limits"},
        {"screen over the decoded bytes", Header(41, 40, global),
         "GIF logical screen of 41 x 40 pixels is larger than the limits"},
        {"screen of 0 x 0 and a frame past the limits",
         Join({Header(0, 0, global), Image(MakeFrame(90, 0, 20, 1, 16))}),
         "GIF canvas of 110 x 1 pixels is larger than the limits"},
        {"frame's rows to decode past the limits",
         Join({Header(1, 40, global), Image(MakeFrame(0, 0, 41, 40, 16))}),
         "GIF first frame needs 41 x 40 pixels decoded, more than the limits allow"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.mName);
        PngTestTarget target;
        ASSERT_EQ(Decode(test.mFile, target, limits), XOBImageLoadError::kOverLimits);
        EXPECT_EQ(target.mAllocations, 0);
        EXPECT_STREQ(XOBLoadErrorDetail(), test.mDetail);
    }
}

// A frame's rows past the screen's bottom are not decoded, so damage there
// does not stop the image; nor does a frame off the screen get decoded.
TEST(GifDecode, RowsPastTheScreenAreNotDecoded) {
    const Palette global = Colours(16, 10);
    const Frame frame = MakeFrame(0, 0, 7, 5, 16);
    const Bytes pixels(frame.mIndices.begin(), frame.mIndices.begin() + 21);  // three rows
    const Bytes file = Join({Header(7, 3, global), Bytes{0x2c, 0, 0, 0, 0, 7, 0, 5, 0, 0},
                             gif_test::Lzw(pixels, 8, {}, true)});
    PngTestTarget target;
    ASSERT_EQ(Decode(file, target), XOBImageLoadError::kNone) << XOBLoadErrorDetail();
    EXPECT_EQ(target.mPixels, Composite(7, 3, frame, global));
}

// Extensions before the first image, however many, are read past.
TEST(GifDecode, ManyExtensionsBeforeTheImageAreSkipped) {
    const Palette global = Colours(16, 10);
    const Frame frame = MakeFrame(0, 0, 7, 5, 16);
    Bytes file = Header(7, 5, global);
    for (int i = 0; i < 20000; ++i) {
        const Bytes comment = gif_test::Comment("comment");
        file.insert(file.end(), comment.begin(), comment.end());
    }
    file = Join({file, gif_test::Extension(0xff, Bytes(11, 'N')), Image(frame), kTrailer});
    PngTestTarget target;
    ASSERT_EQ(Decode(file, target), XOBImageLoadError::kNone) << XOBLoadErrorDetail();
    EXPECT_EQ(target.mPixels, Composite(7, 5, frame, global));
}

// However the extensions before the image are shaped (runs of records
// alike, every size by turns, none with a block), each is stepped over
// whole, and the transparent index is the last control extension's, even
// inside a run of them that differ only in it.
TEST(GifDecode, ExtensionsOfEveryShapeAreSteppedOverWhole) {
    using gif_test::Comment;
    using gif_test::ControlExtension;
    const auto repeat = [](const Bytes& record, int count) {
        Bytes out;
        for (int i = 0; i < count; ++i) out.insert(out.end(), record.begin(), record.end());
        return out;
    };
    Bytes everySize;
    for (int length = 0; length <= 9; ++length)
        everySize = Join({everySize, Comment(std::string(length, 'c'))});
    const struct {
        const char* mName;
        Bytes mExtensions;
        int mTransparent;
    } cases[] = {
        {"a run of control extensions, the last apart",
         Join({repeat(ControlExtension(3), 5), ControlExtension(5)}), 5},
        {"a run of control extensions differing in the index",
         Join({ControlExtension(1), ControlExtension(2), ControlExtension(4)}), 4},
        {"a control extension, then runs of comments",
         Join({ControlExtension(2), repeat(Comment("ab"), 7), repeat(Comment("a"), 3)}), 2},
        {"comments of every size by turns", repeat(everySize, 3), -1},
        {"comments of no block, then one of zero bytes' text",
         Join({repeat(Bytes{0x21, 0xfe, 0}, 9), Comment(std::string(4, '\0'))}), -1},
        {"a control extension without its transparency",
         Join({ControlExtension(3), ControlExtension(-1)}), -1},
    };
    const Palette global = Colours(16, 10);
    const Frame frame = MakeFrame(0, 0, 7, 5, 16);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.mName);
        const Bytes file = Join({Header(7, 5, global), test.mExtensions, Image(frame), kTrailer});
        PngTestTarget target;
        ASSERT_EQ(Decode(file, target), XOBImageLoadError::kNone) << XOBLoadErrorDetail();
        EXPECT_EQ(target.mPixels, Composite(7, 5, frame, global, test.mTransparent));
    }
}

// Records and blocks that never reach an image end with the file.
TEST(GifDecode, RecordsWithoutAnImageEndWithTheFile) {
    Bytes endless = Join({Header(7, 5, Colours(16, 10)), Bytes{0x21, 0xfe}});
    for (int i = 0; i < 100000; ++i) endless.insert(endless.end(), {1, 'x'});
    Bytes extensions = Header(7, 5, Colours(16, 10));
    for (int i = 0; i < 100000; ++i) extensions.insert(extensions.end(), {0x21, 0xfe, 0});
    for (const Bytes& file : {endless, extensions}) {
        PngTestTarget target;
        ASSERT_EQ(Decode(file, target), XOBImageLoadError::kCorrupt);
        EXPECT_STREQ(XOBLoadErrorDetail(),
                     file == endless ? "GIF file ends while reading an extension before the first "
                                       "image (giflib: Failed to read from given file)"
                                     : "GIF file ends while reading the records before the first "
                                       "image (giflib: Failed to read from given file)");
    }
}

TEST(GifDecode, SniffsBothVersionsOnly) {
    for (const char* start : {"GIF87a", "GIF89a"}) {
        EXPECT_TRUE(XOBSniffGif(reinterpret_cast<const unsigned char*>(start), 6)) << start;
    }
    for (const char* start : {"GIF88a", "GIF89", "GIF", "gif89a"}) {
        const std::string text(start);
        EXPECT_FALSE(XOBSniffGif(reinterpret_cast<const unsigned char*>(text.data()), text.size()))
            << start;
    }
}

}  // namespace
