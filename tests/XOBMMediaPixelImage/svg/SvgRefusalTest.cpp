#include <gtest/gtest.h>

#include <string>

#include "KYRUtTempTree.h"
#include "XOBPixelImage.h"
#include "XOBSvgDecoder.h"

// SVG files are told apart by their first bytes and refused with the reason,
// from memory and from a file; other text stays no image format at all.

namespace {

constexpr const char* kRefusal = "SVG images are not read (render them to PNG)";

const std::string kBom = "\xEF\xBB\xBF";

// The load of `bytes` from memory and from a file gives `error` each time,
// with `detail` (null: any).
void ExpectLoad(const std::string& bytes, XOBImageLoadError error, const char* detail) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    EXPECT_EQ(
        XOBPixelImage::CreateFromMemory(data, bytes.size(), XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT),
        nullptr);
    EXPECT_EQ(XOBPixelImage::GetLastLoadError(), error);
    if (detail) {
        EXPECT_STREQ(XOBPixelImage::GetLastLoadErrorDetail(), detail);
    }
    const KYRUtTempTree tree;
    const std::string path = tree.AddFile("image.svg", bytes);
    EXPECT_EQ(XOBPixelImage::CreateFromFile(XOBString(path.c_str()), XOB_PIXELS_READ_ONLY,
                                            XOB_LOAD_DEFAULT),
              nullptr);
    EXPECT_EQ(XOBPixelImage::GetLastLoadError(), error);
    if (detail) {
        EXPECT_STREQ(XOBPixelImage::GetLastLoadErrorDetail(), detail);
    }
}

TEST(SvgRefusal, SvgAndXmlStartsAreUnsupportedWithTheReason) {
    const std::string starts[] = {
        "<svg/>",
        "<svg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>",
        "<!-- Generator: a drawing program -->\n<svg/>",
        "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\">",
        kBom + "<svg/>",
        kBom + "<?xml version=\"1.0\"?>",
        " \t\r\n<svg/>",
        kBom + "\n\n  <!DOCTYPE svg>",
        kBom + std::string(16, ' ') + "<!DOCTYPE svg>",  // just within the first 32 bytes
    };
    for (const std::string& start : starts) {
        SCOPED_TRACE(start);
        ExpectLoad(start, XOBImageLoadError::kUnsupported, kRefusal);
    }
}

TEST(SvgRefusal, OtherTextIsNoImageFormat) {
    const std::string starts[] = {
        "hello, world",
        "<html><body/></html>",
        "<!DOCTYPE html>",
        "<sv",
        kBom,
        kBom + kBom + "<svg/>",
        "\f<svg/>",
        std::string("\xFF\xFE<\0s\0v\0g\0", 10),         // UTF-16
        kBom + std::string(17, ' ') + "<!DOCTYPE svg>",  // past the first 32 bytes
        std::string(40, '\n') + "<svg/>",
    };
    for (const std::string& start : starts) {
        SCOPED_TRACE(start);
        ExpectLoad(start, XOBImageLoadError::kUnknownFormat, nullptr);
    }
}

// The test reads no further than its first bytes, however long the data.
TEST(SvgRefusal, SniffLooksAtTheFirstBytesOnly) {
    const std::string late = std::string(kXOBSvgSniffBytes, ' ') + "<svg/>";
    EXPECT_FALSE(XOBSniffSvg(reinterpret_cast<const unsigned char*>(late.data()), late.size()));
    const std::string early = std::string(kXOBSvgSniffBytes - 4, ' ') + "<svg";
    EXPECT_TRUE(XOBSniffSvg(reinterpret_cast<const unsigned char*>(early.data()), early.size()));
}

}  // namespace
