#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PngSuiteFiles.h"
#include "PngTestTarget.h"
#include "XOBPngDecoder.h"

namespace {

namespace fs = std::filesystem;

// Files named x... are broken on purpose and must be refused as corrupt; every
// other one decodes to the RGBA bytes of its JSON. For 16-bit files the JSON
// holds 16-bit values, which must come out rounded to the nearest 8-bit level.
// Two fills of the pixel buffer show that every byte is written.
TEST(PngSuite, EveryFileDecodesToItsReferenceOrIsRefused) {
    KYRUT_SKIP_WITHOUT_CORPUS(png_test::SuiteDir());
    const std::vector<fs::path> files = png_test::PngFilesUnder(png_test::SuiteDir() / "png");
    ASSERT_GT(files.size(), 150u) << "PNG suite missing under " << png_test::SuiteDir();
    int decoded = 0;
    for (const fs::path& file : files) {
        const std::string name = file.stem().string();
        SCOPED_TRACE(name);
        const std::vector<unsigned char> bytes = png_test::ReadFile(file);
        PngTestTarget zeros(0x00), ones(0xff);
        const XOBImageLimits limits;
        const XOBImageLoadError error = XOBDecodePng(bytes.data(), bytes.size(), limits, zeros);
        if (name[0] == 'x') {
            EXPECT_EQ(error, XOBImageLoadError::kCorrupt);
            continue;
        }
        ASSERT_EQ(error, XOBImageLoadError::kNone);
        ASSERT_EQ(XOBDecodePng(bytes.data(), bytes.size(), limits, ones), XOBImageLoadError::kNone);
        EXPECT_EQ(zeros.mPixels, ones.mPixels);

        std::vector<long> expected =
            png_test::ReadJsonNumbers(png_test::SuiteDir() / "json" / (name + ".json"));
        if (name.compare(name.size() - 2, 2, "16") == 0) {
            for (long& value : expected) value = (value * 255 + 32767) / 65535;
        }
        ASSERT_EQ(expected.size(), zeros.mPixels.size());
        const std::vector<long> actual(zeros.mPixels.begin(), zeros.mPixels.end());
        const auto mismatch = std::mismatch(actual.begin(), actual.end(), expected.begin());
        EXPECT_TRUE(mismatch.first == actual.end())
            << "first difference at byte " << (mismatch.first - actual.begin()) << ": "
            << *mismatch.first << " instead of " << *mismatch.second;
        decoded += mismatch.first == actual.end();
    }
    EXPECT_EQ(decoded, 161);
}

}  // namespace
