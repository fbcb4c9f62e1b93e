/*
 * Checks how XOBPixelImage loads BMP data built in memory: valid variants must give exact pixels,
 * damaged files must be refused as corrupt, and cut files must cause no bad read. A case is a
 * BmpFile description that bmp_test::Write turns into bytes and Decode passes to CreateFromMemory.
 * Many broken cases change one thing in the same small valid file, so a refusal can be put down to
 * that change. An image that comes back belongs to the test, which must release it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "BmpTestFiles.h"
#include "XOBPixelImage.h"

namespace {

using bmp_test::BmpFile;
using bmp_test::Header;
using bmp_test::kP0;
using bmp_test::kP1;

// Decodes from a buffer of exactly the file's length, so that the sanitizer
// sees any read past its end.
XOBPixelImage* Decode(const std::vector<unsigned char>& bytes) {
    const std::unique_ptr<unsigned char[]> exact(new unsigned char[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    return XOBPixelImage::CreateFromMemory(exact.get(), bytes.size(), XOB_PIXELS_READ_ONLY,
                                           XOB_LOAD_DEFAULT);
}

// Packs the four bytes of a pixel into one number, the first byte on top: hex 10 20 30 40 becomes
// 0x10203040. Rows are read as following one another without padding.
std::vector<std::uint32_t> Pixels(const XOBPixelImage& image) {
    int width = 0;
    int height = 0;
    image.GetSize(width, height);
    std::vector<std::uint32_t> pixels;
    const unsigned char* p = image.GetPixels();
    for (int i = 0; i < width * height; ++i, p += 4) {
        pixels.push_back(std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 |
                         std::uint32_t(p[2]) << 8 | p[3]);
    }
    return pixels;
}

TEST(BmpDecoder, EveryVariantGivesItsPixels) {
    for (const bmp_test::ValidCase& item : bmp_test::ValidCases()) {
        SCOPED_TRACE(item.name);
        XOBPixelImage* image = Decode(bmp_test::Write(item.file));
        ASSERT_NE(image, nullptr) << XOBPixelImage::DescribeLoadError(
            XOBPixelImage::GetLastLoadError());
        int width = 0;
        int height = 0;
        image->GetSize(width, height);
        EXPECT_EQ(width, item.file.width);
        // A negative height marks a BMP stored top row first; the image must still report it as
        // positive, so -2 is expected as 2.
        EXPECT_EQ(height, item.file.height < 0 ? -item.file.height : item.file.height);
        EXPECT_STREQ(image->GetFormatName(), "BMP");
        EXPECT_EQ(Pixels(*image), item.expected);
        image->Release();
    }
}

struct BrokenCase {
    const char* name;
    BmpFile file;
};

BmpFile With(BmpFile file, std::vector<unsigned char> pixels) {
    file.pixels = std::move(pixels);
    return file;
}

// A valid 2 x 2 24-bit file: 8 bytes a row, 70 in all.
BmpFile Plain() { return With(Header(40, 2, 2, 24), std::vector<unsigned char>(16, 0x55)); }

std::vector<BrokenCase> BrokenCases() {
    std::vector<BrokenCase> cases;
    const auto add = [&cases](const char* name, BmpFile file) { cases.push_back({name, file}); };
    const auto plain = [](auto change) {
        BmpFile file = Plain();
        change(file);
        return file;
    };
    add("file header cut short", plain([](BmpFile& f) { f.keepBytes = 12; }));
    // The headers take 14 + 40 = 54 bytes, so a cut at 44 falls inside the info header.
    add("info header cut short", plain([](BmpFile& f) { f.keepBytes = 14 + 30; }));
    add("unknown header size", plain([](BmpFile& f) { f.headerSize = 20; }));
    add("pixel data a row short", plain([](BmpFile& f) { f.keepBytes = 70 - 8; }));
    add("pixel data one byte short", plain([](BmpFile& f) { f.keepBytes = 70 - 3; }));
    add("pixel offset past the end", plain([](BmpFile& f) { f.pixelOffset = 71; }));
    add("pixel offset inside the header", plain([](BmpFile& f) { f.pixelOffset = 30; }));
    add("zero width", plain([](BmpFile& f) { f.width = 0; }));
    add("negative width", plain([](BmpFile& f) { f.width = -2; }));
    add("zero height", plain([](BmpFile& f) { f.height = 0; }));
    add("two planes", plain([](BmpFile& f) { f.planes = 2; }));
    for (std::uint32_t bits : {0u, 3u, 48u, 64u}) {
        add("unlisted bit count", plain([bits](BmpFile& f) { f.bitCount = bits; }));
    }
    add("embedded JPEG", plain([](BmpFile& f) { f.compression = 4; }));
    add("embedded PNG", plain([](BmpFile& f) { f.compression = 5; }));
    add("CMYK", plain([](BmpFile& f) { f.compression = 11; }));
    // Compression codes depend on the header: 4 means RLE24 under the 64-byte OS/2 header but JPEG
    // under the 40-byte one, and 3 likewise means Huffman or BITFIELDS.
    add("OS/2 RLE24", plain([](BmpFile& f) { f.headerSize = 64, f.compression = 4; }));
    add("OS/2 Huffman", With(Header(64, 8, 1, 1, 3), {0, 0, 0, 0}));
    add("RLE8 at 4 bits", With(Header(40, 2, 1, 4, 1), {0, 1}));
    add("RLE4 at 8 bits", With(Header(40, 2, 1, 8, 2), {0, 1}));
    add("BITFIELDS at 24 bits", plain([](BmpFile& f) {
            f.compression = 3, f.trailingMasks = {0xff0000, 0xff00, 0xff};
        }));

    // Compression 6 puts four masks after the 40-byte header, for red, green, blue and alpha. The
    // single 16-bit pixel is padded to a 4-byte row.
    const auto masked = [](std::vector<std::uint32_t> masks) {
        BmpFile file = With(Header(40, 1, 1, 16, 6), {0, 0, 0, 0});
        file.trailingMasks = std::move(masks);
        return file;
    };
    // 0xf800 and 0x0fe0 both claim bit 11.
    add("overlapping masks", masked({0xf800, 0x0fe0, 0x001f, 0}));
    add("mask with a gap", masked({0xf400, 0x07e0, 0x001f, 0}));
    add("channel of 9 bits", masked({0xff80, 0x0070, 0x000f, 0}));
    add("mask past the pixel's 16 bits", masked({0x7c00, 0x03e0, 0x001f, 0x10000}));
    // At most 8 bytes can follow the 54 of the headers, room for two of the three 4-byte masks
    // that compression 3 needs.
    add("masks past the end of the file", [] {
        BmpFile file = Header(40, 1, 1, 16, 3);
        file.keepBytes = 14 + 40 + 8;
        return file;
    }());

    // In RLE8 data a nonzero count comes before the index to repeat. A zero starts an escape: 00
    // 00 ends the row, 00 01 ends the bitmap, 00 02 jumps by the two bytes that follow, and 00
    // with 3 or more copies that many indexes, padded to an even length.
    const auto rle8 = [](std::int32_t width, std::int32_t height, std::vector<unsigned char> data) {
        BmpFile file = With(Header(40, width, height, 8, 1), std::move(data));
        file.palette = {kP0, kP1};
        return file;
    };
    add("RLE run past the row", rle8(2, 1, {0x03, 0x01, 0x00, 0x01}));
    // One pixel and then two make 3 in a row of 2, though neither run is too long alone.
    add("RLE runs adding up past the row", rle8(2, 1, {0x01, 0x01, 0x02, 0x00, 0x00, 0x01}));
    add("RLE absolute run past the row", rle8(2, 1, {0x00, 0x03, 0x01, 0x01, 0x01, 0x00}));
    add("RLE jump past the row", rle8(2, 2, {0x00, 0x02, 0x03, 0x00, 0x00, 0x01}));
    add("RLE jump past the top", rle8(2, 2, {0x00, 0x02, 0x00, 0x03, 0x00, 0x01}));
    // The first row is filled and ended, but the data stops before any 00 01.
    add("RLE ends without end of bitmap", rle8(2, 2, {0x02, 0x01, 0x00, 0x00}));
    add("RLE escape cut short", rle8(2, 2, {0x02, 0x01, 0x00}));
    add("RLE absolute run cut short", rle8(4, 1, {0x00, 0x04, 0x01, 0x01}));
    add("RLE jump cut short", rle8(2, 2, {0x00, 0x02, 0x01}));
    add("RLE with no data", rle8(2, 2, {}));
    return cases;
}

TEST(BmpDecoder, BrokenFilesAreRefusedAsCorrupt) {
    for (const BrokenCase& item : BrokenCases()) {
        SCOPED_TRACE(item.name);
        XOBPixelImage* image = Decode(bmp_test::Write(item.file));
        // These checks do not stop the loop, so one run shows all the failing cases; a file
        // accepted by mistake still has its image released below.
        EXPECT_EQ(image, nullptr);
        EXPECT_EQ(XOBPixelImage::GetLastLoadError(), XOBImageLoadError::kCorrupt)
            << XOBPixelImage::DescribeLoadError(XOBPixelImage::GetLastLoadError());
        if (image) image->Release();
    }
}

// Every prefix of every valid file decodes or is refused, never read past.
TEST(BmpDecoder, EveryTruncationIsHandled) {
    for (const bmp_test::ValidCase& item : bmp_test::ValidCases()) {
        SCOPED_TRACE(item.name);
        const std::vector<unsigned char> whole = bmp_test::Write(item.file);
        // Lengths run from 0 to one byte short of the whole. The result is not checked, as a
        // prefix may still hold all the pixels; a bad read shows through the exact buffer in
        // Decode.
        for (std::size_t length = 0; length < whole.size(); ++length) {
            XOBPixelImage* image = Decode({whole.begin(), whole.begin() + length});
            if (image) image->Release();
        }
    }
}

}  // namespace
