/*
 * Tests the BMP decoder by loading whole files and comparing pixels or errors. A file is described
 * as a BmpFile, turned into bytes by WriteBmp and loaded from memory. Valid variants are compared
 * with listed pixels, and plain rows of many widths with a slow model written here, once for each
 * kind of row converter the machine has. Broken files must give both their error and their
 * recorded reason, and cut files must be handled at each length. The fax code tables have a test
 * of their own.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "BmpTestFiles.h"
#include "KYRUtLoadImage.h"
#include "XOBBmpHuffmanCodes.h"
#include "XOBBmpVectorRows.h"
#include "XOBPixelImage.h"

namespace {

using bmp_test::BmpFile;
using bmp_test::Header;
using bmp_test::kP0;
using bmp_test::kP1;

using kyrut_test::LoadExactBytes;
using kyrut_test::RgbaWords;

TEST(BmpDecoder, EveryVariantGivesItsPixels) {
    for (const bmp_test::ValidCase& item : bmp_test::ValidCases()) {
        SCOPED_TRACE(item.name);
        XOBPixelImage* image = LoadExactBytes(bmp_test::WriteBmp(item.file));
        ASSERT_NE(image, nullptr) << XOBPixelImage::DescribeLoadError(
            XOBPixelImage::GetLastLoadError());
        int width = 0;
        int height = 0;
        image->GetSize(width, height);
        EXPECT_EQ(width, item.file.width);
        // A negative height means that the rows are stored top-down; the image has its absolute
        // value as height.
        EXPECT_EQ(height, item.file.height < 0 ? -item.file.height : item.file.height);
        EXPECT_STREQ(image->GetFormatName(), "BMP");
        EXPECT_EQ(RgbaWords(*image), item.expected);
        image->Release();
    }
}

// 8, 24 and 32-bit rows of every common layout, against a pixel-by-pixel model
// of the format: every width up to 70 (each way a short row can end a
// converter's 4, 16 or 64-pixel steps, with and without row padding) and a few
// wider, both row orders, and files that end where the last row's pixels do
// (no padding after them), so no wide load may reach past it.
struct WideCase {
    const char* name;
    std::uint32_t headerSize;
    std::uint32_t bitCount;
    std::uint32_t compression;
    std::vector<std::uint32_t> masks;  // red, green, blue[, alpha]; empty: the defaults
    // Entries to write for an 8-bit file. Pixels may hold higher indices, which are expected to be
    // black.
    std::uint32_t paletteColours = 0;
};

std::vector<WideCase> WideCases() {
    // Compression 0 is uncompressed, and 3 and 6 bring channel masks. The 40-byte headers have
    // their masks after the header, the 108-byte ones inside it, so both places are read. The last
    // rows put the channels in unusual bytes, so that a converter that assumes blue, green, red,
    // alpha is caught.
    return {
        {"8-bit, full palette", 40, 8, 0, {}, 256},
        {"8-bit, 200 colours: the rest black", 40, 8, 0, {}, 200},
        {"24-bit", 40, 24, 0, {}},
        {"32-bit without masks: opaque", 40, 32, 0, {}},
        {"32-bit BITFIELDS, no alpha", 40, 32, 3, {0xff0000, 0xff00, 0xff}},
        {"32-bit v4 with alpha", 108, 32, 3, {0xff0000, 0xff00, 0xff, 0xff000000}},
        {"32-bit ALPHABITFIELDS", 40, 32, 6, {0xff0000, 0xff00, 0xff, 0xff000000}},
        {"32-bit alpha in the low byte", 108, 32, 3, {0xff000000, 0xff0000, 0xff00, 0xff}},
        {"32-bit red and blue in place", 108, 32, 3, {0xff, 0xff00, 0xff0000, 0xff000000}},
        {"32-bit green and blue swapped", 108, 32, 3, {0xff0000, 0xff, 0xff00, 0xff000000}},
    };
}

// The channel a byte-aligned mask selects from a little-endian pixel.
std::uint32_t Channel(const unsigned char* pixel, std::uint32_t mask, std::uint32_t absent) {
    // Callers pass 0 for a colour and 0xff for alpha, so a pixel without an alpha mask is opaque.
    if (mask == 0) return absent;
    // The low byte is stored first, so byte n of the pixel holds bits 8n to 8n + 7: mask 0xff00
    // selects pixel[1].
    for (int byte = 0; byte < 4; ++byte) {
        if (mask == 0xffu << (8 * byte)) return pixel[byte];
    }
    // ADD_FAILURE marks the test as failed but does not leave it, so a value still has to be
    // returned.
    ADD_FAILURE() << "the model reads byte-aligned masks only";
    return 0;
}

// Rows go through vector converters where the processor has them, else the
// plain ones: every test of this fixture runs on both where it can
// (ConvertersHere).
class BmpRowConverters : public ::testing::TestWithParam<bool> {
protected:
#ifdef XOB_BMP_VECTOR_ROWS
    void SetUp() override { XOBUseBmpVectorRows(GetParam()); }
    // The switch outlasts the test, so the vector converters are turned on again for the tests
    // that follow.
    void TearDown() override { XOBUseBmpVectorRows(true); }
#endif
};

// true: the vector converters, false: the plain ones.
std::vector<bool> ConvertersHere() {
#ifdef XOB_BMP_VECTOR_ROWS
    // Asked at run time: a build may contain the vector converters and still run on a processor
    // without them, where only the plain run is listed.
    if (XOBBmpHasVectorRows()) return {true, false};
#endif
    return {false};
}

INSTANTIATE_TEST_SUITE_P(BmpDecoder, BmpRowConverters, ::testing::ValuesIn(ConvertersHere()),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The name ends the test's full name, so a failure shows which
                             // converters it came from. GoogleTest wants these names unique and
                             // made of letters and digits.
                             return info.param ? "Vector" : "Plain";
                         });

TEST_P(BmpRowConverters, WideRowsMatchThePixelModel) {
    for (const WideCase& item : WideCases()) {
        // The few wide ones sit at and around multiples of 64, where a converter takes several of
        // its largest steps, with and without a rest.
        std::vector<std::int32_t> widths = {127, 128, 130, 256};
        for (std::int32_t width = 1; width <= 70; ++width) widths.push_back(width);
        for (std::int32_t width : widths) {
            for (bool topDown : {false, true}) {
                for (bool unpaddedEnd : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << item.name << ", width " << width
                                                      << (topDown ? ", top-down" : ", bottom-up")
                                                      << (unpaddedEnd ? ", unpadded end" : ""));
                    const std::int32_t height = 3;
                    const std::size_t bytes = item.bitCount / 8;
                    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes,
                    // so the stride is 12.
                    const std::size_t stride = (width * bytes + 3) / 4 * 4;
                    // The sign of the height carries the row order. Headers of 56 bytes or more
                    // have fields for the masks; with smaller ones the masks follow the header,
                    // which is what the assignment below chooses between.
                    BmpFile file = Header(item.headerSize, width, topDown ? -height : height,
                                          item.bitCount, item.compression);
                    (item.headerSize >= 56 ? file.headerMasks : file.trailingMasks) = item.masks;
                    // The noise is seeded from the width alone, so a failure can be repeated, and
                    // both row orders and both kinds of converter get the same bytes.
                    std::uint32_t noise = 0x2545f491u * std::uint32_t(width);
                    for (std::uint32_t i = 0; i < item.paletteColours; ++i) {
                        noise = noise * 1664525u + 1013904223u;
                        // The shift leaves 24 bits, so the entry's top byte is zero.
                        file.palette.push_back(noise >> 8);
                    }
                    for (std::size_t i = 0; i < stride * height; ++i) {
                        noise = noise * 1664525u + 1013904223u;
                        // The high byte is used because the low bits of a generator of this kind
                        // repeat after a short period.
                        file.pixels.push_back(static_cast<unsigned char>(noise >> 24));
                    }
                    std::vector<unsigned char> whole = bmp_test::WriteBmp(file);
                    // Removes only the padding of the last row: 3 bytes for a 24-bit row of 3
                    // pixels. Where the stride equals the pixel bytes nothing is cut, and the file
                    // is the same as the padded one.
                    if (unpaddedEnd) whole.resize(whole.size() - (stride - width * bytes));

                    // Without masks of its own a pixel is blue, green, red from its first byte on.
                    // The 24-bit case uses these too, and as they stay within the first three
                    // bytes the model does not read past the pixel.
                    const std::vector<std::uint32_t> masks =
                        !item.masks.empty() ? item.masks
                                            : std::vector<std::uint32_t>{0xff0000, 0xff00, 0xff};
                    std::vector<std::uint32_t> expected;
                    for (std::int32_t y = 0; y < height; ++y) {
                        // In a bottom-up file the image's top row is stored last: with 3 rows, y =
                        // 0 comes from file row 2.
                        const std::int32_t fileRow = topDown ? y : height - 1 - y;
                        for (std::int32_t x = 0; x < width; ++x) {
                            const unsigned char* pixel =
                                file.pixels.data() + fileRow * stride + x * bytes;
                            if (item.bitCount == 8) {
                                // With 200 colours an index of 200 or more has no entry and is
                                // expected as opaque black.
                                expected.push_back(*pixel < file.palette.size()
                                                       ? bmp_test::Opaque(file.palette[*pixel])
                                                       : bmp_test::Opaque(0));
                                continue;
                            }
                            const std::uint32_t alphaMask = masks.size() > 3 ? masks[3] : 0;
                            // The words hold red in the high byte and alpha in the low one, the
                            // order RgbaWords gives.
                            expected.push_back(Channel(pixel, masks[0], 0) << 24 |
                                               Channel(pixel, masks[1], 0) << 16 |
                                               Channel(pixel, masks[2], 0) << 8 |
                                               Channel(pixel, alphaMask, 0xff));
                        }
                    }
                    XOBPixelImage* image = LoadExactBytes(whole);
                    ASSERT_NE(image, nullptr)
                        << XOBPixelImage::DescribeLoadError(XOBPixelImage::GetLastLoadError());
                    EXPECT_EQ(RgbaWords(*image), expected);
                    image->Release();
                }
            }
        }
    }
}

// The fax code tables drive both the decoder and the tests' encoder, so they
// are checked on their own: every run of each colour once, in order, and no
// code of a colour (its own, the shared make-up codes, end of line) the start
// of another, so that a stream reads one way only.
TEST(BmpHuffmanCodes, EachColourHasEveryRunOnceAndNoCodeStartsAnother) {
    for (bool white : {true, false}) {
        SCOPED_TRACE(white ? "white" : "black");
        std::vector<std::string> codes;
        std::vector<int> runs;
        // The colour's own codes are collected first and the shared make-up codes after them.
        // Together they have to give the runs 0 to 63 one by one and then 64 to 2560 in steps of
        // 64, 104 runs in all, so the order of the tables matters here.
        for (const XOBBmpHuffmanCode& code : white ? kXOBBmpWhiteCodes : kXOBBmpBlackCodes) {
            codes.emplace_back(code.mBits);
            runs.push_back(code.mRun);
        }
        for (const XOBBmpHuffmanCode& code : kXOBBmpSharedMakeUpCodes) {
            codes.emplace_back(code.mBits);
            runs.push_back(code.mRun);
        }
        // End of line stands for no run, so it is added to the codes only, after the runs are
        // complete.
        codes.emplace_back(kXOBBmpHuffmanEndOfLine);
        std::vector<int> expectedRuns;
        for (int run = 0; run < 64; ++run) expectedRuns.push_back(run);
        for (int run = 64; run <= 2560; run += 64) expectedRuns.push_back(run);
        EXPECT_EQ(runs, expectedRuns);
        for (const std::string& code : codes) {
            EXPECT_LE(code.size(), std::size_t(kXOBBmpHuffmanLongestCode)) << code;
            for (const std::string& other : codes) {
                // Compares addresses, not text: the same code listed twice is two strings, and is
                // caught below because each starts with the other.
                if (&code == &other) continue;
                // Searching backwards from position 0 can match only at the very start, so a
                // result of 0 means that other begins with code.
                EXPECT_NE(other.rfind(code, 0), 0u) << code << " " << other;
            }
        }
    }
}

struct BrokenCase {
    const char* name;
    BmpFile file;
    XOBImageLoadError error;
    const char* detail;  // what the recorded reason says
};

// Takes its arguments by value, so a case can be built from temporaries in one expression and
// shares nothing with other cases.
BmpFile With(BmpFile file, std::vector<unsigned char> pixels) {
    file.pixels = std::move(pixels);
    return file;
}

// A valid 2 x 2 24-bit file: 8 bytes a row, 70 in all.
BmpFile Plain() { return With(Header(40, 2, 2, 24), std::vector<unsigned char>(16, 0x55)); }

// Builds the files the decoder must refuse, each with its error and a part of the reason it must
// record. The reason matters as much as the error: many cases are kCorrupt, and without it a file
// refused by some other check would pass unnoticed.
std::vector<BrokenCase> BrokenCases() {
    using Error = XOBImageLoadError;
    std::vector<BrokenCase> cases;
    const auto add = [&cases](const char* name, BmpFile file, const char* detail,
                              Error error = Error::kCorrupt) {
        cases.push_back({name, file, error, detail});
    };
    // Applies one change to a fresh Plain file, so no change carries over into the next case. That
    // file has 14 + 40 bytes of headers and 16 of pixels, the 70 that the cuts and offsets below
    // count from.
    const auto plain = [](auto change) {
        BmpFile file = Plain();
        change(file);
        return file;
    };
    // 12 bytes do not even hold the 14-byte file header.
    add("file header cut short", plain([](BmpFile& f) { f.keepBytes = 12; }),
        "BMP file of 12 bytes ends before its info header");
    add("info header cut short", plain([](BmpFile& f) { f.keepBytes = 14 + 30; }),
        "BMP file ends inside its 40-byte info header");
    for (std::uint32_t size : {8u, 15u, 65u, 100u, 128u}) {
        add("header size no kind has", plain([size](BmpFile& f) { f.headerSize = size; }),
            "is not one the format defines");
    }
    add("pixel data a row short", plain([](BmpFile& f) { f.keepBytes = 70 - 8; }),
        "BMP pixel data ends before the last row");
    // A row here is 6 bytes of pixels and 2 of padding. Cutting 2 bytes would lose only padding,
    // which is allowed; the third takes a byte of the last pixel.
    add("pixel data one byte short", plain([](BmpFile& f) { f.keepBytes = 70 - 3; }),
        "BMP pixel data ends before the last row");
    add("pixel offset past the end", plain([](BmpFile& f) { f.pixelOffset = 71; }),
        "BMP pixel data offset 71 lies past the end of the file (70 bytes)");
    // The headers take the first 54 bytes, so pixel data cannot start at 30.
    add("pixel offset inside the header", plain([](BmpFile& f) { f.pixelOffset = 30; }),
        "BMP pixel data offset 30 lies inside the headers");
    add("zero width", plain([](BmpFile& f) { f.width = 0; }), "BMP size 0 x 2 has a side below 1");
    add("negative width", plain([](BmpFile& f) { f.width = -2; }), "has a side below 1");
    add("zero height", plain([](BmpFile& f) { f.height = 0; }), "has a side below 1");
    add("two planes", plain([](BmpFile& f) { f.planes = 2; }), "BMP has 2 planes, not 1");
    // A bit count of 0 is included because it goes with embedded images only, not with
    // uncompressed pixels.
    for (std::uint32_t bits : {0u, 3u, 48u, 128u}) {
        add("unlisted bit count", plain([bits](BmpFile& f) { f.bitCount = bits; }),
            "does not go with uncompressed pixels");
    }
    // The file still holds only 16 bytes of pixels; kOverLimits shows that the size is judged
    // before the missing data is noticed.
    add("over the limits", plain([](BmpFile& f) { f.width = 100000, f.height = 100000; }),
        "BMP size 100000 x 100000 is over the size limits", Error::kOverLimits);

    // A kind the format defines but the decoder does not read is reported as unsupported, not as
    // corrupt.
    add("embedded JPEG", plain([](BmpFile& f) { f.bitCount = 0, f.compression = 4; }),
        "BMP compression 4 (embedded JPEG) is not supported", Error::kUnsupported);
    add("embedded JPEG under a V5 header", With(Header(124, 2, 2, 24, 4), {0xff, 0xd8, 0xff}),
        "BMP compression 4 (embedded JPEG) is not supported", Error::kUnsupported);
    for (std::uint32_t cmyk : {11u, 12u, 13u}) {
        add("CMYK", plain([cmyk](BmpFile& f) { f.compression = cmyk; }), "(CMYK, for metafiles)",
            Error::kUnsupported);
    }
    add("unknown compression", plain([](BmpFile& f) { f.compression = 7; }),
        "BMP compression 7 is not one Windows bitmaps define");
    // The header decides what a compression number means. Under a 64-byte OS/2 header 3 is Huffman
    // 1D and 4 is RLE24, while under a Windows header 3 is BITFIELDS and 4 is embedded JPEG; 5
    // exists only for Windows.
    add("OS/2 has no compression 5",
        plain([](BmpFile& f) { f.headerSize = 64, f.compression = 5; }),
        "BMP compression 5 is not one OS/2 2.x bitmaps define");
    add("OS/2 RLE24 at 8 bits", With(Header(64, 2, 1, 8, 4), {0, 1}),
        "BMP bit count 8 does not go with RLE24 compression");
    add("OS/2 Huffman at 4 bits", With(Header(64, 8, 1, 4, 3), {0, 0, 0, 0}),
        "BMP bit count 4 does not go with Huffman 1D compression");
    add("RLE8 at 4 bits", With(Header(40, 2, 1, 4, 1), {0, 1}),
        "BMP bit count 4 does not go with RLE8 compression");
    add("RLE4 at 8 bits", With(Header(40, 2, 1, 8, 2), {0, 1}),
        "BMP bit count 8 does not go with RLE4 compression");
    add("BITFIELDS at 24 bits", plain([](BmpFile& f) {
            f.compression = 3, f.trailingMasks = {0xff0000, 0xff00, 0xff};
        }),
        "BMP bit count 24 does not go with BITFIELDS compression");

    // Wraps data as an embedded PNG: compression 5 with a bit count of 0, under a 124-byte header
    // that gives the size separately from the PNG's own.
    const auto png = [](std::int32_t width, std::int32_t height, std::vector<unsigned char> data) {
        return With(Header(124, width, height, 0, 5), std::move(data));
    };
    const std::vector<unsigned char> png2x2 =
        kyrut_test::MakeRgbaPng(2, 2, {0xff0000ff, 0xff0000ff, 0xff0000ff, 0xff0000ff});
    add("embedded PNG of another size", png(2, 3, png2x2),
        "BMP embedded PNG is 2 x 2 pixels, its header says 2 x 3");
    add("embedded data that is no PNG", png(2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
        "BMP compression 5 data is not a PNG file");
    add(
        "embedded PNG cut short",
        [&] {
            BmpFile file = png(2, 2, png2x2);
            // 14 and 124 are the two headers, and 12 is the empty IEND chunk. A PNG file of its
            // own loads without IEND, but inside a BMP the same cut is refused.
            file.keepBytes = 14 + 124 + png2x2.size() - 12;  // without IEND
            return file;
        }(),
        "BMP embedded PNG of");
    add(
        "embedded PNG damaged",
        [&] {
            std::vector<unsigned char> damaged = png2x2;
            // 8 bytes of signature, 8 of length and type and 13 of data lead to the first CRC
            // byte, at offset 29 of the PNG.
            damaged[8 + 8 + 13] ^= 1;  // IHDR's CRC
            return png(2, 2, damaged);
        }(),
        "BMP embedded PNG: ");
    add(
        "embedded PNG over the limits",
        [&] {
            std::vector<unsigned char> huge;  // a header of 20000 x 20000 and nothing else
            kyrut_test::PutPngSignature(huge);
            kyrut_test::PutPngChunk(huge, "IHDR", kyrut_test::PngHeaderData(20000, 20000));
            kyrut_test::PutPngChunk(huge, "IEND", {});
            // The BMP header claims the same size as the PNG, so the two agree and the limit is
            // what refuses the file, not a mismatch.
            return png(20000, 20000, huge);
        }(),
        "BMP size 20000 x 20000 is over the size limits", Error::kOverLimits);

    // One 16-bit pixel, padded to a row of 4 bytes, with compression 6, which takes four masks
    // after the header: red, green, blue and alpha.
    const auto masked = [](std::vector<std::uint32_t> masks) {
        BmpFile file = With(Header(40, 1, 1, 16, 6), {0, 0, 0, 0});
        file.trailingMasks = std::move(masks);
        return file;
    };
    // Both masks contain bit 11 (0x0800).
    add("overlapping masks", masked({0xf800, 0x0fe0, 0x001f, 0}),
        "BITFIELDS red mask 0x0000f800 and green mask 0x00000fe0 overlap");
    // 0xf400 has bits 15 to 12 and bit 10, but not bit 11. It also shares bit 10 with the green
    // mask, so the expected reason shows that the hole is found before the overlap.
    add("mask with a hole", masked({0xf400, 0x07e0, 0x001f, 0}),
        "BITFIELDS red mask 0x0000f400 has holes");
    // 0x10000 is bit 16, the first one beyond a 16-bit pixel.
    add("mask past the pixel's 16 bits", masked({0x7c00, 0x03e0, 0x001f, 0x10000}),
        "BITFIELDS alpha mask 0x00010000 does not fit a 16-bit pixel");
    add(
        "32-bit mask with holes",
        [] {
            BmpFile file = With(Header(108, 1, 1, 32, 3), {0, 0, 0, 0});
            file.headerMasks = {0x00ff00f0, 0x0000ff00, 0x000000ff, 0};
            return file;
        }(),
        "BITFIELDS red mask 0x00ff00f0 has holes");
    add(
        "masks past the end of the file",
        [] {
            BmpFile file = Header(40, 1, 1, 16, 3);
            // Keeps the two headers and 8 bytes more, which is two of the three 4-byte masks.
            file.keepBytes = 14 + 40 + 8;
            return file;
        }(),
        "BMP file ends inside its BITFIELDS masks");

    const auto rle8 = [](std::int32_t width, std::int32_t height, std::vector<unsigned char> data) {
        BmpFile file = With(Header(40, width, height, 8, 1), std::move(data));
        file.palette = {kP0, kP1};
        return file;
    };
    const char* const rle8Ends = "BMP RLE8 data ends before the last row";
    // RLE data comes in pairs of count and colour. A count of 0 is an escape: 0 ends the row, 1
    // ends the bitmap, 2 is a jump with two more bytes, and 3 or more is that many literal pixels.
    // Here one row is painted and ended, and then the data stops with the second row still to
    // come.
    add("RLE ends without end of bitmap", rle8(2, 2, {0x02, 0x01, 0x00, 0x00}), rle8Ends);
    add("RLE escape cut short", rle8(2, 2, {0x02, 0x01, 0x00}), rle8Ends);
    add("RLE absolute run cut short", rle8(4, 1, {0x00, 0x04, 0x01, 0x01}), rle8Ends);
    add("RLE jump cut short", rle8(2, 2, {0x00, 0x02, 0x01}), rle8Ends);
    add("RLE with no data", rle8(2, 2, {}), rle8Ends);
    add("RLE4 cut short", With(Header(40, 4, 1, 4, 2), {0x00, 0x04, 0x12}),
        "BMP RLE4 data ends before the last row");
    add("RLE24 run cut short", With(Header(64, 2, 1, 24, 4), {0x02, 0x01, 0x02}),
        "BMP RLE24 data ends before the last row");
    // Three literal pixels of 24 bits need 9 bytes, and only 5 follow.
    add("RLE24 absolute run cut short", With(Header(64, 2, 1, 24, 4), {0x00, 0x03, 1, 2, 3, 4, 5}),
        "BMP RLE24 data ends before the last row");

    // Takes the codes as text of 0s and 1s, which PackBits turns into bytes, so a case can end in
    // the middle of a code.
    const auto huffman = [](std::int32_t width, std::int32_t height, std::string bits) {
        BmpFile file = With(Header(64, width, height, 1, 3), bmp_test::PackBits(bits));
        file.palette = {kP0, kP1};
        return file;
    };
    const char* const huffmanEnds = "BMP Huffman 1D data ends before the last row";
    add("Huffman with no data", huffman(8, 1, ""), huffmanEnds);
    add("Huffman ends inside a row", huffman(8, 1, "1000"), huffmanEnds);          // white 3
    add("Huffman ends before the last row", huffman(8, 2, "10011"), huffmanEnds);  // white 8
    // white 3, then black 9 (000100) needs two bits more
    add("Huffman ends inside a code", huffman(8, 1, "10000001"), huffmanEnds);
    add("Huffman fill bits to the end", huffman(8, 1, std::string(40, '0')), huffmanEnds);
    // Each row starts with white, so after the white run of 3 a black code is due, and the reason
    // has to name that colour.
    add("Huffman bits that are no code",
        huffman(8, 1,
                "1000"
                "000000001"),
        "BMP Huffman 1D data holds no valid black code in row 0");
    // Codes that paint nothing cost time without giving pixels: a row holds no
    // more than its pixels' codes and two, whatever follows.
    std::string makeUps;  // white 64 again and again past a row of 8, 1 MiB of it
    while (makeUps.size() < (std::size_t(8) << 20)) makeUps += "11011";
    const char* const huffmanCodes = "BMP Huffman 1D row 0 holds more codes than its 8 pixels take";
    add("Huffman make-up codes past the row's end", huffman(8, 1, makeUps + "00110101"),
        huffmanCodes);
    // One white run of 3 and eight pairs of empty runs are 17 codes, more than the 8 + 2 a row of
    // 8 pixels may hold, and they never get past pixel 3.
    std::string zeroRuns = bmp_test::HuffmanCode(true, 3);  // then runs of 0 by turns
    for (int i = 0; i < 8; ++i) {
        zeroRuns += std::string(bmp_test::HuffmanCode(false, 0)) + bmp_test::HuffmanCode(true, 0);
    }
    add("Huffman runs of 0 by turns", huffman(8, 1, zeroRuns), huffmanCodes);
    std::string elevenCodes;  // white 64 eleven times
    for (int i = 0; i < 11; ++i) elevenCodes += "11011";
    // A row of 8 pixels may hold 8 + 2 = 10 codes, so the eleventh is the first one too many.
    add("Huffman row of one code too many", huffman(8, 1, elevenCodes), huffmanCodes);
    std::vector<unsigned char> runsPast = {0x02, 0x01};
    for (int i = 0; i < 100000; ++i) runsPast.insert(runsPast.end(), {0xff, 0x01});
    // The stream is complete: the first run fills the row of 2 pixels, 100000 runs of 255 follow
    // past its end, and a proper end of bitmap closes it. Only the count of commands in the row
    // can refuse it.
    runsPast.insert(runsPast.end(), {0x00, 0x01});
    const char* const rle8Commands = "BMP RLE8 row 0 holds more commands than its 2 pixels take";
    add("RLE runs past the row's end", rle8(2, 2, runsPast), rle8Commands);
    std::vector<unsigned char> standing;
    // Each is a jump by 0 columns and 0 rows, which uses up data without moving on.
    for (int i = 0; i < 5; ++i) standing.insert(standing.end(), {0x00, 0x02, 0x00, 0x00});
    add("RLE jumps that stand still", rle8(2, 2, standing), rle8Commands);
    // The few bits could not fill such an image; the expected error shows that the size is checked
    // before any code is read.
    add("Huffman over the limits", huffman(100000, 100000, "10011"),
        "BMP size 100000 x 100000 is over the size limits", Error::kOverLimits);
    return cases;
}

// Each broken file gives its error and says which check failed.
TEST(BmpDecoder, BrokenFilesAreRefusedWithTheirReason) {
    for (const BrokenCase& item : BrokenCases()) {
        SCOPED_TRACE(item.name);
        XOBPixelImage* image = LoadExactBytes(bmp_test::WriteBmp(item.file));
        EXPECT_EQ(image, nullptr);
        EXPECT_EQ(XOBPixelImage::GetLastLoadError(), item.error)
            << XOBPixelImage::DescribeLoadError(XOBPixelImage::GetLastLoadError());
        const std::string detail = XOBPixelImage::GetLastLoadErrorDetail();
        // Looks for the text within the reason, because several cases list only the part that
        // tells their check from the others.
        EXPECT_NE(detail.find(item.detail), std::string::npos) << detail;
        // The checks above do not leave the loop, so a file that loads after all is released and
        // the remaining cases still run.
        if (image) image->Release();
    }
}

// Every prefix of every valid file decodes or is refused, never read past.
TEST(BmpDecoder, EveryTruncationIsHandled) {
    for (const bmp_test::ValidCase& item : bmp_test::ValidCases()) {
        SCOPED_TRACE(item.name);
        const std::vector<unsigned char> whole = bmp_test::WriteBmp(item.file);
        // Neither result is checked, since a cut file may still be whole enough to load, for
        // instance when only row padding is gone. The test is about reads beyond the end, which a
        // sanitizer build reports.
        for (std::size_t length = 0; length < whole.size(); ++length) {
            XOBPixelImage* image = LoadExactBytes({whole.begin(), whole.begin() + length});
            if (image) image->Release();
        }
    }
}

}  // namespace
