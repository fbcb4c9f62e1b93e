/*
 * Encodes small images with the jpeg_test writer, decodes them into a PngTestTarget and compares
 * the pixels, sizes, resolutions and error texts with known values. Refusals are provoked by
 * patching, cutting or repeating parts of a valid file, so that one thing at a time is wrong. The
 * target records what the decoder asked of it, which lets tests show that a file was refused
 * before any pixels were allocated. Detail() reads the text left by the last load, so it must be
 * called before the next decode. The last two tests go through the public image class and the
 * describing function instead.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "JpegTestWriter.h"
#include "PngTestTarget.h"
#include "XOBJpegDecoder.h"
#include "XOBLoadErrorDetail.h"
#include "XOBPixelImage.h"

namespace {

using jpeg_test::Bytes;
using jpeg_test::WriteOptions;

struct Rgb {
    int mRed, mGreen, mBlue;
};

XOBImageLoadError Decode(const Bytes& file, PngTestTarget& target,
                         const XOBImageLimits& limits = XOBImageLimits()) {
    return XOBDecodeJpeg(file.data(), file.size(), limits, target);
}

// Returned as a std::string so that EXPECT_EQ compares the text and not two pointers.
std::string Detail() { return XOBPixelImage::GetLastLoadErrorDetail(); }

// The samples of a width x height image of four flat areas split at x = 16
// and y = 16, each of the colour that `sample` gives for its area 0 to 3
// (top left, top right, bottom left, bottom right), `components` bytes a pixel.
Bytes Areas(int width, int height, int components,
            const std::vector<std::vector<unsigned char>>& colours) {
    Bytes samples;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The index is 2 for the lower half plus 1 for the right half: x = 20, y = 5 gives
            // area 1, the top right. Each colour must hold at least `components` values, as that
            // many are copied from it.
            const auto& colour = colours[(y >= 16 ? 2 : 0) + (x >= 16 ? 1 : 0)];
            samples.insert(samples.end(), colour.begin(), colour.begin() + components);
        }
    }
    return samples;
}

// Every pixel of each area at least `margin` pixels from the split and the
// edges has the area's colour within `tolerance` levels, and is opaque.
void ExpectAreas(const PngTestTarget& target, const std::vector<Rgb>& expected, int margin,
                 int tolerance) {
    for (int y = 0; y < target.mHeight; ++y) {
        for (int x = 0; x < target.mWidth; ++x) {
            // A margin of 1 leaves out only column 16 and row 16; a margin of 3 leaves out columns
            // and rows 14 to 18, where upsampled chroma mixes two areas.
            if (std::abs(x - 16) < margin || std::abs(y - 16) < margin) continue;
            const Rgb& want = expected[(y >= 16 ? 2 : 0) + (x >= 16 ? 1 : 0)];
            const unsigned char* got = &target.mPixels[(std::size_t(y) * target.mWidth + x) * 4];
            // A fatal failure returns from this helper alone, so a wrong area gives one message
            // instead of one for each pixel, and the caller goes on with its next case.
            ASSERT_NEAR(got[0], want.mRed, tolerance) << "x " << x << " y " << y;
            ASSERT_NEAR(got[1], want.mGreen, tolerance) << "x " << x << " y " << y;
            ASSERT_NEAR(got[2], want.mBlue, tolerance) << "x " << x << " y " << y;
            ASSERT_EQ(got[3], 255);
        }
    }
}

const std::vector<std::vector<unsigned char>> kRgbAreas = {
    {200, 30, 40}, {20, 180, 60}, {40, 50, 210}, {128, 128, 128}};
const std::vector<Rgb> kRgbExpected = {
    {200, 30, 40}, {20, 180, 60}, {40, 50, 210}, {128, 128, 128}};

// Inks of the four areas and the colour each shows: (255 - C)(255 - K) / 255.
const std::vector<std::vector<unsigned char>> kInks = {
    {0, 0, 0, 0}, {255, 0, 0, 0}, {0, 128, 255, 0}, {0, 0, 100, 128}};
// The third area has inks 0, 128, 255, 0 and shows 255, 127, 0. The last has 100 of yellow and 128
// of black: its blue is 155 * 127 / 255, about 77, and its red and green are 255 * 127 / 255 =
// 127.
const std::vector<Rgb> kInkColours = {
    {255, 255, 255}, {0, 255, 255}, {255, 127, 0}, {127, 127, 77}};

std::vector<std::vector<unsigned char>> Inverted(std::vector<std::vector<unsigned char>> inks) {
    for (auto& ink : inks) {
        for (auto& value : ink) value = static_cast<unsigned char>(255 - value);
    }
    return inks;
}

struct FlatCase {
    const char* mName;
    WriteOptions mOptions;
    int mMargin;  // smooth upsampling blends chroma this far across a split
};

// Sets the sampling factors of the first component only; the others keep the defaults of
// WriteOptions. For YCbCr, 2 and 2 give 4:2:0, while 2 and 1 give 4:2:2.
WriteOptions Options(J_COLOR_SPACE stored, int h, int v) {
    WriteOptions options;
    options.mStored = stored;
    options.mSampling[0][0] = h;
    options.mSampling[0][1] = v;
    return options;
}

// All three coding fields are overwritten, so any of them set earlier in `options` is lost. The
// argument is a copy, and the caller's own options stay as they were.
WriteOptions With(WriteOptions options, bool progressive, bool arithmetic, int restartRows) {
    options.mProgressive = progressive;
    options.mArithmetic = arithmetic;
    options.mRestartRows = restartRows;
    return options;
}

TEST(JpegDecode, FlatAreasKeepTheirColourInEveryColourSpaceSamplingAndCoding) {
    const FlatCase cases[] = {
        {"4:4:4", Options(JCS_YCbCr, 1, 1), 1},
        {"4:2:2", Options(JCS_YCbCr, 2, 1), 3},
        {"4:2:0", Options(JCS_YCbCr, 2, 2), 3},
        {"4:4:0", Options(JCS_YCbCr, 1, 2), 3},
        {"4:1:1", Options(JCS_YCbCr, 4, 1), 5},
        {"4:1:0", Options(JCS_YCbCr, 4, 2), 5},
        {"RGB", Options(JCS_RGB, 1, 1), 1},
        {"progressive 4:2:0", With(Options(JCS_YCbCr, 2, 2), true, false, 0), 3},
        {"arithmetic 4:2:2", With(Options(JCS_YCbCr, 2, 1), false, true, 0), 3},
        {"progressive arithmetic", With(Options(JCS_YCbCr, 2, 2), true, true, 0), 3},
        {"restart every MCU row", With(Options(JCS_YCbCr, 2, 2), false, false, 1), 3},
        {"restart, progressive", With(Options(JCS_YCbCr, 1, 1), true, false, 1), 1},
    };
    for (const FlatCase& flat : cases) {
        SCOPED_TRACE(flat.mName);
        // 32 x 32 fills whole blocks, while 41 x 27 leaves part blocks at the right and bottom: 41
        // is 5 * 8 + 1 and 27 is 3 * 8 + 3. A decoder that mishandled the padding there would give
        // the wrong size or colours.
        for (const int width : {32, 41}) {
            const int height = width == 32 ? 32 : 27;
            const Bytes file =
                jpeg_test::Write(Areas(width, height, 3, kRgbAreas), width, height, flat.mOptions);
            PngTestTarget target;
            ASSERT_EQ(Decode(file, target), XOBImageLoadError::kNone) << Detail();
            ASSERT_EQ(target.mWidth, width);
            ASSERT_EQ(target.mHeight, height);
            ExpectAreas(target, kRgbExpected, flat.mMargin, 3);
            // These options give no physical density, so the decoder must report no resolution at
            // all rather than a made-up one.
            EXPECT_TRUE(target.mResolutions.empty());
        }
    }
}

TEST(JpegDecode, GrayscaleGivesGrayPixels) {
    WriteOptions options = Options(JCS_GRAYSCALE, 1, 1);
    // The stored form and the form of the samples handed to the writer are separate settings.
    // Areas gives one byte a pixel here, so the input must be declared gray as well.
    options.mInput = JCS_GRAYSCALE;
    const Bytes file =
        jpeg_test::Write(Areas(24, 20, 1, {{0}, {90}, {200}, {255}}), 24, 20, options);
    PngTestTarget target;
    ASSERT_EQ(Decode(file, target), XOBImageLoadError::kNone) << Detail();
    // No colour conversion or chroma upsampling takes part, so one level of tolerance is enough,
    // and only the row and column at the split are left out.
    ExpectAreas(target, {{0, 0, 0}, {90, 90, 90}, {200, 200, 200}, {255, 255, 255}}, 1, 1);
}

// CMYK stores inks; with an Adobe marker they are stored inverted, and a
// YCCK file holds the inverted inks in a luma-chroma form.
TEST(JpegDecode, CmykIsInkOnWhiteAndAdobeFilesAreReadInverted) {
    struct CmykCase {
        const char* mName;
        J_COLOR_SPACE mStored;
        int mAdobe;
        bool mInverted;
    } const cases[] = {{"CMYK without Adobe marker", JCS_CMYK, 0, false},
                       {"Adobe CMYK", JCS_CMYK, 1, true},
                       {"Adobe YCCK", JCS_YCCK, 1, true}};
    for (const CmykCase& cmyk : cases) {
        SCOPED_TRACE(cmyk.mName);
        WriteOptions options = Options(cmyk.mStored, 1, 1);
        options.mInput = JCS_CMYK;
        options.mAdobe = cmyk.mAdobe;
        // The writer stores the samples as given and does no inverting of its own for an Adobe
        // file, so the inks are inverted beforehand. All three cases must then show the same
        // colours.
        const Bytes file = jpeg_test::Write(
            Areas(32, 24, 4, cmyk.mInverted ? Inverted(kInks) : kInks), 32, 24, options);
        PngTestTarget target;
        ASSERT_EQ(Decode(file, target), XOBImageLoadError::kNone) << Detail();
        ExpectAreas(target, kInkColours, 1, 3);
    }
}

// Stored: top-left quadrant red, top-right green, bottom half blue. Each
// orientation shows the corners as the Exif tag defines: 2 mirrored left to
// right, 3 turned half round, 4 mirrored top to bottom, 5 mirrored along
// the main diagonal, 6 turned clockwise, 7 along the other diagonal, 8
// turned anticlockwise. 40 rows: the rows that become columns go through
// two full strips of 16 and a part one; pixels next to a split, where the
// DCT blurs the step, are not checked.
TEST(JpegDecode, EveryExifOrientationStandsTheImageUpright) {
    enum { R, G, B };
    const std::vector<Rgb> colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Row 0 is a filler, so that the Exif value, 1 to 8, can be the index itself. Blue appears
    // twice in each row because it covers the whole bottom half of the stored image.
    const int corners[9][4] = {// top left, top right, bottom left, bottom right
                               {},           {R, G, B, B}, {G, R, B, B}, {B, B, G, R}, {B, B, R, G},
                               {R, B, G, B}, {B, R, B, G}, {B, G, B, R}, {G, B, R, B}};
    Bytes samples;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 48; ++x) {
            const Rgb& c = colours[y >= 20 ? B : x >= 24 ? G : R];
            samples.insert(samples.end(), {static_cast<unsigned char>(c.mRed),
                                           static_cast<unsigned char>(c.mGreen),
                                           static_cast<unsigned char>(c.mBlue)});
        }
    }
    // The TIFF structure inside an Exif block may be written in either byte order, so each
    // orientation is read from both.
    for (const bool bigEndian : {false, true}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(testing::Message()
                         << "orientation " << orientation << " big-endian " << bigEndian);
            WriteOptions options;
            options.mApp1 = jpeg_test::Exif(orientation, bigEndian);
            const Bytes file = jpeg_test::Write(samples, 48, 40, options);
            PngTestTarget target;
            ASSERT_EQ(Decode(file, target), XOBImageLoadError::kNone) << Detail();
            // Orientations 5 to 8 turn rows into columns, so the 48 x 40 image comes out as 40 x
            // 48. Those must trim the target exactly once, the others never.
            const bool swaps = orientation >= 5;
            ASSERT_EQ(target.mWidth, swaps ? 40 : 48);
            ASSERT_EQ(target.mHeight, swaps ? 48 : 40);
            EXPECT_EQ(target.mTrims, swaps ? 1 : 0);
            for (int y = 0; y < target.mHeight; ++y) {
                for (int x = 0; x < target.mWidth; ++x) {
                    // Doubling the coordinate avoids halving the side. For a side of 48 this skips
                    // 22 to 26, for a side of 40 it skips 18 to 22.
                    if (std::abs(x * 2 - target.mWidth) < 6 ||
                        std::abs(y * 2 - target.mHeight) < 6) {
                        continue;
                    }
                    // With orientation 6 the result is 40 x 48. Pixel 30, 10 lies in the right
                    // half and the upper half, which is corner 1, and the table gives red there:
                    // the stored top left has moved to the top right.
                    const int corner = (y * 2 >= target.mHeight ? 2 : 0) + (x * 2 >= target.mWidth);
                    const Rgb& want = colours[corners[orientation][corner]];
                    const unsigned char* got =
                        &target.mPixels[(std::size_t(y) * target.mWidth + x) * 4];
                    ASSERT_NEAR(got[0], want.mRed, 2) << x << "," << y;
                    ASSERT_NEAR(got[1], want.mGreen, 2) << x << "," << y;
                    ASSERT_NEAR(got[2], want.mBlue, 2) << x << "," << y;
                }
            }
        }
    }
}

TEST(JpegDecode, PhysicalSizeComesFromJfifElseExif) {
    // Expected values are in pixels per millimetre: 254 an inch is 254 / 25.4 = 10, and 100 a
    // centimetre is 10. The last arguments of Exif are the two densities and the unit, where 3
    // means centimetres and 1 means no unit. Under orientation 6 the axes trade places, so 254 by
    // 508 an inch becomes 20 by 10.
    struct ResolutionCase {
        const char* mName;
        int mJfifUnit, mJfifX, mJfifY;
        Bytes mExif;
        bool mStored;
        float mX, mY;
    } const cases[] = {
        {"JFIF per inch", 1, 254, 127, {}, true, 10.0f, 5.0f},
        {"JFIF per centimetre", 2, 100, 200, {}, true, 10.0f, 20.0f},
        {"JFIF aspect only", 0, 1, 2, {}, false, 0, 0},
        {"JFIF first", 1, 254, 254, jpeg_test::Exif(1, false, 72, 72), true, 10.0f, 10.0f},
        {"Exif inches under a JFIF aspect", 0, 1, 1, jpeg_test::Exif(1, true, 254, 508), true,
         10.0f, 20.0f},
        {"Exif centimetres", 0, 1, 1, jpeg_test::Exif(0, false, 50, 100, 3), true, 5.0f, 10.0f},
        {"Exif without a unit", 0, 1, 1, jpeg_test::Exif(0, false, 50, 100, 1), false, 0, 0},
        {"Exif swapped by orientation 6", 0, 1, 1, jpeg_test::Exif(6, false, 254, 508), true, 20.0f,
         10.0f},
    };
    for (const ResolutionCase& resolution : cases) {
        SCOPED_TRACE(resolution.mName);
        WriteOptions options;
        options.mDensityUnit = resolution.mJfifUnit;
        options.mDensityX = resolution.mJfifX;
        options.mDensityY = resolution.mJfifY;
        options.mApp1 = resolution.mExif;
        const Bytes file = jpeg_test::Write(Areas(16, 16, 3, kRgbAreas), 16, 16, options);
        PngTestTarget target;
        ASSERT_EQ(Decode(file, target), XOBImageLoadError::kNone) << Detail();
        // A density without a unit gives only the shape of a pixel, so the target must receive no
        // resolution, not one of zero.
        if (!resolution.mStored) {
            EXPECT_TRUE(target.mResolutions.empty());
            continue;
        }
        // One entry means that the decoder settled on a single source: with both JFIF and Exif
        // present it must not report each in turn.
        ASSERT_EQ(target.mResolutions.size(), 1u);
        EXPECT_FLOAT_EQ(target.mResolutions[0].mX, resolution.mX);
        EXPECT_FLOAT_EQ(target.mResolutions[0].mY, resolution.mY);
    }
}

// Samples that change from pixel to pixel, so that the coded data is long enough to be cut in
// several places. The casts wrap modulo 256: at x = 1, y = 0 the blue value -3 becomes 253.
Bytes Photo(int width, int height) {
    Bytes samples;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            samples.insert(samples.end(), {static_cast<unsigned char>(x * 5 + y),
                                           static_cast<unsigned char>((x ^ y) * 9),
                                           static_cast<unsigned char>(y * 7 - x * 3)});
        }
    }
    return samples;
}

TEST(JpegDecode, DataCutBeforeTheLastRowIsRefusedAndAMissingEndMarkerIsNot) {
    const WriteOptions coded[] = {Options(JCS_YCbCr, 2, 2),
                                  With(Options(JCS_YCbCr, 2, 2), true, false, 0),
                                  With(Options(JCS_YCbCr, 1, 1), false, true, 0),
                                  With(Options(JCS_YCbCr, 2, 2), false, false, 1)};
    for (const WriteOptions& options : coded) {
        SCOPED_TRACE(testing::Message() << "progressive " << options.mProgressive << " arithmetic "
                                        << options.mArithmetic);
        const Bytes file = jpeg_test::Write(Photo(64, 48), 64, 48, options);
        const std::size_t scan = jpeg_test::FindMarker(file, 0xDA);
        std::size_t lastScan = scan;  // a progressive file cut there lacks a scan, whole
        // In coded data a byte 0xFF is followed by a stuffed 0 or a restart marker, so this pair
        // does not turn up inside a scan by chance.
        for (std::size_t i = scan; i + 1 < file.size(); ++i) {
            if (file[i] == 0xFF && file[i + 1] == 0xDA) lastScan = i;
        }
        // The cuts fall soon after the first scan begins, halfway through the coded data, and 5
        // bytes before the end, which takes the 2-byte end marker and the last 3 bytes of data.
        std::vector<std::size_t> cuts = {scan + 40, (scan + file.size()) / 2, file.size() - 5};
        if (options.mProgressive) cuts.push_back(lastScan);
        for (const std::size_t cut : cuts) {
            const Bytes shortened(file.begin(), file.begin() + static_cast<long>(cut));
            PngTestTarget target;
            ASSERT_EQ(Decode(shortened, target), XOBImageLoadError::kCorrupt) << cut;
            EXPECT_EQ(Detail(), "JPEG data ends before the last row");
        }
        // Only the end marker goes, so each row is still there. Huffman files must be read in
        // full, while arithmetic ones are refused like a cut file.
        const Bytes withoutEnd(file.begin(), file.end() - 2);
        PngTestTarget target;
        const XOBImageLoadError error = Decode(withoutEnd, target);
        if (options.mArithmetic) {
            EXPECT_EQ(error, XOBImageLoadError::kCorrupt);  // its scans cannot tell
        } else {
            EXPECT_EQ(error, XOBImageLoadError::kNone) << Detail();
        }
    }
}

// `file` with the byte `offset` bytes after its first marker `code` set to `value`.
Bytes Patched(Bytes file, unsigned char code, std::size_t offset, unsigned char value) {
    // Offsets count from the marker's 0xFF: 1 is the code, 2 and 3 the segment length and 4 the
    // first byte of content. In a frame header 4 is the precision, 5 and 6 the height, 7 and 8 the
    // width and 9 the number of components.
    file.at(jpeg_test::FindMarker(file, code) + offset) = value;
    return file;
}

TEST(JpegDecode, BrokenFilesGiveLibjpegsMessage) {
    Bytes file = jpeg_test::Write(Photo(16, 16), 16, 16, WriteOptions());
    const Bytes badTable = Patched(file, 0xDB, 4, 7);  // DQT table 7
    PngTestTarget target;
    EXPECT_EQ(Decode(badTable, target), XOBImageLoadError::kCorrupt);
    EXPECT_EQ(Detail(), "Bogus DQT index 7");

    const Bytes noComponents = Patched(file, 0xC0, 9, 0);
    EXPECT_EQ(Decode(noComponents, target), XOBImageLoadError::kCorrupt);
    EXPECT_EQ(Detail(), "Empty JPEG image (DNL not supported)");

    const Bytes headerOnly(file.begin(),
                           file.begin() + static_cast<long>(jpeg_test::FindMarker(file, 0xDA)));
    EXPECT_EQ(Decode(headerOnly, target), XOBImageLoadError::kCorrupt);
    EXPECT_EQ(Detail(), "Invalid JPEG file structure: missing SOS marker");
    EXPECT_EQ(Decode(Bytes{0xFF, 0xD8, 0xFF, 0xD9}, target), XOBImageLoadError::kCorrupt);
    // One target serves all four files, so this covers each of them: none got as far as asking for
    // pixels.
    EXPECT_EQ(target.mAllocations, 0);
}

// The frame marker and precision byte are patched in a file of 8-bit
// baseline data: what is refused is refused from the frame header, with why.
TEST(JpegDecode, TwelveBitLosslessHierarchicalAndDnlFilesAreUnsupported) {
    const Bytes file = jpeg_test::Write(Photo(16, 16), 16, 16, WriteOptions());
    const std::size_t frame = jpeg_test::FindMarker(file, 0xC0);
    struct Patch {
        unsigned char mMarker, mPrecision;
        const char* mReason;
    } const patches[] = {{0xC0, 12, "12-bit JPEG samples are not decoded"},
                         {0xC1, 16, "16-bit JPEG samples are not decoded"},
                         {0xC3, 8, "lossless JPEG (SOF3) is not decoded"},
                         {0xCB, 8, "lossless JPEG (SOF11) is not decoded"},
                         {0xC5, 8, "hierarchical JPEG (SOF5) is not decoded"}};
    for (const Patch& patch : patches) {
        SCOPED_TRACE(patch.mReason);
        Bytes patched = file;
        // Both bytes are set for each case, because a lossless or hierarchical marker has to be
        // refused even with the ordinary precision of 8.
        patched[frame + 1] = patch.mMarker;
        patched[frame + 4] = patch.mPrecision;
        PngTestTarget target;
        EXPECT_EQ(Decode(patched, target), XOBImageLoadError::kUnsupported);
        EXPECT_NE(Detail().find(patch.mReason), std::string::npos) << Detail();
        EXPECT_EQ(target.mAllocations, 0);
    }
    // Both height bytes become 0, which the format allows when a later marker supplies the height.
    // That makes the file unsupported, whereas the frame without components above is corrupt.
    const Bytes noHeight = Patched(Patched(file, 0xC0, 5, 0), 0xC0, 6, 0);
    PngTestTarget target;
    EXPECT_EQ(Decode(noHeight, target), XOBImageLoadError::kUnsupported);
    EXPECT_EQ(Detail(), "a JPEG whose height follows its first scan (DNL) is not decoded");
}

// A progressive file whose last scan is repeated until it has `scans` scans.
Bytes WithScans(const Bytes& file, int scans) {
    std::size_t lastScan = 0;
    int count = 0;
    // Counting starts after the 2-byte start marker. A file that already has `scans` scans or more
    // comes back with the same scans, as nothing is ever removed.
    for (std::size_t i = 2; i + 1 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xDA) {
            lastScan = i;
            ++count;
        }
    }
    const std::size_t end = file.size() - 2;  // the EOI
    Bytes out(file.begin(), file.begin() + static_cast<long>(end));
    for (int i = count; i < scans; ++i) {
        // The copy runs from the last scan's marker up to the end marker, so each repeat is a
        // complete scan with its own header. The end marker is left out of the copies and added
        // once at the end.
        out.insert(out.end(), file.begin() + static_cast<long>(lastScan),
                   file.begin() + static_cast<long>(end));
    }
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// Scans repeated in gray progressive files: a small image may take 1000
// scans, a large one may not go over its blocks more than 32 times (nor over
// 2^18 blocks, the least allowed): 1024 x 1024 has 16384 blocks.
TEST(JpegDecode, ScansPastTheirLimitsAreRefused) {
    // At 256 pixels a side there are 32 x 32 = 1024 blocks, and the floor of 2^18 = 262144
    // decides: 250 scans cover 256000 blocks and pass, 260 cover 266240 and do not. At 1024 a
    // side, 32 times 16384 is above that floor, so 28 scans pass and 36 do not. At 8 a side there
    // is a single block, and only the count of scans matters.
    struct ScanCase {
        int mSide;
        int mScans;
        const char* mRefusal;  // null: read
    } const cases[] = {
        {8, kXOBJpegMaxScans, nullptr},
        {8, kXOBJpegMaxScans + 1, "more than 1000 scans, the most a JPEG file may take"},
        {256, 250, nullptr},
        {256, 260,
         "scans that cover the image more than 32 times over, the most a JPEG file may take"},
        {1024, 28, nullptr},
        {1024, 36,
         "scans that cover the image more than 32 times over, the most a JPEG file may take"},
    };
    WriteOptions gray = With(Options(JCS_GRAYSCALE, 1, 1), true, false, 0);
    gray.mInput = JCS_GRAYSCALE;
    for (const ScanCase& scan : cases) {
        SCOPED_TRACE(testing::Message()
                     << scan.mSide << " pixels a side, " << scan.mScans << " scans");
        const Bytes samples(std::size_t(scan.mSide) * scan.mSide, 100);
        const Bytes file = jpeg_test::Write(samples, scan.mSide, scan.mSide, gray);
        PngTestTarget target;
        const XOBImageLoadError error = Decode(WithScans(file, scan.mScans), target);
        if (!scan.mRefusal) {
            EXPECT_EQ(error, XOBImageLoadError::kNone) << Detail();
        } else {
            EXPECT_EQ(error, XOBImageLoadError::kOverLimits);
            EXPECT_EQ(Detail(), scan.mRefusal);
        }
    }
}

// Sides patched into the frame header of a small file: the sizes are
// refused before the pixels or libjpeg's buffers are asked for.
TEST(JpegDecode, LimitsAreCheckedBeforeAnythingIsAllocated) {
    const Bytes file =
        jpeg_test::Write(Photo(16, 16), 16, 16, With(WriteOptions(), true, false, 0));
    const std::size_t frame = jpeg_test::FindMarker(file, 0xC2);
    // The frame header holds the height before the width, each with its high byte first. The coded
    // data still belongs to a 16 x 16 image, so these files serve only for refusals that come from
    // the header.
    auto withSides = [&](unsigned width, unsigned height) {
        Bytes patched = file;
        patched[frame + 5] = static_cast<unsigned char>(height >> 8);
        patched[frame + 6] = static_cast<unsigned char>(height);
        patched[frame + 7] = static_cast<unsigned char>(width >> 8);
        patched[frame + 8] = static_cast<unsigned char>(width);
        return patched;
    };
    PngTestTarget target;
    EXPECT_EQ(Decode(withSides(65000, 65000), target), XOBImageLoadError::kOverLimits);
    EXPECT_NE(Detail().find("65000 x 65000"), std::string::npos) << Detail();

    XOBImageLimits narrow;
    // Only the width, 101, is over this limit; the height of 16 is well within it. One side too
    // long must be enough for a refusal.
    narrow.mMaxSide = 100;
    EXPECT_EQ(Decode(withSides(101, 16), target, narrow), XOBImageLoadError::kOverLimits);

    // 2000 x 2000 progressive 4:4:4: 16 MB of pixels and 24 MB of coefficients,
    // more than twice a 16 MiB decoded limit and 1 MiB.
    XOBImageLimits small;
    // The 16,000,000 bytes of pixels alone fit into 16 MiB, which is 16,777,216. Together with
    // 24,000,000 bytes of coefficients they make 40,000,000, over the budget of 2 * 16,777,216 +
    // 1,048,576 = 34,603,008, so the refusal has to come from the working memory.
    small.mMaxDecodedBytes = std::size_t(16) << 20;
    PngTestTarget smallTarget(0, false, small);
    EXPECT_EQ(Decode(withSides(2000, 2000), smallTarget, small), XOBImageLoadError::kOverLimits);
    EXPECT_NE(Detail().find("working memory"), std::string::npos) << Detail();
    EXPECT_EQ(smallTarget.mAllocations, 0);
    // The budget must be whole again after the refusal: nothing may stay charged to it for buffers
    // that were never used.
    EXPECT_EQ(smallTarget.Budget().Remaining(), 2 * small.mMaxDecodedBytes + (1 << 20));
    EXPECT_EQ(target.mAllocations, 0);
}

TEST(JpegDecode, NothingIsPrinted) {
    const Bytes file =
        jpeg_test::Write(Photo(32, 32), 32, 32, With(WriteOptions(), true, false, 0));
    Bytes stray = file;
    const Bytes junk = {1, 2, 3};
    // The junk goes in just before the first scan's marker, between two segments, where libjpeg
    // skips ahead to the next marker with a warning.
    stray.insert(stray.begin() + static_cast<long>(jpeg_test::FindMarker(stray, 0xDA)),
                 junk.begin(), junk.end());
    const Bytes badTable = Patched(file, 0xDB, 4, 7);
    const Bytes cut(file.begin(), file.begin() + static_cast<long>(file.size() / 2));
    // GoogleTest prints its failures to standard output, so the results are only stored while the
    // capture runs and are checked after both streams have been given back. An expectation placed
    // in between would end up in the captured text.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    PngTestTarget target;
    const XOBImageLoadError strayError = Decode(stray, target);
    const XOBImageLoadError badError = Decode(badTable, target);
    const XOBImageLoadError cutError = Decode(cut, target);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(strayError, XOBImageLoadError::kNone);  // stray bytes are only a warning
    EXPECT_EQ(badError, XOBImageLoadError::kCorrupt);
    EXPECT_EQ(cutError, XOBImageLoadError::kCorrupt);
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, "");
}

// Orientation 8 turns the stored 20 x 10 image into 10 x 20, and the densities must turn with it:
// the 127 an inch stored for the height becomes that of the width.
TEST(JpegDecode, TheImageLibraryTellsJpegByItsFirstBytes) {
    WriteOptions options;
    options.mApp1 = jpeg_test::Exif(8, true);
    options.mDensityUnit = 1;
    options.mDensityX = 254;
    options.mDensityY = 127;
    const Bytes file = jpeg_test::Write(Photo(20, 10), 20, 10, options);
    XOBPixelImage* image =
        XOBPixelImage::CreateFromMemory(file.data(), file.size(), XOB_PIXELS_READ_ONLY, 0);
    ASSERT_NE(image, nullptr) << Detail();
    EXPECT_STREQ(image->GetFormatName(), "JPEG");
    int width = 0;
    int height = 0;
    image->GetSize(width, height);
    EXPECT_EQ(width, 10);
    EXPECT_EQ(height, 20);
    EXPECT_FLOAT_EQ(image->GetWidthInMillimeters(), 2.0f);   // 10 pixels at 5 a millimetre
    EXPECT_FLOAT_EQ(image->GetHeightInMillimeters(), 2.0f);  // 20 at 10
    // The image is held by a plain pointer here, so the reference has to be given back by hand.
    image->Release();

    // The decoder's error and its detail must come through the public loader unchanged, with the
    // same text as from a direct decode.
    const Bytes cut(file.begin(), file.end() - 40);
    EXPECT_EQ(XOBPixelImage::CreateFromMemory(cut.data(), cut.size(), XOB_PIXELS_READ_ONLY, 0),
              nullptr);
    EXPECT_EQ(XOBPixelImage::GetLastLoadError(), XOBImageLoadError::kCorrupt);
    EXPECT_STREQ(XOBPixelImage::GetLastLoadErrorDetail(), "JPEG data ends before the last row");
}

TEST(JpegDescribe, NamesTheVariantFromTheMarkersAlone) {
    WriteOptions exif = Options(JCS_YCbCr, 2, 2);
    exif.mProgressive = true;
    exif.mApp1 = jpeg_test::Exif(6, false);
    WriteOptions gray = Options(JCS_GRAYSCALE, 1, 1);
    gray.mInput = JCS_GRAYSCALE;
    WriteOptions cmyk = Options(JCS_YCCK, 1, 1);
    cmyk.mInput = JCS_CMYK;
    struct DescribeCase {
        WriteOptions mOptions;
        const char* mDescription;
    } const cases[] = {
        {exif, "JPEG, progressive, YCbCr 4:2:0, orientation 6"},
        {Options(JCS_YCbCr, 1, 1), "JPEG, baseline, YCbCr 4:4:4"},
        {With(Options(JCS_YCbCr, 2, 1), false, true, 0), "JPEG, extended, arithmetic, YCbCr 4:2:2"},
        {Options(JCS_RGB, 1, 1), "JPEG, baseline, RGB"},
        {gray, "JPEG, baseline, grayscale"},
        {cmyk, "JPEG, baseline, Adobe inverted YCCK 4:4:4"},
    };
    for (const DescribeCase& describe : cases) {
        const int input = describe.mOptions.mInput == JCS_GRAYSCALE ? 1
                          : describe.mOptions.mInput == JCS_CMYK    ? 4
                                                                    : 3;
        // The description does not depend on the pixels, so the ink table serves for each input
        // form: its four values a colour are enough for 1, 3 or 4 components.
        const Bytes file = jpeg_test::Write(Areas(16, 16, input, kInks), 16, 16, describe.mOptions);
        char out[96];
        ASSERT_TRUE(XOBDescribeJpeg(file.data(), file.size(), out, sizeof out));
        EXPECT_STREQ(out, describe.mDescription);
    }
    const Bytes file = jpeg_test::Write(Photo(16, 16), 16, 16, WriteOptions());
    // Such a file is refused by the decoder but can still be described. Only the precision byte
    // changes, so the frame marker still says baseline.
    const Bytes twelveBit = Patched(file, 0xC0, 4, 12);
    char out[96];
    ASSERT_TRUE(XOBDescribeJpeg(twelveBit.data(), twelveBit.size(), out, sizeof out));
    EXPECT_STREQ(out, "JPEG, baseline, 12-bit, YCbCr 4:4:4");
    // Eight bytes hold seven characters and the closing null, so the text is cut after "JPEG, b".
    // A cut description still counts as success.
    char tiny[8];
    ASSERT_TRUE(XOBDescribeJpeg(file.data(), file.size(), tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "JPEG, b");
    // Three bytes are too few to describe. The buffer still holds the text of the 12-bit file, so
    // the empty string shows that a failure clears it.
    EXPECT_FALSE(XOBDescribeJpeg(file.data(), 3, out, sizeof out));
    EXPECT_STREQ(out, "");
    const unsigned char png[] = {0x89, 'P', 'N', 'G'};
    EXPECT_FALSE(XOBDescribeJpeg(png, sizeof png, out, sizeof out));
}

}  // namespace
