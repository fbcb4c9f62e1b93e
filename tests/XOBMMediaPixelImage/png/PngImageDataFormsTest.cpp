#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "PngTestFile.h"
#include "PngTestTarget.h"
#include "XOBLoadErrorDetail.h"
#include "XOBPngDecoder.h"
#include "XOBPngOracleDecoder.h"

// Valid files whose image data takes a form that encoders seldom write, and
// files damaged only after their image data: libpng, libspng and the
// browsers show them, and so must we, with every pixel of the image. Each is
// made byte by byte around three images that take the decoder's three ways:
// 8-bit RGB inflated whole, 16-bit RGBA inflated in pieces (its filtered rows
// too long to inflate whole, two rows a piece), and an interlaced one.
namespace {

using png_test::Bytes;
using png_test::Chunk;
using png_test::ImageChunks;

struct Image {
    std::string mName;
    std::uint32_t mWidth;
    std::uint32_t mHeight;
    int mBitDepth;
    int mColorType;  // 2 RGB, 6 RGBA
    bool mInterlaced;
};

int Channels(const Image& image) { return image.mColorType == 6 ? 4 : 3; }
std::size_t PixelBytes(const Image& image) {
    return static_cast<std::size_t>(Channels(image)) * image.mBitDepth / 8;
}

// The samples of the image, all different.
Bytes Samples(const Image& image) {
    Bytes samples(std::size_t{image.mWidth} * image.mHeight * PixelBytes(image));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<unsigned char>(i * 11 + i / 3);
    }
    return samples;
}

// The filtered rows of the image (filter type 0), pass after pass when it
// is interlaced: what its zlib stream holds.
std::vector<Bytes> FilteredRows(const Image& image, const Bytes& samples) {
    static const std::vector<std::vector<std::uint32_t>> kPasses = {
        {0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static const std::vector<std::vector<std::uint32_t>> kWhole = {{0, 0, 1, 1}};
    const std::size_t pixelBytes = PixelBytes(image);
    std::vector<Bytes> rows;
    for (const auto& pass : image.mInterlaced ? kPasses : kWhole) {
        for (std::uint32_t y = pass[1]; y < image.mHeight && pass[0] < image.mWidth; y += pass[3]) {
            Bytes row = {0};
            for (std::uint32_t x = pass[0]; x < image.mWidth; x += pass[2]) {
                const auto at = static_cast<long>((std::size_t{y} * image.mWidth + x) * pixelBytes);
                row.insert(row.end(), samples.begin() + at,
                           samples.begin() + at + static_cast<long>(pixelBytes));
            }
            rows.push_back(row);
        }
    }
    return rows;
}

// The RGBA8 pixels the samples stand for, 16-bit samples rounded to 8 bits.
Bytes ExpectedRgba(const Image& image, const Bytes& samples) {
    const std::size_t sampleBytes = image.mBitDepth / 8;
    Bytes rgba;
    for (std::size_t at = 0; at < samples.size(); at += PixelBytes(image)) {
        for (int c = 0; c < 4; ++c) {
            if (c == 3 && Channels(image) == 3) {
                rgba.push_back(255);
                continue;
            }
            const std::size_t i = at + c * sampleBytes;
            const unsigned v = sampleBytes == 1 ? samples[i] : samples[i] << 8 | samples[i + 1];
            rgba.push_back(
                static_cast<unsigned char>(sampleBytes == 1 ? v : (v * 255 + 32767) / 65535));
        }
    }
    return rgba;
}

Bytes Joined(const std::vector<Bytes>& rows) {
    Bytes all;
    for (const Bytes& row : rows) all.insert(all.end(), row.begin(), row.end());
    return all;
}

// zlib's deflate of `rows`, flushing with `flush` after each, then finished;
// or, with `finish` false, left after the last flush without its end.
Bytes Deflate(const std::vector<Bytes>& rows, int flush, bool finish = true) {
    z_stream stream{};
    deflateInit(&stream, Z_DEFAULT_COMPRESSION);
    Bytes out(deflateBound(&stream, 1 << 16) + rows.size() * 16);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    for (const Bytes& row : rows) {
        stream.next_in = const_cast<unsigned char*>(row.data());
        stream.avail_in = static_cast<uInt>(row.size());
        deflate(&stream, flush);
    }
    if (finish) deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// After a sync flush, which leaves the stream on a byte boundary: a final
// stored block of no bytes, then the Adler-32.
Bytes EndedByAnEmptyStoredBlock(const std::vector<Bytes>& rows) {
    Bytes stream = Deflate(rows, Z_SYNC_FLUSH, false);
    stream.insert(stream.end(), {0x01, 0x00, 0x00, 0xff, 0xff});
    const Bytes all = Joined(rows);
    png_test::PutUint32(
        stream, static_cast<std::uint32_t>(adler32(1, all.data(), static_cast<uInt>(all.size()))));
    return stream;
}

Bytes WithBytesAfter(Bytes stream) {
    stream.insert(stream.end(), {0xde, 0xad, 0xbe, 0xef, 0x00, 0x01, 0x02, 0x03});
    return stream;
}

std::vector<Bytes> Concatenated(std::vector<Bytes> a, const std::vector<Bytes>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// `chunk` with its CRC broken.
Bytes Damaged(Bytes chunk) {
    chunk.back() ^= 0x01;
    return chunk;
}

Bytes Cut(const Bytes& bytes, std::size_t size) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(size));
}

struct Form {
    std::string mName;
    // The chunks after IHDR, made from the filtered rows.
    std::function<std::vector<Bytes>(const std::vector<Bytes>&)> mChunks;
};

const Bytes kIend = Chunk("IEND", {});

// The image data in every form a valid zlib stream may take; IEND follows.
std::vector<Form> StreamForms() {
    const auto withEnd = [](std::vector<Bytes> chunks) {
        chunks.push_back(kIend);
        return chunks;
    };
    return {
        {"one stored block per row",
         [=](const auto& rows) { return withEnd(ImageChunks(png_test::StoredBlocks(rows), 0)); }},
        {"a full flush after every row",
         [=](const auto& rows) { return withEnd(ImageChunks(Deflate(rows, Z_FULL_FLUSH), 0)); }},
        {"a trailing empty stored block",
         [=](const auto& rows) {
             return withEnd(ImageChunks(EndedByAnEmptyStoredBlock(rows), 0));
         }},
        {"bytes after the Adler-32 in its IDAT",
         [=](const auto& rows) {
             return withEnd(ImageChunks(WithBytesAfter(png_test::ZlibCompress(Joined(rows))), 0));
         }},
        {"64 KiB of zeros in an IDAT after the stream's",
         [=](const auto& rows) {
             return withEnd(Concatenated(ImageChunks(png_test::ZlibCompress(Joined(rows)), 0),
                                         {Chunk("IDAT", Bytes(std::size_t(64) << 10, 0))}));
         }},
        {"IDAT chunks of 3 bytes, a flush after every row",
         [=](const auto& rows) { return withEnd(ImageChunks(Deflate(rows, Z_FULL_FLUSH), 3)); }},
        {"IDAT chunks of 3 bytes, a stored block per row and bytes after the Adler-32",
         [=](const auto& rows) {
             return withEnd(ImageChunks(WithBytesAfter(png_test::StoredBlocks(rows)), 3));
         }},
    };
}

// Damage after the last IDAT of the image data, which is split in two.
std::vector<Form> DamageAfterTheImageData() {
    const auto imageData = [](const std::vector<Bytes>& rows) {
        const Bytes stream = png_test::ZlibCompress(Joined(rows));
        return ImageChunks(stream, stream.size() / 2 + 1);
    };
    const auto then = [=](std::vector<Bytes> tail) {
        return [=](const std::vector<Bytes>& rows) { return Concatenated(imageData(rows), tail); };
    };
    Bytes pastTheEnd;
    png_test::PutUint32(pastTheEnd, 1000);
    pastTheEnd.insert(pastTheEnd.end(), {'t', 'E', 'X', 't', 'a', 0, 'b'});
    const Bytes notLetters = {0, 0, 0, 0, 'I', 'E', 0x7f, 'D', 0, 0, 0, 0};
    const Bytes text = Chunk("tEXt", Bytes(20, 'x'));
    return {
        {"the file ends after the last IDAT", then({})},
        {"the file ends inside IEND", then({Cut(kIend, 6)})},
        {"IEND with a bad CRC", then({Damaged(kIend)})},
        {"tEXt with a bad CRC", then({Damaged(text), kIend})},
        {"a chunk whose length passes the end of the file", then({pastTheEnd, kIend})},
        {"a chunk type that is not four letters", then({notLetters, kIend})},
        {"the file ends inside tEXt", then({Cut(text, 15)})},
        {"an IDAT with a bad CRC after a tEXt", then({text, Damaged(Chunk("IDAT", {1})), kIend})},
        {"a second IHDR", then({png_test::Header(1, 1, 8, 0), kIend})},
    };
}

std::vector<Image> Images() {
    return {
        {"8-bit RGB", 7, 5, 8, 2, false},
        {"16-bit RGBA", 8191, 5, 16, 6, false},
        {"8-bit RGB interlaced", 7, 5, 8, 2, true},
    };
}

// Each form of each image decodes to the image's pixels, and nothing is left
// in the load's detail; where libpng reads the file too, it agrees.
void ExpectEveryImageDecodes(const std::vector<Form>& forms, bool libpngReadsThem) {
    for (const Image& image : Images()) {
        const Bytes samples = Samples(image);
        const std::vector<Bytes> rows = FilteredRows(image, samples);
        const Bytes expected = ExpectedRgba(image, samples);
        for (const Form& form : forms) {
            SCOPED_TRACE(image.mName + ", " + form.mName);
            std::vector<Bytes> chunks = {png_test::Header(image.mWidth, image.mHeight,
                                                          image.mBitDepth, image.mColorType,
                                                          image.mInterlaced ? 1 : 0)};
            chunks = Concatenated(chunks, form.mChunks(rows));
            const Bytes file = png_test::File(chunks);
            XOBClearLoadErrorDetail();
            PngTestTarget target;
            ASSERT_EQ(XOBDecodePng(file.data(), file.size(), XOBImageLimits(), target),
                      XOBImageLoadError::kNone)
                << XOBLoadErrorDetail();
            EXPECT_STREQ(XOBLoadErrorDetail(), "");
            EXPECT_EQ(target.mWidth, static_cast<int>(image.mWidth));
            EXPECT_EQ(target.mPixels, expected);

            PngTestTarget libpng;
            const XOBImageLoadError libpngError =
                XOBDecodePngOracle(file.data(), file.size(), XOBImageLimits(), libpng);
            if (libpngReadsThem) {
                EXPECT_EQ(libpngError, XOBImageLoadError::kNone) << XOBLoadErrorDetail();
            }
            if (libpngError == XOBImageLoadError::kNone) {
                EXPECT_EQ(libpng.mPixels, expected);
            }
        }
    }
}

// A deflate stream may take any number of blocks, stored or compressed,
// flushed anywhere, an empty one last, and have bytes after its Adler-32:
// none of it is refused, and libpng reads every one of them.
TEST(PngImageDataForms, EveryValidFormOfTheStreamDecodes) {
    ExpectEveryImageDecodes(StreamForms(), true);
}

// Once every row is decoded, nothing that follows the image data is lost:
// damage there, or the file ending, refuses nothing. (Damage before or in
// the image data stays fatal: PngUnusualFiles.h.)
TEST(PngImageDataForms, DamageAfterTheImageDataLosesNothing) {
    ExpectEveryImageDecodes(DamageAfterTheImageData(), false);
}

}  // namespace
