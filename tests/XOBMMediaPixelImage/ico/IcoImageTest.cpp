/*
 * Checks icon reading through the public image class, from paths and from bytes in memory, rather
 * than by calling a decoder directly. One test loads stored sample files and compares their pixels
 * with the expected dump beside each; the other builds small files with the ico_test helpers and
 * checks the format name, or the error and detail left by a refused load. That error state belongs
 * to the last load, so a check of it must come before the next load.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "IcoTestFiles.h"
#include "KYRUtImageFiles.h"
#include "KYRUtReadFile.h"
#include "XOBPixelImage.h"
#include "XOBPixelImageRef.h"

namespace {

using Bytes = std::vector<unsigned char>;

XOBPixelImage* LoadBytes(const Bytes& bytes) {
    return XOBPixelImage::CreateFromMemory(bytes.data(), bytes.size(), XOB_PIXELS_READ_ONLY,
                                           XOB_LOAD_DEFAULT);
}

Bytes PixelsOf(const XOBPixelImage& image) {
    int width = 0;
    int height = 0;
    image.GetSize(width, height);
    return {image.GetPixels(), image.GetPixels() + std::size_t(width) * height * 4};
}

// Files that Pillow wrote, of 16 and 32 pixels a side, read from their
// paths, against the pixels Pillow reads from their largest image
// (tests/data/ico/make.py).
TEST(IcoImage, PillowsFilesGivePillowsPixels) {
    for (const char* name :
         {"pillow-png.ico", "pillow-32bit.ico", "pillow-24bit.ico", "pillow-8bit.ico"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(KYRUT_TEST_DATA_DIR) + "/ico/" + name;
        XOBPixelImageRef image(XOBPixelImage::CreateFromFile(
            XOBString(path.c_str()), XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT));
        ASSERT_TRUE(image) << XOBPixelImage::GetLastLoadErrorDetail();
        int width = 0;
        int height = 0;
        image->GetSize(width, height);
        EXPECT_EQ(width, 32);
        EXPECT_EQ(height, 32);
        EXPECT_STREQ(image->GetFormatName(), "ICO");
        // The expected width takes 96 pixels an inch, so 32 pixels are about 8.47 mm.
        EXPECT_FLOAT_EQ(image->GetWidthInMillimeters(), 32 * 25.4f / 96);
        const Bytes expected = kyrut_test::ReadFile(path + ".rgba");
        ASSERT_EQ(expected.size(), std::size_t(32 * 32 * 4));
        EXPECT_EQ(PixelsOf(*image), expected);
    }
}

// The format table tells icons and cursors, and only them, and its refusals
// reach the image's load error.
TEST(IcoImage, TheFormatTableTellsIconsAndCursorsLast) {
    const ico_test::ModelBitmap model = ico_test::NoiseBitmap(5, 4, 24);
    for (std::uint32_t type : {kXOBIcoTypeIcon, kXOBIcoTypeCursor}) {
        XOBPixelImageRef image(LoadBytes(ico_test::IcoOf({ico_test::BitmapEntry(model)}, type)));
        ASSERT_TRUE(image) << XOBPixelImage::GetLastLoadErrorDetail();
        EXPECT_STREQ(image->GetFormatName(), "ICO");
    }
    // A PNG or BMP file is never an icon, whatever its first bytes.
    XOBPixelImageRef bmp(LoadBytes(kyrut_test::MakeBmp(2, 2)));
    ASSERT_TRUE(bmp);
    EXPECT_STREQ(bmp->GetFormatName(), "BMP");

    Bytes noEntries = ico_test::IcoOf({ico_test::BitmapEntry(model)});
    // With a count of 0 the bytes are not recognised as an icon at all, so the error is an unknown
    // format, not a corrupt file.
    noEntries[XOBIcoField::kCount] = 0;
    EXPECT_EQ(LoadBytes(noEntries), nullptr);
    EXPECT_EQ(XOBPixelImage::GetLastLoadError(), XOBImageLoadError::kUnknownFormat);

    // The sizes in the detail follow from the 5 x 4 model: a 40-byte header, 4 colour rows of 15
    // bytes padded to 16 and 4 mask rows of 1 byte padded to 4 make 120. The 6-byte file header
    // and one 16-byte directory entry bring the file to 142.
    kyrut_test::IcoEntry pastTheEnd = ico_test::BitmapEntry(model);
    pastTheEnd.offset = 1 << 16;
    EXPECT_EQ(LoadBytes(ico_test::IcoOf({pastTheEnd})), nullptr);
    EXPECT_EQ(XOBPixelImage::GetLastLoadError(), XOBImageLoadError::kCorrupt);
    EXPECT_STREQ(XOBPixelImage::GetLastLoadErrorDetail(),
                 "ICO entry 1: 120 bytes at offset 65536 pass the end of the file (142 bytes)");
}

}  // namespace
