/*
 * Builds PNG files in memory, with chosen parts damaged, odd or intact, and runs them through
 * XOBDecodePng and XOBDecodePngOracle to hold both to one answer. Chunk builders feed a table of
 * cases, each carrying its file and the expected error, pixels, resolutions and detail, and the
 * first test walks that table. A shared helper clears the load error detail before a decode and
 * copies it afterwards, so results can be compared once both decoders have run. The second test
 * generates images one pixel wide or tall, plain and interlaced, and probes the limit on a side.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PngTestFile.h"
#include "PngTestTarget.h"
#include "PngUnusualFiles.h"
#include "XOBLoadErrorDetail.h"
#include "XOBPngDecoder.h"
#include "XOBPngOracleDecoder.h"

// Files that other decoders read although a part of them is damaged or
// unusual, written byte by byte: both PNG decoders must give the expected
// answer and, when they accept, the expected pixels and resolution.
namespace {

using png_test::Bytes;
using png_test::Chunk;
using png_test::File;
using png_test::Header;
using png_test::PutUint32;
using png_test::ZlibCompress;
using R = PngTestTarget::Resolution;

struct Outcome {
    XOBImageLoadError mError;
    PngTestTarget mTarget;
    std::string mDetail;
};

Outcome Decode(XOBDecodeFunction decode, const Bytes& file) {
    Outcome outcome{XOBImageLoadError::kNone, PngTestTarget(), ""};
    // Without this, a message left by an earlier decode could be read as this one's.
    XOBClearLoadErrorDetail();
    outcome.mError = decode(file.data(), file.size(), XOBImageLimits(), outcome.mTarget);
    // Copied into a string because the next call of Decode clears the detail.
    outcome.mDetail = XOBLoadErrorDetail();
    return outcome;
}

// `chunk` with its CRC broken.
Bytes Damaged(Bytes chunk) {
    // A chunk ends with its four CRC bytes, so flipping one bit here leaves length, type and data
    // intact and makes the stored sum certain to differ.
    chunk.back() ^= 0x01;
    return chunk;
}

// A pHYs body is the pixels per unit across, then down, then a unit byte, where 1 means the metre.
// The cases expect 1000 per metre to come out as 1.0 on each axis, that is, pixels per millimetre.
Bytes Physical(std::uint32_t perMetre) {
    Bytes data;
    PutUint32(data, perMetre);
    PutUint32(data, perMetre);
    data.push_back(1);
    return Chunk("pHYs", data);
}

// Well-formed bodies of the ancillary chunks that colour-managing decoders
// read and this one skips.
std::vector<std::pair<std::string, Bytes>> AncillaryChunks() {
    // Stored times 100000, x before y: the white point, then red, green and blue. So 31270 is
    // 0.3127.
    Bytes chromaticities;
    for (std::uint32_t v : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u}) {
        PutUint32(chromaticities, v);
    }
    Bytes gamma;
    // Same scale as the chromaticities: 0.45455, about 1 / 2.2.
    PutUint32(gamma, 45455);
    // The profile's name, its zero terminator, then compression method 0; the zlib stream must
    // follow directly.
    Bytes profile = {'i', 'c', 'c', 0, 0};
    const Bytes packed = ZlibCompress(Bytes(128, 0));
    profile.insert(profile.end(), packed.begin(), packed.end());
    Bytes text = {'k', 0, 0};
    const Bytes words = ZlibCompress({'h', 'e', 'l', 'l', 'o'});
    text.insert(text.end(), words.begin(), words.end());
    Bytes lightLevel;
    // Counted in units of 0.0001 cd/m², so the two levels are 1000 and 400.
    PutUint32(lightLevel, 10000000);
    PutUint32(lightLevel, 4000000);
    // Sixteen bytes for eight 16-bit chromaticities, then the highest and lowest luminance as
    // 32-bit values: 24 bytes in all.
    Bytes mastering(16, 0x10);
    PutUint32(mastering, 10000000);
    PutUint32(mastering, 1);
    return {
        {"sRGB", Chunk("sRGB", {0})},       {"cHRM", Chunk("cHRM", chromaticities)},
        {"gAMA", Chunk("gAMA", gamma)},     {"zTXt", Chunk("zTXt", text)},
        {"iCCP", Chunk("iCCP", profile)},   {"cLLI", Chunk("cLLI", lightLevel)},
        {"mDCV", Chunk("mDCV", mastering)}, {"tEXt", Chunk("tEXt", {'k', 0, 'v'})},
    };
}

// One file and the answer expected of it. The error kind is matched exactly for XOBDecodePng,
// while the oracle is only held to accept or refuse alike.
struct Case {
    std::string mName;
    Bytes mFile;
    XOBImageLoadError mError;
    Bytes mRgba;                  // when accepted
    std::vector<R> mResolutions;  // when accepted
    std::string mDetail;          // of our decoder, when refused
};

std::vector<Case> Cases() {
    using E = XOBImageLoadError;
    // Two filtered rows, each a filter type 0 and four gray samples; the samples 1 to 8 become the
    // opaque pixels in `gray`.
    const Bytes rows = {0, 1, 2, 3, 4, 0, 5, 6, 7, 8};
    const Bytes stream = ZlibCompress(rows);
    Bytes gray;
    for (unsigned char v : {1, 2, 3, 4, 5, 6, 7, 8}) gray.insert(gray.end(), {v, v, v, 255});
    const auto grayFile = [&](const std::vector<Bytes>& before,
                              const std::vector<Bytes>& after = {}) {
        return png_test::GrayFile(before, stream, after);
    };

    std::vector<Case> cases;
    // The same damage is tried on both sides of the image data, so eight chunk types give sixteen
    // cases, all expecting the untouched pixels and no resolution.
    for (const auto& [type, chunk] : AncillaryChunks()) {
        cases.push_back({type + " with a bad CRC before the image data: skipped",
                         grayFile({Damaged(chunk)}),
                         E::kNone,
                         gray,
                         {},
                         ""});
        cases.push_back({type + " with a bad CRC after the image data: skipped",
                         grayFile({}, {Damaged(chunk)}),
                         E::kNone,
                         gray,
                         {},
                         ""});
    }
    // Laid out like the good iCCP body but with method byte 1, where PNG defines only 0. The
    // chunk's CRC is good, so the method alone is the reason to skip it.
    Bytes unknownMethod = {'i', 'c', 'c', 0, 1};
    unknownMethod.insert(unknownMethod.end(), stream.begin(), stream.end());
    // The key equals the first pixel of `rgb`, so one byte shows whether tRNS was used: that
    // pixel's alpha is 0 with the chunk intact and 255 with it dropped. The second pixel, 4 5 6,
    // is opaque either way.
    Bytes rgbKey;
    for (unsigned v : {1u, 2u, 3u}) png_test::PutUint16(rgbKey, v);
    const Bytes rgb = {1, 2, 3, 4, 5, 6};
    const auto rgbFile = [&](const std::vector<Bytes>& before) {
        return png_test::SimpleFile(2, 1, 8, 2, rgb, before);
    };
    // Two colours, picked by the row 0 0 1 below: filter type 0, then indices 0 and 1.
    const Bytes palette = Chunk("PLTE", {9, 9, 9, 8, 8, 8});
    const auto paletteFile = [&](const Bytes& plte) {
        return File(
            {Header(2, 1, 8, 3), plte, Chunk("IDAT", ZlibCompress({0, 0, 1})), Chunk("IEND", {})});
    };
    const std::size_t half = stream.size() / 2;
    // Both halves of the stream have good CRCs. IDAT chunks must be consecutive, so the tEXt
    // between them ends the image data even though its own content is skipped, and the decoder is
    // left with half a stream.
    const std::vector<Bytes> splitAroundDamage = {
        Chunk("IDAT", Bytes(stream.begin(), stream.begin() + static_cast<long>(half))),
        Damaged(Chunk("tEXt", {'k', 0, 'v'})),
        Chunk("IDAT", Bytes(stream.begin() + static_cast<long>(half), stream.end()))};
    Bytes damagedImageData = grayFile({});
    // Flips a bit of the compressed data but keeps the stored CRC. The case expects the CRC
    // mismatch to be reported, not a deflate error.
    damagedImageData[png_test::FindChunk(damagedImageData, "IDAT") + 8] ^= 0x01;
    Bytes damagedHeader = grayFile({});
    // The signature takes 8 bytes, IHDR's length and type 8 more and its data 13, so this is
    // offset 29, the first byte of its CRC. Width, height and format stay readable.
    damagedHeader[8 + 8 + 13] ^= 0x01;
    const std::vector<Case> more = {
        {"iCCP with an unknown compression method: skipped",
         grayFile({Chunk("iCCP", unknownMethod)}),
         E::kNone,
         gray,
         {},
         ""},
        {"gAMA of 3 bytes: skipped", grayFile({Chunk("gAMA", {0, 1, 2})}), E::kNone, gray, {}, ""},
        {"sRGB with rendering intent 9: skipped",
         grayFile({Chunk("sRGB", {9})}),
         E::kNone,
         gray,
         {},
         ""},
        {"pHYs with a bad CRC: no resolution",
         grayFile({Damaged(Physical(3780))}),
         E::kNone,
         gray,
         {},
         ""},
        {"pHYs with a bad CRC, then a good one: the good one",
         grayFile({Damaged(Physical(3780)), Physical(1000)}),
         E::kNone,
         gray,
         {{1.0f, 1.0f}},
         ""},
        {"tRNS with a bad CRC: no transparency",
         rgbFile({Damaged(Chunk("tRNS", rgbKey))}),
         E::kNone,
         {1, 2, 3, 255, 4, 5, 6, 255},
         {},
         ""},
        {"tRNS intact",
         rgbFile({Chunk("tRNS", rgbKey)}),
         E::kNone,
         {1, 2, 3, 0, 4, 5, 6, 255},
         {},
         ""},
        {"IHDR with a bad CRC", damagedHeader, E::kCorrupt, {}, {}, "CRC mismatch in IHDR"},
        {"PLTE with a bad CRC",
         paletteFile(Damaged(palette)),
         E::kCorrupt,
         {},
         {},
         "CRC mismatch in PLTE"},
        {"PLTE intact", paletteFile(palette), E::kNone, {9, 9, 9, 255, 8, 8, 8, 255}, {}, ""},
        {"IDAT with a bad CRC", damagedImageData, E::kCorrupt, {}, {}, "CRC mismatch in IDAT"},
        {"a damaged ancillary chunk still ends the image data",
         png_test::File([&] {
             // Must describe the 4 x 2 gray image that `stream` holds, so that the split is the
             // only reason to refuse the file.
             std::vector<Bytes> chunks = {Header(4, 2, 8, 0)};
             chunks.insert(chunks.end(), splitAroundDamage.begin(), splitAroundDamage.end());
             chunks.push_back(Chunk("IEND", {}));
             return chunks;
         }()),
         E::kCorrupt,
         {},
         {},
         "damaged or truncated deflate data in the image data"},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    return cases;
}

TEST(PngRecoverableFiles, AncillaryDamageIsSkippedAndCriticalDamageIsFatalInBothDecoders) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.mName);
        const Outcome deflate = Decode(XOBDecodePng, c.mFile);
        const Outcome libpng = Decode(XOBDecodePngOracle, c.mFile);
        EXPECT_EQ(deflate.mError, c.mError);
        // Compares acceptance only, since the table's error kinds and details are those of our
        // decoder.
        EXPECT_EQ(libpng.mError == XOBImageLoadError::kNone, c.mError == XOBImageLoadError::kNone)
            << libpng.mDetail;
        if (c.mError != XOBImageLoadError::kNone) {
            EXPECT_EQ(deflate.mDetail, c.mDetail);
            continue;
        }
        EXPECT_EQ(deflate.mTarget.mPixels, c.mRgba);
        EXPECT_EQ(libpng.mTarget.mPixels, c.mRgba);
        EXPECT_EQ(deflate.mTarget.mResolutions, c.mResolutions);
        EXPECT_EQ(libpng.mTarget.mResolutions, c.mResolutions);
    }
}

// Long thin images are within the default limits: a few hundred KB of
// pixels, whatever their sides.
TEST(PngRecoverableFiles, LongThinImagesDecode) {
    struct Side {
        std::uint32_t mWidth;
        std::uint32_t mHeight;
    };
    // The longest side here, 1,000,000, is the most that is accepted; the end of the test goes one
    // past it.
    for (const Side side : {Side{65535, 1}, Side{1, 65535}, Side{1000000, 1}}) {
        for (int interlace : {0, 1}) {
            SCOPED_TRACE(testing::Message() << side.mWidth << " x " << side.mHeight
                                            << (interlace ? ", interlaced" : ""));
            Bytes samples(std::size_t{side.mWidth} * side.mHeight * 2);
            for (std::size_t i = 0; i < samples.size(); ++i) {
                // Adding i / 7 keeps the pattern from repeating every 256 bytes, so that more
                // misplaced pixels show.
                samples[i] = static_cast<unsigned char>(i * 13 + i / 7);
            }
            // Gray and alpha: the interlaced data of a 1-pixel-wide or
            // 1-pixel-tall image is its pixels in another order, which the
            // plain twin's rows give directly.
            const Bytes plain = png_test::Unfiltered(samples, side.mWidth * 2);
            Bytes expected;
            for (std::size_t i = 0; i < samples.size(); i += 2) {
                expected.insert(expected.end(),
                                {samples[i], samples[i], samples[i], samples[i + 1]});
            }
            Bytes filtered = plain;
            if (interlace) {
                filtered.clear();
                // First column, first row, column step and row step of the Adam7 passes, in the
                // order their rows are stored.
                static const std::uint32_t kPasses[7][4] = {
                    {0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
                for (const auto& pass : kPasses) {
                    for (std::uint32_t y = pass[1]; y < side.mHeight; y += pass[3]) {
                        // A pass without columns stores nothing, not even filter bytes; a stray
                        // one would shift all the data after it. At width 1, the passes starting
                        // at columns 4, 2 and 1 stop here. A pass that starts below the last row
                        // never enters the loop.
                        if (pass[0] >= side.mWidth) break;
                        filtered.push_back(0);
                        for (std::uint32_t x = pass[0]; x < side.mWidth; x += pass[2]) {
                            const std::size_t at = (std::size_t{y} * side.mWidth + x) * 2;
                            filtered.insert(filtered.end(), {samples[at], samples[at + 1]});
                        }
                    }
                }
            }
            const Bytes file = File({Header(side.mWidth, side.mHeight, 8, 4, interlace),
                                     Chunk("IDAT", ZlibCompress(filtered)), Chunk("IEND", {})});
            for (XOBDecodeFunction decode : {XOBDecodePng, XOBDecodePngOracle}) {
                const Outcome outcome = Decode(decode, file);
                ASSERT_EQ(outcome.mError, XOBImageLoadError::kNone) << outcome.mDetail;
                EXPECT_EQ(outcome.mTarget.mWidth, static_cast<int>(side.mWidth));
                EXPECT_EQ(outcome.mTarget.mHeight, static_cast<int>(side.mHeight));
                EXPECT_TRUE(outcome.mTarget.mPixels == expected);
            }
        }
    }
    // There is no IDAT, so getting kOverLimits also shows that the size is judged before the
    // absence of image data is reported.
    const Bytes tooWide = File({Header(1000001, 1, 8, 0), Chunk("IEND", {})});
    EXPECT_EQ(Decode(XOBDecodePng, tooWide).mError, XOBImageLoadError::kOverLimits);
    EXPECT_EQ(Decode(XOBDecodePngOracle, tooWide).mError, XOBImageLoadError::kOverLimits);
}

}  // namespace
