/*
 * Runs two PNG decoders over the same files and fails where their results differ, so no stored
 * expected images are needed. Each test gathers paths, checks that there are enough of them, and
 * passes them to a shared loop. That loop reads each file, decodes its bytes twice into separate
 * targets, and counts the differences.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PngSuiteFiles.h"
#include "PngTestTarget.h"
#include "XOBPngDecoder.h"
#include "XOBPngOracleDecoder.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    XOBImageLoadError mError;
    PngTestTarget mTarget;
};

Outcome Decode(XOBDecodeFunction decode, const std::vector<unsigned char>& bytes) {
    Outcome outcome{XOBImageLoadError::kNone, PngTestTarget()};
    // Both decoders get default-constructed limits, so a difference cannot come from unequal
    // settings.
    outcome.mError = decode(bytes.data(), bytes.size(), XOBImageLimits(), outcome.mTarget);
    return outcome;
}

// Both decoders accept the file, with the same pixels and resolution, or both
// refuse it. Gives a description of the first difference, or "".
std::string Disagreement(const std::vector<unsigned char>& bytes) {
    const Outcome libpng = Decode(XOBDecodePngOracle, bytes);
    const Outcome deflate = Decode(XOBDecodePng, bytes);
    const bool libpngAccepts = libpng.mError == XOBImageLoadError::kNone;
    const bool deflateAccepts = deflate.mError == XOBImageLoadError::kNone;
    if (libpngAccepts != deflateAccepts) {
        // The printed number comes from the decoder that refused, as the other one holds kNone.
        return std::string(libpngAccepts ? "only libpng" : "only deflate") + " accepts (error " +
               std::to_string(static_cast<int>(libpngAccepts ? deflate.mError : libpng.mError)) +
               ")";
    }
    // When both refuse, their error codes may differ and still count as agreement.
    if (!libpngAccepts) return "";
    if (libpng.mTarget.mWidth != deflate.mTarget.mWidth ||
        libpng.mTarget.mHeight != deflate.mTarget.mHeight) {
        return "sizes differ";
    }
    if (libpng.mTarget.mPixels != deflate.mTarget.mPixels) return "pixels differ";
    if (libpng.mTarget.mResolutions != deflate.mTarget.mResolutions) return "resolutions differ";
    return "";
}

void ExpectAgreementOn(const std::vector<fs::path>& files) {
    int disagreements = 0;
    for (const fs::path& file : files) {
        const std::string difference = Disagreement(kyrut_test::ReadFile(file));
        // The count rises for every difference, but only the first 10 are printed: 12 differences
        // give 10 messages, then a final failure reporting 12.
        if (!difference.empty() && ++disagreements <= 10) {
            ADD_FAILURE() << file.string() << ": " << difference;
        }
    }
    EXPECT_EQ(disagreements, 0) << "of " << files.size() << " files";
}

TEST(PngDifferential, AgreesWithLibpngOnThePngSuite) {
    const std::vector<fs::path> files = png_test::PngFilesUnder(png_test::SuiteDir() / "png");
    // Stops the test here, since an empty list would pass the loop with zero disagreements; 150
    // files still fail, 151 pass.
    ASSERT_GT(files.size(), 150u) << "PNG suite missing under " << png_test::SuiteDir();
    ExpectAgreementOn(files);
}

TEST(PngDifferential, AgreesWithLibpngOnTheInstalledIcons) {
    const std::vector<fs::path> files = png_test::PngFilesUnder("/usr/share/icons");
    ASSERT_FALSE(files.empty())
        << "no icon theme under /usr/share/icons: install adwaita-icon-theme (scripts/test does)";
    ExpectAgreementOn(files);
}

}  // namespace
