#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KYRUtReadFile.h"
#include "XOBPixelImage.h"
#include "XOBPixelImageRef.h"

namespace {

struct Case {
    const char* file;  // under tests/data, or a fuzz seed ("seeds/...")
    const char* description;
};

std::string PathOf(const std::string& file) {
    const std::string seeds = "seeds/";
    if (file.compare(0, seeds.size(), seeds) == 0) {
        return std::string(KYRUT_FUZZ_SEED_DIR) + "/" + file.substr(seeds.size());
    }
    return std::string(KYRUT_TEST_DATA_DIR) + "/" + file;
}

// The variants as the files were made: PngSuite names its files by colour type,
// bit depth and interlacing (basi6a16: interlaced, RGBA, 16 bits), and each seed
// and photo is named after what its writer put in it. A format decoded from the
// open file (BMP) is described from its first bytes alone, a file in memory from
// all of it: both give the same words.
TEST(FormatDescription, NamesEachFormatsVariantFromTheFileOrMemory) {
    const Case cases[] = {
        {"pngsuite/png/basn0g01.png", "PNG, 1-bit gray"},
        {"pngsuite/png/basn2c08.png", "PNG, 8-bit RGB"},
        {"pngsuite/png/basn3p04.png", "PNG, 4-bit palette"},
        {"pngsuite/png/basn4a08.png", "PNG, 8-bit gray+alpha"},
        {"pngsuite/png/basi6a16.png", "PNG, 16-bit RGBA, interlaced"},
        {"seeds/info-24bit-top-down.bmp", "BMP, 24-bit"},
        {"seeds/info-rle8.bmp", "BMP, 8-bit RLE8"},
        {"seeds/info-rle4.bmp", "BMP, 4-bit RLE4"},
        {"seeds/info-16bit-alphabitfields-4444.bmp", "BMP, 16-bit ALPHABITFIELDS"},
        {"seeds/info-64bit-linear.bmp", "BMP, 64-bit"},
        // A 40-byte header that only OS/2 can mean with compression 3 or 4.
        {"seeds/info-huffman-early-ends.bmp", "BMP, OS/2 1-bit Huffman"},
        {"seeds/info-rle24-run-past-the-row.bmp", "BMP, OS/2 24-bit RLE24"},
        {"seeds/os2v2-huffman-by-hand.bmp", "BMP, OS/2 1-bit Huffman"},
        {"seeds/os2v2-16-byte-header.bmp", "BMP, OS/2 8-bit"},
        {"seeds/os2-24bit-bottom-up.bmp", "BMP, OS/2 1.x 24-bit"},
        {"seeds/v4-16bit-bitfields-1555.bmp", "BMP, V4 16-bit BITFIELDS"},
        {"seeds/v5-embedded-png.bmp", "BMP, V5 embedded PNG"},
        {"seeds/jpeg-exif-orientation-6.jpg", "JPEG, baseline, YCbCr 4:2:0, orientation 6"},
        {"jpeg/photo-q90-444-progressive.jpg", "JPEG, progressive, YCbCr 4:4:4"},
        {"jpeg/photo-q85-gray.jpg", "JPEG, baseline, grayscale"},
        {"seeds/gif-version-87a.gif", "GIF87a"},
        {"seeds/gif-interlaced.gif", "GIF89a, interlaced"},
        {"seeds/gif-second-frame-not-shown.gif", "GIF89a, animated"},
        {"gif/pillow-animated.gif", "GIF89a, animated"},
        // A file cut after its first frame is described by what it holds.
        {"seeds/gif-no-trailer-after-the-first-frame.gif", "GIF89a"},
        {"seeds/ico-png.ico", "ICO, 1 entry, 5\u00d73 PNG entry"},
        {"seeds/cur-8bit-mask.cur", "CUR, 1 entry, 7\u00d77 8-bit bitmap entry"},
        {"ico/pillow-png.ico", "ICO, 2 entries, 32\u00d732 PNG entry"},
        {"webp/photo-lossy.webp", "WebP, lossy"},
        {"webp/photo-alpha.webp", "WebP, lossy with alpha"},
        {"webp/photo-lossless.webp", "WebP, lossless"},
        {"webp/photo-animated.webp", "WebP, animated"},
        // The entry decoded, past the broken one.
        {"seeds/ico-broken-entry-passed-over.ico", "ICO, 2 entries, 3\u00d73 24-bit bitmap entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = PathOf(c.file);
        const XOBPixelImageRef fromFile(XOBPixelImage::CreateFromFile(
            XOBString(path.c_str()), XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT));
        ASSERT_TRUE(fromFile) << XOBPixelImage::GetLastLoadErrorDetail();
        EXPECT_STREQ(fromFile->GetFormatDescription(), c.description);
        // The description's words leave no trace in the load's detail.
        EXPECT_STREQ(XOBPixelImage::GetLastLoadErrorDetail(), "");

        const std::vector<unsigned char> bytes = kyrut_test::ReadFile(path);
        const XOBPixelImageRef fromMemory(XOBPixelImage::CreateFromMemory(
            bytes.data(), bytes.size(), XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT));
        ASSERT_TRUE(fromMemory) << XOBPixelImage::GetLastLoadErrorDetail();
        EXPECT_STREQ(fromMemory->GetFormatDescription(), c.description);
    }
}

TEST(FormatDescription, AnImageMadeInMemoryHasNone) {
    const XOBPixelImageRef image(new XOBPixelImage(4, 3));
    EXPECT_STREQ(image->GetFormatDescription(), "");
    EXPECT_STREQ(image->GetFormatName(), "");
}

}  // namespace
