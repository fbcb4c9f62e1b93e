#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "FuzzLimits.h"
#include "PngKnownDifferences.h"
#include "PngTestTarget.h"
#include "XOBPngDecoder.h"
#include "XOBPngOracleDecoder.h"

// Feeds each input to both PNG decoders: they must both refuse it, or both
// accept it with the same size, pixels and resolution, except for the known
// differences of PngKnownDifferences.h, where the decoder that refused must
// accept the repaired file with the other's result.

namespace {

struct Outcome {
    bool mAccepted = false;
    PngTestTarget mTarget;
};

Outcome Decode(XOBDecodeFunction decode, const std::uint8_t* data, std::size_t size) {
    Outcome outcome;
    outcome.mAccepted =
        decode(data, size, FuzzLimits(), outcome.mTarget) == XOBImageLoadError::kNone;
    return outcome;
}

Outcome Decode(XOBDecodeFunction decode, const std::vector<std::uint8_t>& file) {
    return Decode(decode, file.data(), file.size());
}

[[noreturn]] void Disagree(const char* what) {
    std::fprintf(stderr, "PNG decoders disagree: %s\n", what);
    std::abort();
}

// A pHYs with a zero in it: the libpng decoder passes it on (the image then
// ignores it as implausible), our decoder reports no resolution.
bool OnlyLibpngReportsAZero(const PngTestTarget& libpng, const PngTestTarget& deflate) {
    return deflate.mResolutions.empty() && libpng.mResolutions.size() == 1 &&
           (libpng.mResolutions[0].mX == 0 || libpng.mResolutions[0].mY == 0);
}

void ExpectSameImage(const Outcome& libpng, const Outcome& deflate) {
    if (!libpng.mAccepted || !deflate.mAccepted) Disagree("accept or refuse");
    const PngTestTarget& a = libpng.mTarget;
    const PngTestTarget& b = deflate.mTarget;
    if (a.mWidth != b.mWidth || a.mHeight != b.mHeight) Disagree("size");
    if (a.mPixels != b.mPixels) Disagree("pixels");
    if (a.mResolutions != b.mResolutions && !OnlyLibpngReportsAZero(a, b)) Disagree("resolution");
}

// A file that only our decoder takes, with both differences that it may
// hold repaired: what follows the image data cut away, then the window
// widened where it is small. Everything before the end of the image data
// stays as it was, so a difference there still shows.
std::vector<std::uint8_t> RepairedForLibpng(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> ended = WithNothingAfterImageData(data, size);
    std::vector<std::uint8_t> widened = WithFullWindow(ended.data(), ended.size());
    return widened.empty() ? ended : widened;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Outcome libpng = Decode(XOBDecodePngOracle, data, size);
    const Outcome deflate = Decode(XOBDecodePng, data, size);
    if (libpng.mAccepted == deflate.mAccepted) {
        if (libpng.mAccepted) ExpectSameImage(libpng, deflate);
        return 0;
    }
    const std::vector<std::uint8_t> repaired =
        libpng.mAccepted ? WithCleanImageDataEnd(data, size) : RepairedForLibpng(data, size);
    if (repaired.empty()) Disagree("accept or refuse");
    if (libpng.mAccepted) {
        ExpectSameImage(libpng, Decode(XOBDecodePng, repaired));
    } else {
        ExpectSameImage(Decode(XOBDecodePngOracle, repaired), deflate);
    }
    return 0;
}
