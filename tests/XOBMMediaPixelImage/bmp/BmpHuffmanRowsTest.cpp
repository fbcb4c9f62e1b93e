#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "BmpTestFiles.h"
#include "KYRUtLoadImage.h"
#include "XOBBmpHuffmanCodes.h"
#include "XOBPixelImage.h"

// Huffman 1D images of hundreds of rows, long enough that the decoder takes
// them a group of codes or a whole row to a look-up, against a model of
// their pixels: each shape of row, and how rows end.
namespace {

using bmp_test::kClear;
using bmp_test::kP0;
using bmp_test::kP1;
using bmp_test::Opaque;

constexpr int kRows = 300;
const std::string kEndOfLine = kXOBBmpHuffmanEndOfLine;

// An image as its coder writes it, row by row in the file's order: the row's
// pixels (0 white, 1 black), how many of them its codes paint (an end of
// line after them ends the row early, or two the image: the rest stays
// clear), and the bits after them.
struct Shape {
    const char* name;
    std::int32_t width;
    bool topDown;
    std::function<std::vector<int>(int y)> pixels;
    std::function<std::string(int y)> after;
    std::function<int(int y)> painted;  // none: every pixel
    int rows = kRows;
};

std::string Bits(const Shape& shape) {
    std::string bits;
    for (int y = 0; y < shape.rows; ++y) {
        std::vector<int> row = shape.pixels(y);
        if (shape.painted) row.resize(static_cast<std::size_t>(shape.painted(y)));
        if (!row.empty()) bits += bmp_test::HuffmanRowBits(row);
        bits += shape.after(y);
    }
    return bits;
}

std::vector<unsigned char> FileOf(const Shape& shape, const std::string& bits) {
    bmp_test::BmpFile file =
        bmp_test::Header(64, shape.width, shape.topDown ? -shape.rows : shape.rows, 1, 3);
    file.palette = {kP0, kP1};
    file.pixels = bmp_test::PackBits(bits);
    return bmp_test::WriteBmp(file);
}

// The pixels top-down, as the image holds them.
std::vector<std::uint32_t> Model(const Shape& shape) {
    std::vector<std::uint32_t> pixels;
    for (int row = 0; row < shape.rows; ++row) {
        const int y = shape.topDown ? row : shape.rows - 1 - row;
        const std::vector<int> bits = shape.pixels(y);
        const int painted = shape.painted ? shape.painted(y) : shape.width;
        for (int x = 0; x < shape.width; ++x) {
            pixels.push_back(x < painted ? Opaque(bits[x] ? kP1 : kP0) : kClear);
        }
    }
    return pixels;
}

using kyrut_test::LoadExactBytes;
using kyrut_test::RgbaWords;

// Bits that are no code of either colour (eight 0s, then a 1), enough that
// the decoder would take them a group at a time: what follows the end of the
// image, never read.
std::string NoCodes() {
    std::string bits;
    for (int i = 0; i < 50; ++i) bits += "000000001";
    return bits;
}

std::function<std::string(int)> EndOfLineAfterEach() {
    return [](int) { return kEndOfLine; };
}

// Rows of `width` cycling through `rows`, or painting the x-th pixel black
// where `black(x, y)`.
std::function<std::vector<int>(int)> Cycle(std::vector<std::vector<int>> rows) {
    return [rows](int y) { return rows[static_cast<std::size_t>(y) % rows.size()]; };
}
std::function<std::vector<int>(int)> Where(int width, std::function<bool(int, int)> black) {
    return [width, black](int y) {
        std::vector<int> row(static_cast<std::size_t>(width));
        for (int x = 0; x < width; ++x) row[x] = black(x, y) ? 1 : 0;
        return row;
    };
}

std::vector<Shape> Shapes() {
    const std::vector<std::vector<int>> sevens = {
        {0, 0, 1, 1, 1, 0, 0},  // three runs
        {0, 0, 0, 0, 0, 0, 0},  // one
        {0, 0, 0, 0, 1, 1, 1},  // two, ending black
        {1, 0, 0, 0, 0, 0, 1},  // black first: a white run of 0
        {0, 1, 0, 1, 0, 1, 0},  // more runs than a group holds
        {0, 0, 0, 0, 0, 0, 0},  // the same row again
    };
    return {
        {"a pixel, an end of line after each, some black", 1, true,
         Where(1, [](int, int y) { return y % 7 == 0; }), EndOfLineAfterEach(), nullptr},
        {"three runs of a pixel: a group's most bits, then an end of line", 3, false,
         Where(3, [](int x, int) { return x == 1; }), EndOfLineAfterEach(), nullptr},
        {"a pixel, no ends of line", 1, false, Where(1, [](int, int y) { return y % 5 == 1; }),
         [](int) { return std::string(); }, nullptr},
        {"rows of seven of each shape, the last with no end of line", 7, false, Cycle(sevens),
         [](int y) { return y == kRows - 1 ? std::string() : kEndOfLine; }, nullptr},
        {"rows of seven of each shape, no ends of line", 7, true, Cycle(sevens),
         [](int) { return std::string(); }, nullptr},
        {"fill bits before most ends of line, six at the end", 5, true,
         Where(5, [](int x, int y) { return (x + y) % 4 == 0; }),
         [](int y) {
             std::string bits = std::string(static_cast<std::size_t>(y % 4 * 3), '0') + kEndOfLine;
             for (int i = 1; i < 6 && y == kRows - 1; ++i) bits += kEndOfLine;
             return bits;
         },
         nullptr},
        {"rows of several groups", 40, true,
         Where(40, [](int x, int y) { return x / (1 + (x + y) % 3) % 2 == 1; }),
         EndOfLineAfterEach(), nullptr},
        {"short runs, then a long one of make-up codes", 200, false,
         Where(200, [](int x, int y) { return x >= y % 40 + 1 && x < y % 40 + 6; }),
         [](int y) { return y % 7 == 0 ? std::string() : kEndOfLine; }, nullptr},
        {"runs of 63, rows wider than a group's pixels", 189, true,
         Where(189, [](int x, int y) { return y % 2 == 0 && x >= 63 && x < 126; }),
         EndOfLineAfterEach(), nullptr},
        {"ends of line that end rows early", 6, false, Where(6, [](int x, int) { return x == 2; }),
         EndOfLineAfterEach(), [](int y) { return 1 + y % 6; }},
        {"two ends of line that end the image", 3, true,
         Where(3, [](int x, int y) { return x == 1 && y % 5 == 0; }),
         [](int y) {
             if (y == 199) return kEndOfLine + kEndOfLine + NoCodes();
             return y < 199 ? kEndOfLine : std::string();
         },
         [](int y) { return y < 200 ? 3 : 0; }},
        {"two ends of line after rows of several groups", 30, false,
         Where(30, [](int x, int y) { return (x + y) % 3 == 0; }),
         [](int y) {
             if (y == 99) return kEndOfLine + kEndOfLine + NoCodes();
             return y < 99 ? kEndOfLine : std::string();
         },
         [](int y) { return y < 100 ? 30 : 0; }},
    };
}

TEST(BmpHuffmanRows, EveryShapeOfRowGivesThePixelsOfTheModel) {
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        XOBPixelImage* image = LoadExactBytes(FileOf(shape, Bits(shape)));
        ASSERT_NE(image, nullptr) << XOBPixelImage::GetLastLoadErrorDetail();
        EXPECT_EQ(RgbaWords(*image), Model(shape));
        image->Release();
    }
}

// The data ends at every place in the bit window that the rows before it
// left, the last rows read a code at a time.
TEST(BmpHuffmanRows, RowsToTheEndOfTheDataGiveThePixelsOfTheModel) {
    for (const Shape& each : {Shapes()[0], Shapes()[1], Shapes()[3]}) {
        Shape shape = each;
        for (shape.rows = 250; shape.rows < 290; ++shape.rows) {
            SCOPED_TRACE(std::string(shape.name) + ", rows " + std::to_string(shape.rows));
            XOBPixelImage* image = LoadExactBytes(FileOf(shape, Bits(shape)));
            ASSERT_NE(image, nullptr) << XOBPixelImage::GetLastLoadErrorDetail();
            EXPECT_EQ(RgbaWords(*image), Model(shape));
            image->Release();
        }
    }
}

// A fault after hundreds of rows is refused with the row it lies in, and a
// file cut anywhere is refused or decodes, never read past.
TEST(BmpHuffmanRows, FaultsAfterManyRowsAreRefusedWithTheirRow) {
    Shape shape = Shapes()[3];  // rows of seven
    const auto refused = [&shape](const std::string& bits, const char* detail) {
        XOBPixelImage* image = LoadExactBytes(FileOf(shape, bits));
        EXPECT_EQ(image, nullptr);
        EXPECT_NE(std::string(XOBPixelImage::GetLastLoadErrorDetail()).find(detail),
                  std::string::npos)
            << XOBPixelImage::GetLastLoadErrorDetail();
        if (image) image->Release();
    };
    const auto rowOf = [&shape](int y, std::string bits) {
        const auto pixels = shape.pixels;
        shape.pixels = [pixels, y](int row) { return row == y ? std::vector<int>() : pixels(row); };
        const auto after = shape.after;
        shape.after = [after, y, bits](int row) { return row == y ? bits : after(row); };
        std::string all = Bits(shape);
        shape.pixels = pixels;
        shape.after = after;
        return all;
    };
    const std::string white3 = bmp_test::HuffmanCode(true, 3);
    refused(rowOf(250, white3 + "000000001"),
            "BMP Huffman 1D data holds no valid black code in row 250");
    std::string makeUps;  // white 64, past the row's end, ten times
    for (int i = 0; i < 10; ++i) makeUps += bmp_test::HuffmanCode(true, 64);
    refused(rowOf(250, makeUps + bmp_test::HuffmanCode(true, 0)),
            "BMP Huffman 1D row 250 holds more codes than its 7 pixels take");

    const std::string whole = Bits(shape);
    refused(whole.substr(0, whole.size() / 2), "BMP Huffman 1D data ends before the last row");
    const std::vector<unsigned char> file = FileOf(shape, whole);
    for (std::size_t length = file.size() / 2; length < file.size(); ++length) {
        XOBPixelImage* image = LoadExactBytes({file.begin(), file.begin() + length});
        if (image) image->Release();
    }
}

}  // namespace
