#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "KYRUtReadFile.h"
#include "KYRUtTempTree.h"
#include "WebPTestFiles.h"
#include "XOBPixelImage.h"

namespace {

using webp_test::Bytes;

// The pixels of a PAM file of RGB_ALPHA tuples, as dwebp writes them.
Bytes ReadPamPixels(const std::string& path, int& width, int& height) {
    const Bytes file = kyrut_test::ReadFile(path);
    const std::string text(file.begin(), file.end());
    const std::size_t end = text.find("ENDHDR\n");
    if (end == std::string::npos) return {};
    std::istringstream header(text.substr(0, end));
    std::string field;
    width = height = 0;
    while (header >> field) {
        if (field == "WIDTH") header >> width;
        if (field == "HEIGHT") header >> height;
    }
    return Bytes(file.begin() + static_cast<long>(end + 7), file.end());
}

XOBPixelImage* Load(const std::string& path) {
    return XOBPixelImage::CreateFromFile(XOBString(path.c_str()), XOB_PIXELS_READ_ONLY,
                                         XOB_LOAD_DEFAULT);
}

// Files that cwebp and img2webp made from a detailed picture, against what
// dwebp decoded from them (frame 1 on its canvas for the animation): the same
// libwebp with the same output options, so equal to the byte.
TEST(WebPFiles, CwebpFilesGiveDwebpsPixels) {
    for (const char* name :
         {"photo-lossy", "photo-lossless", "photo-alpha", "photo-alpha-quantised",
          "photo-alpha-raw", "photo-animated", "photo-animated-offset"}) {
        SCOPED_TRACE(name);
        const std::string stem = std::string(KYRUT_TEST_DATA_DIR) + "/webp/" + name;
        int width = 0;
        int height = 0;
        const Bytes expected = ReadPamPixels(stem + ".pam", width, height);
        ASSERT_EQ(expected.size(), std::size_t(64) * 48 * 4);
        XOBPixelImage* image = Load(stem + ".webp");
        ASSERT_NE(image, nullptr) << XOBPixelImage::GetLastLoadErrorDetail();
        int gotWidth = 0;
        int gotHeight = 0;
        image->GetSize(gotWidth, gotHeight);
        EXPECT_EQ(gotWidth, width);
        EXPECT_EQ(gotHeight, height);
        EXPECT_STREQ(image->GetFormatName(), "WebP");
        EXPECT_EQ(Bytes(image->GetPixels(), image->GetPixels() + expected.size()), expected);
        image->Release();
    }
}

// WebP stores no physical size: 96 dots per inch. The format is told by the
// first bytes whatever the file's name.
TEST(WebPFiles, ThroughTheImageAt96DotsPerInch) {
    const KYRUtTempTree tree;
    const Bytes file = webp_test::Encode(webp_test::ModelPicture(96, 48), true);
    const std::string path = tree.AddFile("icon.png", std::string(file.begin(), file.end()));
    XOBPixelImage* image = Load(path);
    ASSERT_NE(image, nullptr) << XOBPixelImage::GetLastLoadErrorDetail();
    EXPECT_STREQ(image->GetFormatName(), "WebP");
    EXPECT_FLOAT_EQ(image->GetWidthInMillimeters(), 25.4f);
    EXPECT_FLOAT_EQ(image->GetHeightInMillimeters(), 12.7f);
    EXPECT_EQ(Bytes(image->GetPixels(), image->GetPixels() + 96 * 48 * 4),
              webp_test::ModelPicture(96, 48).mRgba);
    image->Release();
}

// Refusals reach the caller with their kind and the check that failed.
TEST(WebPFiles, RefusalsSayWhy) {
    const Bytes whole = webp_test::Encode(webp_test::ModelPicture(40, 30), false);
    const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
    XOBPixelImage* image =
        XOBPixelImage::CreateFromMemory(cut.data(), cut.size(), XOB_PIXELS_READ_ONLY, 0);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(XOBPixelImage::GetLastLoadError(), XOBImageLoadError::kCorrupt);
    EXPECT_STREQ(XOBPixelImage::GetLastLoadErrorDetail(),
                 "WebP data ends before the image does (truncated)");

    const XOBImageLimits saved = XOBPixelImage::GetLimits();
    XOBImageLimits small = saved;
    small.mMaxSide = 39;
    XOBPixelImage::SetLimits(small);
    image = XOBPixelImage::CreateFromMemory(whole.data(), whole.size(), XOB_PIXELS_READ_ONLY, 0);
    XOBPixelImage::SetLimits(saved);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(XOBPixelImage::GetLastLoadError(), XOBImageLoadError::kOverLimits);
    EXPECT_NE(std::string(XOBPixelImage::GetLastLoadErrorDetail()).find("40 x 30 pixels is over"),
              std::string::npos);
}

}  // namespace
