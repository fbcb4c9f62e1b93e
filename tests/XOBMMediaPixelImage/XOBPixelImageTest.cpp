/*
 * Tests XOBPixelImage from outside: reference counts, blank images, read-only state, format
 * detection, load errors, physical size and size limits. Files are built in memory or in a
 * temporary tree, loaded into raw pointers and released by hand. Two tests also call the decoders
 * directly with a target that records their buffer requests. The last error is kept per thread and
 * replaced by the next load, so it is read right after the load it belongs to; the size limits
 * stay set for later loads, so the test that changes them puts them back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "BmpTestFiles.h"
#include "KYRUtImageFiles.h"
#include "KYRUtLoadImage.h"
#include "KYRUtTempTree.h"
#include "XOBBmpDecoder.h"
#include "XOBPixelImage.h"
#include "XOBPngOracleDecoder.h"

namespace {

using Bytes = std::vector<unsigned char>;

using kyrut_test::Load;
using kyrut_test::LoadBytes;

TEST(XOBPixelImage, ReferenceCountStartsAtOneAndReleaseToZeroDestroys) {
    auto* blank = new XOBPixelImage(3, 2);
    XOBPixelImage* loaded = LoadBytes(kyrut_test::MakePng(2, 2));
    ASSERT_NE(loaded, nullptr);
    // A constructed and a loaded image both start with one reference, which belongs to the caller.
    for (XOBPixelImage* image : {blank, loaded}) {
        EXPECT_EQ(image->AddRef(), 2u);
        EXPECT_EQ(image->Release(), 1u);
        EXPECT_EQ(image->Release(), 0u);  // the sanitizer build reports a leak otherwise
    }
}

TEST(XOBPixelImage, BlankImageIsTransparentAndWritable) {
    auto* image = new XOBPixelImage(3, 2);
    int width = 0;
    int height = 0;
    image->GetSize(width, height);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    // A row has 4 bytes a pixel and no padding: 3 * 4 = 12, so the two rows take 24 bytes and byte
    // 23 is the last one.
    EXPECT_EQ(image->GetBytesPerRow(), 12);
    EXPECT_FALSE(image->IsReadOnly());
    EXPECT_STREQ(image->GetFormatName(), "");
    ASSERT_EQ(image->GetWritablePixels(), image->GetPixels());
    EXPECT_EQ(Bytes(image->GetPixels(), image->GetPixels() + 24), Bytes(24, 0));
    image->GetWritablePixels()[23] = 0xff;
    EXPECT_EQ(image->GetPixels()[23], 0xff);
    image->Release();

    // A side of zero or less makes the whole image 0 x 0 without a buffer, even where the other
    // side is 5.
    for (const auto& [w, h] : {std::pair{0, 5}, {5, 0}, {-1, -1}}) {
        auto* empty = new XOBPixelImage(w, h);
        empty->GetSize(width, height);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
        EXPECT_EQ(empty->GetPixels(), nullptr);
        empty->Release();
    }
}

TEST(XOBPixelImage, ReadOnlyStateDecidesWritableAccess) {
    KYRUtTempTree tree;
    const std::string path = tree.AddFile("a.png", kyrut_test::MakePng(2, 2));
    XOBPixelImage* readOnly = Load(path, XOB_PIXELS_READ_ONLY);
    XOBPixelImage* writable = Load(path, XOB_PIXELS_WRITABLE);
    ASSERT_NE(readOnly, nullptr);
    ASSERT_NE(writable, nullptr);
    EXPECT_TRUE(readOnly->IsReadOnly());
    // The pixels of a read-only image can still be read through GetPixels; only the writable
    // pointer is withheld, as null.
    EXPECT_EQ(readOnly->GetWritablePixels(), nullptr);
    EXPECT_FALSE(writable->IsReadOnly());
    EXPECT_EQ(writable->GetWritablePixels(), writable->GetPixels());
    readOnly->Release();
    writable->Release();
}

// The format comes from the first bytes; the name's extension plays no part.
TEST(XOBPixelImage, FormatIsToldByContentNotExtension) {
    KYRUtTempTree tree;
    // The colour word holds red, green, blue and alpha from its high byte down, so 0x11223344
    // becomes the bytes 11 22 33 44. The test BMP loads opaque: its alpha is ff although the word
    // ends in 88.
    XOBPixelImage* png = Load(tree.AddFile("looks.bmp", kyrut_test::MakePng(2, 1, 0x11223344)));
    XOBPixelImage* bmp = Load(tree.AddFile("looks.png", kyrut_test::MakeBmp(1, 2, 0x55667788)));
    ASSERT_NE(png, nullptr);
    ASSERT_NE(bmp, nullptr);
    EXPECT_STREQ(png->GetFormatName(), "PNG");
    EXPECT_STREQ(bmp->GetFormatName(), "BMP");
    EXPECT_EQ(Bytes(png->GetPixels(), png->GetPixels() + 4), (Bytes{0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(Bytes(bmp->GetPixels(), bmp->GetPixels() + 4), (Bytes{0x55, 0x66, 0x77, 0xff}));
    png->Release();
    bmp->Release();
}

TEST(XOBPixelImage, FailedLoadsSayWhy) {
    KYRUtTempTree tree;
    const std::string png = tree.AddFile("ok.png", kyrut_test::MakePng(1, 1));
    struct Case {
        const char* name;
        std::string path;
        XOBReadOnlyState state;
        int flags;
        XOBImageLoadError error;
    };
    // A path that leads through a regular file counts as not found, while a folder is found but
    // cannot be read. An empty file has no first bytes to tell a format by. The last two rows name
    // a file that loads, so their error can come only from the argument.
    const Case cases[] = {
        {"no such file", tree.Path("missing.png"), XOB_PIXELS_READ_ONLY, 0,
         XOBImageLoadError::kNotFound},
        {"a file taken for a folder", png + "/inner.png", XOB_PIXELS_READ_ONLY, 0,
         XOBImageLoadError::kNotFound},
        {"empty path", "", XOB_PIXELS_READ_ONLY, 0, XOBImageLoadError::kNotFound},
        {"a folder", tree.AddFolder("folder.png"), XOB_PIXELS_READ_ONLY, 0,
         XOBImageLoadError::kUnreadable},
        {"text", tree.AddFile("text.png", "hello, world"), XOB_PIXELS_READ_ONLY, 0,
         XOBImageLoadError::kUnknownFormat},
        {"empty file", tree.AddFile("empty.bmp", ""), XOB_PIXELS_READ_ONLY, 0,
         XOBImageLoadError::kUnknownFormat},
        {"undefined state", png, static_cast<XOBReadOnlyState>(2), 0,
         XOBImageLoadError::kInvalidArgument},
        {"undefined flag", png, XOB_PIXELS_READ_ONLY, 1, XOBImageLoadError::kInvalidArgument},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        XOBPixelImage* image = Load(item.path, item.state, item.flags);
        EXPECT_EQ(image, nullptr);
        EXPECT_EQ(XOBPixelImage::GetLastLoadError(), item.error);
        EXPECT_STRNE(XOBPixelImage::DescribeLoadError(item.error), "");
        if (image) image->Release();
        // A good load after each failure must set the error back to kNone; it also keeps one
        // case's error from passing for the next one's.
        XOBPixelImage* good = Load(png);
        ASSERT_NE(good, nullptr);
        EXPECT_EQ(XOBPixelImage::GetLastLoadError(), XOBImageLoadError::kNone);
        good->Release();
    }
}

TEST(XOBPixelImage, LastLoadErrorBelongsToTheThread) {
    EXPECT_EQ(Load("/nonexistent/a.png"), nullptr);
    // Starts with a value that no load here gives, so the kNone below must have been read by the
    // other thread.
    XOBImageLoadError seenByOtherThread = XOBImageLoadError::kOutOfMemory;
    // join returns after the thread has ended, so its write is done before the value is compared.
    std::thread([&] { seenByOtherThread = XOBPixelImage::GetLastLoadError(); }).join();
    EXPECT_EQ(seenByOtherThread, XOBImageLoadError::kNone);
    EXPECT_EQ(XOBPixelImage::GetLastLoadError(), XOBImageLoadError::kNotFound);
}

// A damaged pHYs counts as absent; a damaged or missing part that the image
// needs is fatal: a file cut anywhere before the end of its image data is
// corrupt, one cut after it has every row and loads.
TEST(XOBPixelImage, PngWithBadCrcOrCutShortIsCorrupt) {
    const Bytes png = kyrut_test::MakePng(3, 3, 0x336699ff, 3780);
    Bytes badPhysCrc = png;
    // After the first 33 bytes come the chunk's length and type (8), its 9 data bytes and 4 of
    // CRC, which puts the last CRC byte at offset 53.
    badPhysCrc[33 + 8 + 9 + 3] ^= 1;  // signature and IHDR take 33 bytes; pHYs' CRC is last
    XOBPixelImage* image = LoadBytes(badPhysCrc);
    ASSERT_NE(image, nullptr);
    // The fallback of 96 dpi gives 0.79375 mm, while the stored 3780 per metre would give 3000 /
    // 3780 = 0.79365 mm. The comparison is fine enough to tell them apart, so it proves that the
    // chunk was ignored.
    EXPECT_FLOAT_EQ(image->GetWidthInMillimeters(), 3 * 25.4f / 96);
    image->Release();
    Bytes badHeaderCrc = png;
    // 8 bytes of signature, 8 of length and type and 13 of data come first, so 29 is the first CRC
    // byte.
    badHeaderCrc[29] ^= 1;  // IHDR's CRC
    image = LoadBytes(badHeaderCrc);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(XOBPixelImage::GetLastLoadError(), XOBImageLoadError::kCorrupt);
    const std::size_t imageDataEnd = png.size() - 12;  // IEND, empty, ends the file
    // Starts at 8, where the PNG signature is complete: a shorter prefix is not yet a cut PNG but
    // data of no clear format.
    for (std::size_t length = 8; length < png.size(); ++length) {
        SCOPED_TRACE(length);
        image = LoadBytes(Bytes(png.begin(), png.begin() + length));
        EXPECT_EQ(image != nullptr, length >= imageDataEnd);
        EXPECT_EQ(XOBPixelImage::GetLastLoadError(),
                  length >= imageDataEnd ? XOBImageLoadError::kNone : XOBImageLoadError::kCorrupt);
        if (image) image->Release();
    }
}

TEST(XOBPixelImage, PhysicalSizeComesFromStoredResolution) {
    // A row of 96 pixels at 3 bytes is 288 bytes, already a multiple of 4, so the pixel data needs
    // no padding.
    const auto bmpAt = [](std::int32_t perMetreX, std::int32_t perMetreY) {
        bmp_test::BmpFile file = bmp_test::Header(40, 96, 48, 24);
        file.pixels.assign(96 * 3 * 48, 0);
        file.pixelsPerMetreX = perMetreX;
        file.pixelsPerMetreY = perMetreY;
        return bmp_test::WriteBmp(file);
    };
    struct Case {
        const char* name;
        Bytes file;
        float width;
        float height;
    };
    // Pixels divided by pixels per metre give the size: 189 / 3780 m is 50 mm, 96 / 2000 m is 48
    // mm and 48 / 4000 m is 12 mm. Without a usable resolution 96 dpi holds, where 96 pixels are
    // 25.4 mm; 1 per metre would make them 96 m wide. One negative axis drops both: at 3780 the
    // height would be 12.698 mm, which the tolerance below tells from 12.7.
    const Case cases[] = {
        {"PNG at 3780 per metre", kyrut_test::MakePng(189, 378, 0, 3780), 50, 100},
        {"PNG without pHYs: 96 dpi", kyrut_test::MakePng(96, 48), 25.4f, 12.7f},
        {"PNG at 1 per metre: 96 dpi", kyrut_test::MakePng(96, 48, 0, 1), 25.4f, 12.7f},
        {"BMP at 2000 and 4000 per metre", bmpAt(2000, 4000), 48, 12},
        {"BMP without resolution", bmpAt(0, 0), 25.4f, 12.7f},
        {"BMP with a negative one", bmpAt(-3780, 3780), 25.4f, 12.7f},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        XOBPixelImage* image = LoadBytes(item.file);
        ASSERT_NE(image, nullptr);
        EXPECT_NEAR(image->GetWidthInMillimeters(), item.width, 1e-3);
        EXPECT_NEAR(image->GetHeightInMillimeters(), item.height, 1e-3);
        image->Release();
    }
    auto* blank = new XOBPixelImage(96, 192);
    // A blank image has no stored resolution and is measured at 96 dpi too.
    EXPECT_NEAR(blank->GetWidthInMillimeters(), 25.4f, 1e-3);
    EXPECT_NEAR(blank->GetHeightInMillimeters(), 50.8f, 1e-3);
    blank->Release();
}

// Counts the buffers a decoder asks for, and hands out one filled with a
// value no test image holds, so that unwritten bytes show.
class RecordingTarget final : public XOBDecodeTarget {
public:
    explicit RecordingTarget(const XOBImageLimits& limits) : XOBDecodeTarget(limits) {}
    // The buffer belongs to this object and stays valid until the next request, so a test can look
    // at it after the decoder has returned.
    unsigned char* AllocateBuffer(int, int, std::size_t bytes) override {
        ++mAllocations;
        mPixels.assign(bytes, 0xcd);
        return mPixels.data();
    }
    // Trimming and resolution have no bearing on the buffer count or on the bytes written, so both
    // calls are ignored.
    void TrimPixels() noexcept override {}
    void SetResolution(float, float) override {}

    int mAllocations = 0;
    Bytes mPixels;
};

// A PNG whose header claims any size, with a token of image data.
Bytes PngClaiming(std::uint32_t width, std::uint32_t height) {
    Bytes out;
    kyrut_test::PutPngSignature(out);
    kyrut_test::PutPngChunk(out, "IHDR", kyrut_test::PngHeaderData(width, height));
    // These few bytes are far less than the claimed size takes; the refusal has to come from the
    // header, not from the missing data.
    kyrut_test::PutPngChunk(out, "IDAT", {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    kyrut_test::PutPngChunk(out, "IEND", {});
    return out;
}

// Only the header is filled in, with no pixels added, so that a huge size costs the test nothing.
Bytes BmpClaiming(std::int32_t width, std::int32_t height) {
    return bmp_test::WriteBmp(bmp_test::Header(40, width, height, 32));
}

TEST(XOBPixelImage, ImagesOverTheLimitsAreRefusedBeforeAllocating) {
    struct Case {
        const char* name;
        Bytes file;
    };
    // A 1000001 x 1 image takes only about 4 MB, so the limit on a side must refuse it. 16384 x
    // 4097 has modest sides, but at 65536 bytes a row it is one row over 256 MiB. INT_MAX times
    // INT_MAX wraps to 1 in 32 bits and would look tiny. INT_MIN has no positive counterpart in an
    // int, so a decoder cannot simply negate it to get the number of rows.
    const Case cases[] = {
        {"PNG 100000 x 100000", PngClaiming(100000, 100000)},
        {"PNG 1000001 x 1", PngClaiming(1000001, 1)},
        {"PNG 16384 x 4097, over 256 MiB", PngClaiming(16384, 4097)},
        {"BMP 100000 x 100000", BmpClaiming(100000, 100000)},
        {"BMP 1 x 1000001", BmpClaiming(1, 1000001)},
        {"BMP 16384 x 4097, over 256 MiB", BmpClaiming(16384, 4097)},
        {"BMP whose product overflows 32 bits", BmpClaiming(INT_MAX, INT_MAX)},
        {"BMP with the lowest height", BmpClaiming(1, INT_MIN)},
    };
    const XOBImageLimits limits;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        RecordingTarget target(limits);
        // The decoder is called directly first, since only a target of the test's own can show
        // that no buffer was requested. The same bytes then go through a normal load, which must
        // report the same error.
        const bool png = XOBSniffPngOracle(item.file.data(), item.file.size());
        const XOBImageLoadError error =
            png ? XOBDecodePngOracle(item.file.data(), item.file.size(), limits, target)
                : XOBDecodeBmp(item.file.data(), item.file.size(), limits, target);
        EXPECT_EQ(error, XOBImageLoadError::kOverLimits);
        EXPECT_EQ(target.mAllocations, 0);
        XOBPixelImage* image = LoadBytes(item.file);
        EXPECT_EQ(image, nullptr);
        EXPECT_EQ(XOBPixelImage::GetLastLoadError(), XOBImageLoadError::kOverLimits);
    }
}

TEST(XOBPixelImage, LimitsApplyToLaterLoads) {
    const XOBImageLimits saved = XOBPixelImage::GetLimits();
    XOBImageLimits small;
    small.mMaxSide = 4;
    // 48 bytes, exactly what 4 x 3 pixels take, so that image is just allowed. 5 x 1 takes 20
    // bytes and breaks only the side limit; 4 x 4 takes 64 bytes and breaks only the byte limit.
    small.mMaxDecodedBytes = 4 * 3 * 4;
    XOBPixelImage::SetLimits(small);
    XOBPixelImage* within = LoadBytes(kyrut_test::MakePng(4, 3));
    XOBPixelImage* tooWide = LoadBytes(kyrut_test::MakePng(5, 1));
    XOBPixelImage* tooMany = LoadBytes(kyrut_test::MakeBmp(4, 4));
    const XOBImageLoadError lastError = XOBPixelImage::GetLastLoadError();
    // Restored before the first ASSERT, which leaves the test when it fails and would otherwise
    // keep the small limits for the tests that follow.
    XOBPixelImage::SetLimits(saved);
    ASSERT_NE(within, nullptr);
    within->Release();
    EXPECT_EQ(tooWide, nullptr);
    EXPECT_EQ(tooMany, nullptr);
    EXPECT_EQ(lastError, XOBImageLoadError::kOverLimits);
}

// A decoder asks once for exactly the image's buffer and writes all of it.
TEST(XOBPixelImage, DecodersAskOnceForTheWholeBuffer) {
    const Bytes png = kyrut_test::MakePng(5, 3, 0x01020304);
    const Bytes bmp = kyrut_test::MakeBmp(5, 3, 0x01020304);
    for (const Bytes* file : {&png, &bmp}) {
        const XOBImageLimits limits;
        RecordingTarget target(limits);
        // Both decoders have the same signature, so one loop body serves both; the address of the
        // file tells which one is being tested.
        const XOBDecodeFunction decode = file == &png ? XOBDecodePngOracle : XOBDecodeBmp;
        ASSERT_EQ(decode(file->data(), file->size(), limits, target), XOBImageLoadError::kNone);
        EXPECT_EQ(target.mAllocations, 1);
        ASSERT_EQ(target.mPixels.size(), 5u * 3 * 4);
        // A pixel the decoder skipped would still hold the 0xcd fill. The BMP pixels come out
        // opaque, whatever alpha the colour word had.
        for (std::size_t i = 0; i < target.mPixels.size(); i += 4) {
            EXPECT_EQ(Bytes(&target.mPixels[i], &target.mPixels[i] + 4),
                      (Bytes{1, 2, 3, file == &png ? std::uint8_t(4) : std::uint8_t(0xff)}));
        }
    }
}

}  // namespace
