/*
 * Checks JPEG decoding against stored reference pixels by two routes: XOBDecodeJpeg on bytes in
 * memory, then XOBPixelImage::CreateFromFile on the same path. Each test name is a file stem that
 * leads to a .jpg and to a PPM or PGM, which ReadPnm expands to RGBA so both results can be
 * compared byte for byte.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "PngTestTarget.h"
#include "XOBJpegDecoder.h"
#include "XOBPixelImage.h"
#include "XOBString.h"

// Photo-like files of tests/data/jpeg (make.py) in several variants, each
// decoded exactly as djpeg of the same libjpeg-turbo decoded it: both use
// libjpeg's defaults, the accurate integer IDCT and smooth upsampling.
namespace {

using Bytes = std::vector<unsigned char>;

std::string DataPath(const std::string& name) {
    return std::string(KYRUT_TEST_DATA_DIR "/jpeg/") + name;
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The pixels of a binary PPM (P6) or PGM (P5) of 8-bit samples, as RGBA.
struct Pnm {
    int mWidth = 0;
    int mHeight = 0;
    Bytes mRgba;
};

// A missing file reads as empty, so the extractions fail, the width stays 0 and the loop adds
// nothing; the test's check on the width then stops it.
Pnm ReadPnm(const std::string& path) {
    const Bytes file = ReadFile(path);
    std::istringstream header(std::string(file.begin(), file.end()));
    std::string magic;
    int maxValue = 0;
    Pnm pnm;
    header >> magic >> pnm.mWidth >> pnm.mHeight >> maxValue;
    // Takes the single whitespace byte that ends the header, so tellg gives the offset of the
    // first sample. Skipping whitespace freely could swallow samples that happen to equal it.
    header.get();
    const int channels = magic == "P6" ? 3 : 1;
    const std::size_t at = static_cast<std::size_t>(header.tellg());
    for (std::size_t i = 0; i < std::size_t(pnm.mWidth) * pnm.mHeight; ++i) {
        // For pixel 2, P6 reads bytes 6, 7 and 8 after the header, while P5 reads byte 2 three
        // times. A file with too few samples makes at() throw.
        for (int c = 0; c < 3; ++c)
            pnm.mRgba.push_back(file.at(at + i * channels + (channels == 3 ? c : 0)));
        pnm.mRgba.push_back(255);
    }
    return pnm;
}

class JpegPhoto : public testing::TestWithParam<const char*> {};

TEST_P(JpegPhoto, DecodesAsDjpegDoes) {
    const std::string name = GetParam();
    const Pnm expected =
        ReadPnm(DataPath(name + (name.find("gray") != std::string::npos ? ".pgm" : ".ppm")));
    ASSERT_GT(expected.mWidth, 0);
    const Bytes file = ReadFile(DataPath(name + ".jpg"));
    PngTestTarget target;
    ASSERT_EQ(XOBDecodeJpeg(file.data(), file.size(), XOBImageLimits(), target),
              XOBImageLoadError::kNone)
        << XOBPixelImage::GetLastLoadErrorDetail();
    ASSERT_EQ(target.mWidth, expected.mWidth);
    ASSERT_EQ(target.mHeight, expected.mHeight);
    EXPECT_TRUE(target.mPixels == expected.mRgba);

    XOBPixelImage* image = XOBPixelImage::CreateFromFile(XOBString(DataPath(name + ".jpg").c_str()),
                                                         XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT);
    ASSERT_NE(image, nullptr) << XOBPixelImage::GetLastLoadErrorDetail();
    EXPECT_STREQ(image->GetFormatName(), "JPEG");
    // Copied before Release, with the length taken from the reference, so rows must be packed
    // without padding to match.
    const Bytes pixels(image->GetPixels(), image->GetPixels() + expected.mRgba.size());
    EXPECT_TRUE(pixels == expected.mRgba);
    image->Release();
}

INSTANTIATE_TEST_SUITE_P(Files, JpegPhoto,
                         testing::Values("photo-q75-420", "photo-q90-444-progressive",
                                         "photo-q50-422-optimized", "photo-q85-gray",
                                         "photo-arithmetic-420", "photo-restart-411"));

}  // namespace
