#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "KYRUtImageFiles.h"
#include "KYRUtLoadImage.h"
#include "XOBPixelImage.h"
#include "XOBPixelImageBuilder.h"

// The pixel buffer that decoders may ask for with room to work in beyond the
// pixels, and that the image then keeps at exactly their size.

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Pattern(std::size_t bytes) {
    Bytes pattern(bytes);
    for (std::size_t i = 0; i < bytes; ++i) pattern[i] = static_cast<unsigned char>(i * 7 + 3);
    return pattern;
}

// Bytes the heap block of `pixels` holds. The allocator rounds up a little
// (more for a block of its own pages), never by the extra bytes asked for here.
std::size_t BlockBytes(const XOBPixelImage* image) {
    return malloc_usable_size(const_cast<unsigned char*>(image->GetPixels()));
}

TEST(XOBPixelImageBuilder, TrimmingKeepsThePixelsAndGivesBackTheExtraBytes) {
    const std::size_t pixelBytes = 5 * 3 * 4;
    const Bytes pixels = Pattern(pixelBytes);
    for (std::size_t extra : {std::size_t{0}, std::size_t{1000}, std::size_t{1} << 22}) {
        SCOPED_TRACE(extra);
        XOBPixelImageBuilder builder("PNG", XOBImageLimits());
        unsigned char* buffer = builder.AllocatePixels(5, 3, extra);
        ASSERT_NE(buffer, nullptr);
        std::memcpy(buffer, pixels.data(), pixelBytes);
        std::memset(buffer + pixelBytes, 0xee, extra);
        builder.TrimPixels();
        XOBPixelImage* image = builder.Build(true);
        EXPECT_EQ(Bytes(image->GetPixels(), image->GetPixels() + pixelBytes), pixels);
        if (extra > 0) {
            EXPECT_LT(BlockBytes(image), pixelBytes + extra);
        }
        image->Release();
    }
}

TEST(XOBPixelImageBuilder, RefusesExtraBytesThatWouldWrapTheSize) {
    XOBPixelImageBuilder builder("PNG", XOBImageLimits());
    EXPECT_EQ(builder.AllocatePixels(5, 3, SIZE_MAX - 59), nullptr);
    EXPECT_EQ(builder.AllocatePixels(5, 3, SIZE_MAX), nullptr);
}

// A w x h RGBA PNG of `bitDepth` bits a sample whose 8-bit samples are
// `rgba` (16-bit ones repeat each byte, which rounds back to it), every row
// unfiltered but `lastFilter` on the last one, the compressed data cut into
// IDAT chunks of `piece` bytes (one chunk for 0), its checksum broken when
// `breakChecksum`.
Bytes RgbaPng(std::uint32_t width, std::uint32_t height, int bitDepth, const Bytes& rgba,
              std::size_t piece, unsigned char lastFilter = 0, bool breakChecksum = false) {
    const std::size_t rowSamples = std::size_t{width} * 4;
    Bytes raw;
    for (std::uint32_t y = 0; y < height; ++y) {
        raw.push_back(y + 1 == height ? lastFilter : 0);
        for (std::size_t i = 0; i < rowSamples; ++i) {
            const unsigned char sample = rgba[y * rowSamples + i];
            raw.insert(raw.end(), bitDepth / 8, sample);
        }
    }
    Bytes packed = kyrut_test::ZlibCompress(raw);
    if (breakChecksum) packed.back() ^= 1;

    Bytes out;
    kyrut_test::PutPngSignature(out);
    kyrut_test::PutPngChunk(out, "IHDR", kyrut_test::PngHeaderData(width, height, bitDepth));
    const std::size_t step = piece ? piece : packed.size();
    for (std::size_t at = 0; at < packed.size(); at += step) {
        const std::size_t end = at + step < packed.size() ? at + step : packed.size();
        kyrut_test::PutPngChunk(
            out, "IDAT",
            Bytes(packed.begin() + static_cast<long>(at), packed.begin() + static_cast<long>(end)));
    }
    kyrut_test::PutPngChunk(out, "IEND", {});
    return out;
}

using kyrut_test::LoadBytes;

// 8- and 16-bit RGBA rows are longer filtered than decoded, so they are
// inflated into a pixel buffer with room to spare, and with more for image
// data joined from several IDAT chunks; the image keeps only the pixels.
TEST(XOBPixelImageBuilderPng, PngsFilteredLongerThanDecodedKeepOnlyThePixels) {
    const std::uint32_t width = 16, height = 16;
    const std::size_t pixelBytes = std::size_t{width} * height * 4;
    const Bytes rgba = Pattern(pixelBytes);
    for (int bitDepth : {8, 16}) {
        for (std::size_t piece : {std::size_t{0}, std::size_t{100}}) {
            SCOPED_TRACE(testing::Message() << bitDepth << " bits, IDAT pieces of " << piece);
            const Bytes file = RgbaPng(width, height, bitDepth, rgba, piece);
            XOBPixelImage* image = LoadBytes(file);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(Bytes(image->GetPixels(), image->GetPixels() + pixelBytes), rgba);
            // The filtered rows of a 16-bit image are twice the pixels.
            if (bitDepth == 16) {
                EXPECT_LT(BlockBytes(image), 2 * pixelBytes);
            }
            image->Release();
        }
    }
}

// A decode that fails after the buffer is allocated frees it (the sanitizer
// and valgrind runs watch for leaks): a bad filter type on the last row, a
// checksum that fails once the image data is inflated.
TEST(XOBPixelImageBuilderPng, PngsFailingOnceTheBufferIsTakenLeaveNothingBehind) {
    const Bytes rgba = Pattern(6 * 5 * 4);
    for (int bitDepth : {8, 16}) {
        for (std::size_t piece : {std::size_t{0}, std::size_t{40}}) {
            SCOPED_TRACE(testing::Message() << bitDepth << " bits, IDAT pieces of " << piece);
            for (const Bytes& file : {RgbaPng(6, 5, bitDepth, rgba, piece, 5),
                                      RgbaPng(6, 5, bitDepth, rgba, piece, 0, true)}) {
                EXPECT_EQ(LoadBytes(file), nullptr);
                EXPECT_EQ(XOBPixelImage::GetLastLoadError(), XOBImageLoadError::kCorrupt);
            }
        }
    }
}

}  // namespace
