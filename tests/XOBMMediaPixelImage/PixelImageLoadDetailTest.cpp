#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "KYRUtImageFiles.h"
#include "KYRUtLoadImage.h"
#include "KYRUtTempTree.h"
#include "XOBPixelImage.h"

namespace {

using kyrut_test::Load;

// Each failed load leaves a detail: the decoder's or the file reader's words
// where they have some, else the error's description; a success leaves "".
TEST(XOBPixelImageLoadDetail, EveryFailureSaysWhyAndASuccessClearsIt) {
    const KYRUtTempTree tree;
    std::vector<unsigned char> badCrc = kyrut_test::MakePng(2, 2);
    badCrc[8 + 8 + 13] ^= 0x01;  // the first byte of IHDR's CRC
    const std::string locked = tree.AddFile("locked.png", kyrut_test::MakePng(1, 1));
    chmod(locked.c_str(), 0);

    struct Case {
        const char* name;
        std::string path;  // empty: load badCrc from memory
        XOBImageLoadError error;
        std::string detail;  // empty: any detail
    };
    std::vector<Case> cases = {
        {"no file", tree.Path("missing.png"), XOBImageLoadError::kNotFound, "not found"},
        {"a folder", tree.AddFolder("folder.png"), XOBImageLoadError::kUnreadable,
         "is a directory"},
        {"not an image", tree.AddFile("text.png", "hello"), XOBImageLoadError::kUnknownFormat,
         XOBPixelImage::DescribeLoadError(XOBImageLoadError::kUnknownFormat)},
        {"a damaged header", "", XOBImageLoadError::kCorrupt, ""},
    };
    if (geteuid() != 0) {  // root reads the file anyway
        cases.push_back(
            {"no permission", locked, XOBImageLoadError::kUnreadable, "permission denied"});
    }
    const std::string good = tree.AddFile("good.png", kyrut_test::MakePng(1, 1));
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        XOBPixelImage* image = item.path.empty() ? XOBPixelImage::CreateFromMemory(
                                                       badCrc.data(), badCrc.size(),
                                                       XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT)
                                                 : Load(item.path);
        EXPECT_EQ(image, nullptr);
        EXPECT_EQ(XOBPixelImage::GetLastLoadError(), item.error);
        const std::string detail = XOBPixelImage::GetLastLoadErrorDetail();
        if (item.detail.empty()) {
            EXPECT_FALSE(detail.empty());
        } else {
            EXPECT_EQ(detail, item.detail);
        }

        XOBPixelImage* loaded = Load(good);
        ASSERT_NE(loaded, nullptr);
        EXPECT_STREQ(XOBPixelImage::GetLastLoadErrorDetail(), "");
        loaded->Release();
    }
}

// A loader built on the factory records its own outcome: a failure with its
// detail, or the error's description when it gives none; a success with "".
TEST(XOBPixelImageLoadDetail, ALoaderOnTheFactoryRecordsItsOwnOutcome) {
    struct Case {
        XOBImageLoadError error;
        const char* detail;
        std::string recorded;
    };
    const std::string notFound = XOBPixelImage::DescribeLoadError(XOBImageLoadError::kNotFound);
    const Case cases[] = {
        {XOBImageLoadError::kNotFound, "no image is cached under \"x\"",
         "no image is cached under \"x\""},
        {XOBImageLoadError::kNotFound, nullptr, notFound},
        {XOBImageLoadError::kNotFound, "", notFound},
        {XOBImageLoadError::kNone, "ignored", ""},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.recorded);
        XOBPixelImage::SetLastLoadError(XOBImageLoadError::kCorrupt, "an earlier detail");
        XOBPixelImage::SetLastLoadError(item.error, item.detail);
        EXPECT_EQ(XOBPixelImage::GetLastLoadError(), item.error);
        EXPECT_EQ(XOBPixelImage::GetLastLoadErrorDetail(), item.recorded);
    }
    // A long detail may be cut short, never made up.
    const std::string longDetail(1000, 'x');
    XOBPixelImage::SetLastLoadError(XOBImageLoadError::kInvalidArgument, longDetail.c_str());
    const std::string recorded = XOBPixelImage::GetLastLoadErrorDetail();
    EXPECT_FALSE(recorded.empty());
    EXPECT_EQ(longDetail.compare(0, recorded.size(), recorded), 0);
}

TEST(XOBPixelImageLoadDetail, UnsupportedHasADescription) {
    EXPECT_STRNE(XOBPixelImage::DescribeLoadError(XOBImageLoadError::kUnsupported),
                 "unknown error");
}

}  // namespace
