/*
 * Loads each PNG of the suite through the library's file loader and compares the pixel bytes with
 * numbers read from JSON files. A file name steers the whole check: its first letters choose
 * between an expected refusal and a decode, its last two the tolerance. A refused file leaves the
 * loop early, so only fully matching images reach the final count.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PngSuiteFiles.h"
#include "XOBPixelImage.h"

namespace {

namespace fs = std::filesystem;

// Files named x... are broken on purpose; every other one decodes to the bytes
// its JSON holds. A 16-bit file (its name ends in 16) must come within one level
// of the 8-bit reduction: the _to8 file where there is one, else its 16-bit
// values scaled.
TEST(PixelImagePngSuite, EveryFileDecodesToItsReferenceOrIsRefused) {
    const fs::path suite = png_test::SuiteDir();
    const std::vector<fs::path> files = png_test::PngFilesUnder(suite / "png");
    ASSERT_GT(files.size(), 150u) << "PNG suite missing under " << suite;

    int decoded = 0;
    for (const fs::path& file : files) {
        const std::string name = file.stem().string();
        SCOPED_TRACE(name);
        XOBPixelImage* image = XOBPixelImage::CreateFromFile(
            XOBString(file.c_str()), XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT);
        if (name[0] == 'x') {
            // xs..., xcr... and xlf... damage the signature itself.
            const bool badSignature = name.compare(0, 2, "xs") == 0 ||
                                      name.compare(0, 3, "xcr") == 0 ||
                                      name.compare(0, 3, "xlf") == 0;
            EXPECT_EQ(image, nullptr);
            // A file with a damaged signature is not recognised as a PNG at all, so its error
            // differs from that of one damaged further on.
            EXPECT_EQ(XOBPixelImage::GetLastLoadError(), badSignature
                                                             ? XOBImageLoadError::kUnknownFormat
                                                             : XOBImageLoadError::kCorrupt);
            if (image) image->Release();
            continue;
        }
        ASSERT_NE(image, nullptr) << XOBPixelImage::DescribeLoadError(
            XOBPixelImage::GetLastLoadError());
        // Needs a name of at least two characters: with a shorter one the position wraps round and
        // compare throws.
        const bool sixteenBit = name.compare(name.size() - 2, 2, "16") == 0;
        const fs::path reduced = suite / "json" / (name + "_to8.json");
        const bool hasReduced = fs::exists(reduced);
        std::vector<long> expected =
            png_test::ReadJsonNumbers(hasReduced ? reduced : suite / "json" / (name + ".json"));
        if (sixteenBit && !hasReduced) {
            // Adding 32767, half the divisor, rounds to the nearest level: 128 gives 0, 129 gives
            // 1 and 65535 gives 255.
            for (long& value : expected) value = (value * 255 + 32767) / 65535;
        }
        int width = 0;
        int height = 0;
        image->GetSize(width, height);
        EXPECT_EQ(image->GetBytesPerRow(), width * 4);
        EXPECT_STREQ(image->GetFormatName(), "PNG");
        // Must stop the test on failure, since the loop below indexes the pixels by the size of
        // expected.
        ASSERT_EQ(expected.size(), std::size_t(width) * height * 4);
        const unsigned char* pixels = image->GetPixels();
        std::size_t mismatches = 0;
        std::size_t first = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // The increment runs only for a byte outside the tolerance, so every mismatch is
            // counted but first keeps the earliest.
            if (std::abs(pixels[i] - expected[i]) > (sixteenBit ? 1 : 0) && mismatches++ == 0) {
                first = i;
            }
        }
        EXPECT_EQ(mismatches, 0u) << "first at byte " << first << ": " << int(pixels[first])
                                  << " instead of " << expected[first];
        decoded += mismatches == 0;
        image->Release();
    }
    // An exact count, so adding or removing a decodable file means changing it.
    EXPECT_EQ(decoded, 161);
}

}  // namespace
