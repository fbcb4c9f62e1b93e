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
        XOBPixelImage* image = Decode(bmp_test::WriteBmp(item.file));
        ASSERT_NE(image, nullptr) << XOBPixelImage::DescribeLoadError(
            XOBPixelImage::GetLastLoadError());
        int width = 0;
        int height = 0;
        image->GetSize(width, height);
        EXPECT_EQ(width, item.file.width);
        EXPECT_EQ(height, item.file.height < 0 ? -item.file.height : item.file.height);
        EXPECT_STREQ(image->GetFormatName(), "BMP");
        EXPECT_EQ(Pixels(*image), item.expected);
        image->Release();
    }
}

// 24 and 32-bit rows of every common layout, against a pixel-by-pixel model of
// the format: widths on both sides of the decoder's multi-pixel steps, odd
// widths with row padding, both row orders, and files that end where the last
// row's pixels do (no padding after them), so no wide load may reach past it.
struct WideCase {
    const char* name;
    std::uint32_t headerSize;
    std::uint32_t bitCount;
    std::uint32_t compression;
    std::vector<std::uint32_t> masks;  // red, green, blue[, alpha]; empty: the defaults
};

std::vector<WideCase> WideCases() {
    return {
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
    if (mask == 0) return absent;
    for (int byte = 0; byte < 4; ++byte) {
        if (mask == 0xffu << (8 * byte)) return pixel[byte];
    }
    ADD_FAILURE() << "the model reads byte-aligned masks only";
    return 0;
}

TEST(BmpDecoder, WideRowsMatchThePixelModel) {
    for (const WideCase& item : WideCases()) {
        for (std::int32_t width : {1, 3, 5, 6, 7, 9, 16, 17, 37}) {
            for (bool topDown : {false, true}) {
                for (bool unpaddedEnd : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << item.name << ", width " << width
                                                      << (topDown ? ", top-down" : ", bottom-up")
                                                      << (unpaddedEnd ? ", unpadded end" : ""));
                    const std::int32_t height = 3;
                    const std::size_t bytes = item.bitCount / 8;
                    const std::size_t stride = (width * bytes + 3) / 4 * 4;
                    BmpFile file = Header(item.headerSize, width, topDown ? -height : height,
                                          item.bitCount, item.compression);
                    (item.headerSize >= 56 ? file.headerMasks : file.trailingMasks) = item.masks;
                    std::uint32_t noise = 0x2545f491u * std::uint32_t(width);
                    for (std::size_t i = 0; i < stride * height; ++i) {
                        noise = noise * 1664525u + 1013904223u;
                        file.pixels.push_back(static_cast<unsigned char>(noise >> 24));
                    }
                    std::vector<unsigned char> whole = bmp_test::WriteBmp(file);
                    if (unpaddedEnd) whole.resize(whole.size() - (stride - width * bytes));

                    const std::vector<std::uint32_t> masks =
                        !item.masks.empty() ? item.masks
                                            : std::vector<std::uint32_t>{0xff0000, 0xff00, 0xff};
                    std::vector<std::uint32_t> expected;
                    for (std::int32_t y = 0; y < height; ++y) {
                        const std::int32_t fileRow = topDown ? y : height - 1 - y;
                        for (std::int32_t x = 0; x < width; ++x) {
                            const unsigned char* pixel =
                                file.pixels.data() + fileRow * stride + x * bytes;
                            const std::uint32_t alphaMask = masks.size() > 3 ? masks[3] : 0;
                            expected.push_back(Channel(pixel, masks[0], 0) << 24 |
                                               Channel(pixel, masks[1], 0) << 16 |
                                               Channel(pixel, masks[2], 0) << 8 |
                                               Channel(pixel, alphaMask, 0xff));
                        }
                    }
                    XOBPixelImage* image = Decode(whole);
                    ASSERT_NE(image, nullptr)
                        << XOBPixelImage::DescribeLoadError(XOBPixelImage::GetLastLoadError());
                    EXPECT_EQ(Pixels(*image), expected);
                    image->Release();
                }
            }
        }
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
    add("OS/2 RLE24", plain([](BmpFile& f) { f.headerSize = 64, f.compression = 4; }));
    add("OS/2 Huffman", With(Header(64, 8, 1, 1, 3), {0, 0, 0, 0}));
    add("RLE8 at 4 bits", With(Header(40, 2, 1, 4, 1), {0, 1}));
    add("RLE4 at 8 bits", With(Header(40, 2, 1, 8, 2), {0, 1}));
    add("BITFIELDS at 24 bits", plain([](BmpFile& f) {
            f.compression = 3, f.trailingMasks = {0xff0000, 0xff00, 0xff};
        }));

    const auto masked = [](std::vector<std::uint32_t> masks) {
        BmpFile file = With(Header(40, 1, 1, 16, 6), {0, 0, 0, 0});
        file.trailingMasks = std::move(masks);
        return file;
    };
    add("overlapping masks", masked({0xf800, 0x0fe0, 0x001f, 0}));
    add("mask with a gap", masked({0xf400, 0x07e0, 0x001f, 0}));
    add("channel of 9 bits", masked({0xff80, 0x0070, 0x000f, 0}));
    add("mask past the pixel's 16 bits", masked({0x7c00, 0x03e0, 0x001f, 0x10000}));
    add("masks past the end of the file", [] {
        BmpFile file = Header(40, 1, 1, 16, 3);
        file.keepBytes = 14 + 40 + 8;
        return file;
    }());

    const auto rle8 = [](std::int32_t width, std::int32_t height, std::vector<unsigned char> data) {
        BmpFile file = With(Header(40, width, height, 8, 1), std::move(data));
        file.palette = {kP0, kP1};
        return file;
    };
    add("RLE run past the row", rle8(2, 1, {0x03, 0x01, 0x00, 0x01}));
    add("RLE runs adding up past the row", rle8(2, 1, {0x01, 0x01, 0x02, 0x00, 0x00, 0x01}));
    add("RLE absolute run past the row", rle8(2, 1, {0x00, 0x03, 0x01, 0x01, 0x01, 0x00}));
    add("RLE jump past the row", rle8(2, 2, {0x00, 0x02, 0x03, 0x00, 0x00, 0x01}));
    add("RLE jump past the top", rle8(2, 2, {0x00, 0x02, 0x00, 0x03, 0x00, 0x01}));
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
        XOBPixelImage* image = Decode(bmp_test::WriteBmp(item.file));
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
        const std::vector<unsigned char> whole = bmp_test::WriteBmp(item.file);
        for (std::size_t length = 0; length < whole.size(); ++length) {
            XOBPixelImage* image = Decode({whole.begin(), whole.begin() + length});
            if (image) image->Release();
        }
    }
}

}  // namespace
