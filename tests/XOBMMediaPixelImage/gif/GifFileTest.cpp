/*
 * Loads GIF files through XOBPixelImage by path and again from memory, and holds both loads to the
 * same result. The good files come from a list on disk, whose names lead to a .gif and the .rgba
 * bytes expected of it; the refused ones are built with the gif_test writers and stored in a
 * temporary tree for the load by path. Load limits and the last error are state that XOBPixelImage
 * keeps between calls, so limits are set before a load and the error is read after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "GifTestFile.h"
#include "KYRUtTempTree.h"
#include "XOBPixelImage.h"
#include "XOBPixelImageRef.h"

// GIF files through XOBPixelImage: files Pillow wrote, each held to Pillow's
// own decode of its first frame (tests/data/gif/make.py), and the refusals as
// a caller sees them.

namespace {

using gif_test::Bytes;

// A file that cannot be opened gives no bytes rather than an error; for a missing .rgba file the
// size check in ExpectPixels then fails.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Expected {
    std::string mName;
    int mWidth;
    int mHeight;
};

// Reads name, width and height separated by white space, so a name cannot hold a space. Reading
// stops at the first line that does not parse, and a missing list gives an empty vector.
std::vector<Expected> ExpectedFiles() {
    std::ifstream list(std::string(KYRUT_TEST_DATA_DIR) + "/gif/expected.txt");
    std::vector<Expected> files;
    for (Expected file; list >> file.mName >> file.mWidth >> file.mHeight;) files.push_back(file);
    return files;
}

// The ASSERT checks return from this function alone, so after a failed load by path the caller
// still tries the load from memory.
void ExpectPixels(XOBPixelImage* image, const Expected& file, const Bytes& rgba) {
    ASSERT_NE(image, nullptr) << XOBPixelImage::GetLastLoadErrorDetail();
    int width = 0;
    int height = 0;
    image->GetSize(width, height);
    EXPECT_EQ(width, file.mWidth);
    EXPECT_EQ(height, file.mHeight);
    EXPECT_STREQ(image->GetFormatName(), "GIF");
    // Must come before the comparison below, which reads rgba.size() bytes from the image and
    // would run past its pixels if the image were smaller.
    ASSERT_EQ(rgba.size(), std::size_t(width) * std::size_t(height) * 4);
    EXPECT_EQ(Bytes(image->GetPixels(), image->GetPixels() + rgba.size()), rgba);
    // No physical size stored: 96 dots per inch.
    EXPECT_NEAR(image->GetWidthInMillimeters(), float(width) * 25.4f / 96, 1e-3);
}

TEST(GifFile, PillowFilesMatchPillowsFirstFrame) {
    const std::vector<Expected> files = ExpectedFiles();
    // Without this a missing or unreadable list would leave the loop nothing to do, and the test
    // would pass.
    ASSERT_GE(files.size(), 5u);
    for (const Expected& file : files) {
        SCOPED_TRACE(file.mName);
        const std::string base = std::string(KYRUT_TEST_DATA_DIR) + "/gif/" + file.mName;
        const Bytes gif = ReadFile(base + ".gif");
        const Bytes rgba = ReadFile(base + ".rgba");
        XOBPixelImageRef fromFile(XOBPixelImage::CreateFromFile(
            XOBString((base + ".gif").c_str()), XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT));
        ExpectPixels(fromFile.get(), file, rgba);
        XOBPixelImageRef fromMemory(XOBPixelImage::CreateFromMemory(
            gif.data(), gif.size(), XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT));
        ExpectPixels(fromMemory.get(), file, rgba);
    }
}

// A refusal reaches the caller with its kind and the decoder's reason, from a
// file as from memory.
TEST(GifFile, RefusalsGiveKindAndDetail) {
    const gif_test::Palette global = gif_test::Colours(4, 1);
    gif_test::Frame frame;
    frame.mWidth = 3;
    frame.mHeight = 2;
    frame.mIndices = gif_test::Pattern(3, 2, 4);
    const Bytes whole = gif_test::Join({gif_test::Header(3, 2, global), gif_test::Image(frame)});
    // The 6 indices, a clear code and an end code make 8 codes of 9 bits, so 9 bytes in one
    // sub-block. Cutting 4 bytes takes the closing zero and the last 3 data bytes, while the
    // length byte still says 9.
    const Bytes cut(whole.begin(), whole.end() - 4);
    XOBImageLimits small;
    small.mMaxSide = 2;
    const struct {
        const char* mName;
        Bytes mFile;
        XOBImageLimits mLimits;
        XOBImageLoadError mError;
        const char* mDetail;
    } cases[] = {
        {"cut short", cut, XOBImageLimits(), XOBImageLoadError::kCorrupt,
         "GIF file ends while reading the first frame's image data (giflib: Failed to read from "
         "given file)"},
        {"over the side limit", whole, small, XOBImageLoadError::kOverLimits,
         "GIF logical screen of 3 x 2 pixels is larger than the limits"},
    };
    KYRUtTempTree tree;
    // The limits outlive this test, so they are put back after the loop. The loop uses EXPECT and
    // not ASSERT, so a failed check does not skip that.
    const XOBImageLimits before = XOBPixelImage::GetLimits();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.mName);
        XOBPixelImage::SetLimits(test.mLimits);
        const std::string path = tree.AddFile(std::string(test.mName) + ".gif", test.mFile);
        EXPECT_EQ(XOBPixelImage::CreateFromFile(XOBString(path.c_str()), XOB_PIXELS_READ_ONLY,
                                                XOB_LOAD_DEFAULT),
                  nullptr);
        EXPECT_EQ(XOBPixelImage::GetLastLoadError(), test.mError);
        EXPECT_STREQ(XOBPixelImage::GetLastLoadErrorDetail(), test.mDetail);
        EXPECT_EQ(XOBPixelImage::CreateFromMemory(test.mFile.data(), test.mFile.size(),
                                                  XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT),
                  nullptr);
        EXPECT_EQ(XOBPixelImage::GetLastLoadError(), test.mError);
        EXPECT_STREQ(XOBPixelImage::GetLastLoadErrorDetail(), test.mDetail);
    }
    XOBPixelImage::SetLimits(before);
}

}  // namespace
