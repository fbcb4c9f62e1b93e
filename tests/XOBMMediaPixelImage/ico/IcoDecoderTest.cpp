/*
 * Runs the ICO decoder and its sniffer on icon files built in memory. A test describes entries as
 * IcoEntry values, IcoOf lays them out as one file, and Decode passes that to XOBDecodeIco,
 * keeping the error, the detail text and the target for the checks. Small helpers alter an entry's
 * directory fields, its offset or its length, so that the directory and the image can be made to
 * disagree. The tests settle how depths and masks become colour and alpha, which entry is taken,
 * what a refusal says, and that limits hold before pixels are allocated.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "IcoTestFiles.h"
#include "KYRUtImageFiles.h"
#include "PngTestTarget.h"
#include "XOBIcoDecoder.h"
#include "XOBLoadErrorDetail.h"

namespace {

using ico_test::BitmapEntry;
using ico_test::IcoEntry;
using ico_test::IcoOf;
using ico_test::ModelBitmap;
using ico_test::Opaque;
using ico_test::SolidBitmap;
using Error = XOBImageLoadError;
using Bytes = std::vector<unsigned char>;

// One decode through the decoder, from a buffer of exactly the file's length
// so that the sanitizer sees any read past its end.
struct Decode {
    explicit Decode(const Bytes& bytes, const XOBImageLimits& limits = XOBImageLimits())
        : target(0xa5, false, limits) {
        const std::unique_ptr<unsigned char[]> exact(new unsigned char[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        // The detail is kept outside the decoder call, so text left by an earlier decode has to go
        // first, or it could be taken for this one's.
        XOBClearLoadErrorDetail();
        error = XOBDecodeIco(exact.get(), bytes.size(), limits, target);
        detail = XOBLoadErrorDetail();
    }

    // 0xRRGGBBAA, rows top-down.
    std::vector<std::uint32_t> Pixels() const {
        std::vector<std::uint32_t> pixels;
        // Takes whole pixels only; a target with no pixels gives an empty vector.
        for (std::size_t i = 0; i + 4 <= target.mPixels.size(); i += 4) {
            // Each byte is widened before its shift: it would otherwise promote to int, where 0x80
            // or more moved left by 24 does not fit. Bytes 11 22 33 00 become 0x11223300.
            pixels.push_back(std::uint32_t(target.mPixels[i]) << 24 |
                             std::uint32_t(target.mPixels[i + 1]) << 16 |
                             std::uint32_t(target.mPixels[i + 2]) << 8 | target.mPixels[i + 3]);
        }
        return pixels;
    }

    PngTestTarget target;
    Error error = Error::kNone;
    std::string detail;
};

// Every depth against the model of its rows and mask: widths on both sides of
// a byte and of a 4-byte row of mask bits, so that row padding shows.
TEST(IcoDecoder, EveryBitmapDepthGivesItsColoursAndMask) {
    struct Case {
        const char* name;
        int bitCount;
        // Makes the alpha bytes 0 throughout. In the table it is set only with 32 bits, the depth
        // that stores alpha, to have the mask, or its absence, decide.
        bool zeroAlpha;
        bool withMask;
        bool topDown;
    };
    const Case cases[] = {
        {"1 bit", 1, false, true, false},
        {"2 bits", 2, false, true, false},
        {"4 bits", 4, false, true, false},
        {"8 bits", 8, false, true, false},
        {"16 bits, 5-5-5", 16, false, true, false},
        {"24 bits", 24, false, true, false},
        {"32 bits with alpha: the mask is not read", 32, false, true, false},
        {"32 bits, every alpha 0: the mask gives alpha", 32, true, true, false},
        {"24 bits without a mask: opaque", 24, false, false, false},
        {"4 bits without a mask: opaque", 4, false, false, false},
        {"32 bits, every alpha 0, without a mask: opaque", 32, true, false, false},
        {"32 bits with alpha, without a mask", 32, false, false, false},
        {"8 bits, rows top-down, the mask's too", 8, false, true, true},
    };
    for (const Case& item : cases) {
        // In rows of one bit a pixel, width 32 fills 4 bytes exactly, 33 needs 5 and is padded to
        // 8, and 65 needs 9 and is padded to 12. The height of 3 lets a wrong row length or row
        // order show in the later rows.
        for (int width : {1, 7, 8, 9, 31, 32, 33, 65}) {
            SCOPED_TRACE(::testing::Message() << item.name << ", width " << width);
            ModelBitmap model = ico_test::NoiseBitmap(width, 3, item.bitCount, item.zeroAlpha);
            model.withMask = item.withMask;
            model.topDown = item.topDown;
            const Decode decoded(IcoOf({BitmapEntry(model)}));
            ASSERT_EQ(decoded.error, Error::kNone) << decoded.detail;
            EXPECT_EQ(decoded.target.mWidth, width);
            EXPECT_EQ(decoded.target.mHeight, 3);
            EXPECT_EQ(decoded.Pixels(), ico_test::Expected(model));
        }
    }
}

// BITFIELDS masks after a 40-byte header, which the pixel data follows; none
// is for alpha, so the AND mask gives it.
TEST(IcoDecoder, BitfieldsBitmapsTakeTheirMasksAndTheAndMask) {
    ico_test::BmpFile file;
    file.width = 2;
    // The header of an icon's bitmap counts colour rows and mask rows together, so 2 means a
    // picture one row high: 8 bytes of colours and then 4 of mask.
    file.height = 2;
    file.bitCount = 32;
    file.compression = 3;
    file.trailingMasks = {0x000000ff, 0x0000ff00, 0x00ff0000};      // red in the low byte
    file.pixels = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,  // colours
                   0x80, 0,    0,    0};                            // mask: the first transparent
    IcoEntry entry;
    entry.image = kyrut_test::IconBitmap(file);
    const Decode decoded(IcoOf({entry}));
    ASSERT_EQ(decoded.error, Error::kNone) << decoded.detail;
    // The mask's 0x80 has its top bit set, which is the leftmost pixel: that one gets alpha 0 but
    // keeps its colour. The next bit is clear, so the second pixel is opaque. The fourth bytes,
    // 0x44 and 0x88, are covered by no colour mask and do not show.
    EXPECT_EQ(decoded.Pixels(), (std::vector<std::uint32_t>{0x11223300, Opaque(0x556677)}));
}

// Each entry one colour, so the pixels tell which one was decoded.
IcoEntry Solid(int width, int height, int bitCount, std::uint32_t rgb) {
    return BitmapEntry(SolidBitmap(width, height, bitCount, rgb));
}

IcoEntry SolidPng(int width, int height, std::uint32_t rgb) {
    IcoEntry entry;
    // The colour is passed as 0xRRGGBBAA: 0x00ff00 becomes 0x00ff00ff, opaque green.
    entry.image = kyrut_test::MakePng(width, height, rgb << 8 | 0xff);
    // A side takes one byte in the directory, so 256 is stored as 256 & 0xff = 0; smaller sides
    // stay as they are.
    entry.width = static_cast<std::uint32_t>(width) & 0xff;
    entry.height = static_cast<std::uint32_t>(height) & 0xff;
    entry.bitCount = 32;
    return entry;
}

// Changes what the directory says and leaves the image, whose own header still gives the true size
// and depth.
IcoEntry WithDirectory(IcoEntry entry, std::uint32_t width, std::uint32_t height,
                       std::uint32_t bitCount) {
    entry.width = width;
    entry.height = height;
    entry.bitCount = bitCount;
    return entry;
}

// 1 << 20 is 1048576, far past the end of the small file this is used in, so the entry has no
// bytes to read.
IcoEntry PastTheEnd(IcoEntry entry) {
    entry.offset = 1 << 20;
    return entry;
}

// Size is ranked as width times height: 40 x 10 has 400 pixels and beats 16 x 16 with 256. The
// figures come from the image's own header, so the entry listed as 16 x 16 that holds a 64 x 64
// bitmap counts 4096 and beats 48 x 48 with 2304. Depth matters only between equal sizes, and
// order only when depth is equal too.
TEST(IcoDecoder, TakesTheLargestThenTheDeepestThenTheFirstEntry) {
    constexpr std::uint32_t kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff;
    struct Case {
        const char* name;
        std::vector<IcoEntry> entries;
        int width;
        int height;
        std::uint32_t rgb;
    };
    const Case cases[] = {
        {"the largest, wherever it lies",
         {Solid(16, 16, 8, kRed), Solid(32, 32, 8, kGreen), Solid(24, 24, 32, kBlue)},
         32,
         32,
         kGreen},
        {"width times height", {Solid(40, 10, 24, kRed), Solid(16, 16, 24, kGreen)}, 40, 10, kRed},
        {"a directory's 0 is 256",
         {Solid(48, 48, 32, kRed), SolidPng(256, 256, kGreen), Solid(255, 1, 32, kBlue)},
         256,
         256,
         kGreen},
        {"a directory that lies is not read",
         {WithDirectory(Solid(64, 64, 4, kRed), 16, 16, 4), Solid(48, 48, 32, kGreen)},
         64,
         64,
         kRed},
        {"a directory's depth that lies is not read",
         {WithDirectory(Solid(32, 32, 8, kRed), 32, 32, 32), Solid(32, 32, 24, kGreen)},
         32,
         32,
         kGreen},
        {"of the same size, the deepest",
         {Solid(32, 32, 8, kRed), Solid(32, 32, 32, kGreen), Solid(32, 32, 24, kBlue)},
         32,
         32,
         kGreen},
        {"a PNG's depth from its IHDR",
         {Solid(32, 32, 24, kRed), SolidPng(32, 32, kGreen)},
         32,
         32,
         kGreen},
        {"of the same size and depth, the first",
         {Solid(32, 32, 24, kRed), Solid(32, 32, 24, kGreen)},
         32,
         32,
         kRed},
        {"a broken entry is passed over",
         {PastTheEnd(Solid(64, 64, 32, kRed)), Solid(16, 16, 8, kGreen)},
         16,
         16,
         kGreen},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const Decode decoded(IcoOf(item.entries));
        ASSERT_EQ(decoded.error, Error::kNone) << decoded.detail;
        EXPECT_EQ(decoded.target.mWidth, item.width);
        EXPECT_EQ(decoded.target.mHeight, item.height);
        // One pixel is enough, as each entry has a single colour. For entries of equal size the
        // colour alone tells them apart.
        EXPECT_EQ(decoded.Pixels().at(0), Opaque(item.rgb));
    }
}

// Two entries that share their bytes, as a writer may store one bitmap for
// two sizes: nothing is wrong with reading them.
TEST(IcoDecoder, EntriesMayShareTheirBytes) {
    IcoEntry first = Solid(8, 8, 24, 0x123456);
    IcoEntry second = first;
    // The directory of two entries ends at 6 + 2 * 16 = 38, where the first image starts. The
    // second entry points there and has no image of its own, so its length must be given by hand.
    second.offset = kXOBIcoHeaderSize + 2 * kXOBIcoEntrySize;
    second.image.clear();
    second.bytes = static_cast<std::int64_t>(first.image.size());
    const Decode decoded(IcoOf({first, second}));
    ASSERT_EQ(decoded.error, Error::kNone) << decoded.detail;
    // Both entries lead to the same 8 x 8 = 64 pixels, so this holds whichever of them is decoded.
    EXPECT_EQ(decoded.Pixels(), std::vector<std::uint32_t>(64, Opaque(0x123456)));
}

// Overwrites the count, low byte first, without adding or removing entries. A count of 9 calls for
// 6 + 9 * 16 = 150 bytes of header and directory, more than the file of one small icon has.
Bytes WithCount(Bytes bytes, unsigned count) {
    bytes[XOBIcoField::kCount] = static_cast<unsigned char>(count);
    bytes[XOBIcoField::kCount + 1] = static_cast<unsigned char>(count >> 8);
    return bytes;
}

// Sets where the directory says the image lies and how long it is; the image bytes stay as they
// were.
IcoEntry WithField(IcoEntry entry, std::int64_t offset, std::int64_t bytes) {
    entry.offset = offset;
    entry.bytes = bytes;
    return entry;
}

// Takes the BMP description as it is, unlike BitmapEntry, which starts from a model, so a header
// can be given values that no picture has.
IcoEntry Bitmap(ico_test::BmpFile file) {
    IcoEntry entry;
    entry.image = kyrut_test::IconBitmap(file);
    return entry;
}

// `height` is the header's figure, colour and mask rows together: 8 is a picture 4 high, and 1
// leaves a height of 0. The 64 zero bytes stand after the header whatever the size asks for, and
// with 8 bits and no palette given they are far short of the 1024 that 256 colours need.
ico_test::BmpFile BitmapHeader(std::int32_t width, std::int32_t height, std::uint32_t bitCount,
                               std::uint32_t compression = 0) {
    ico_test::BmpFile file;
    file.width = width;
    file.height = height;
    file.bitCount = bitCount;
    file.compression = compression;
    file.pixels.assign(64, 0);
    return file;
}

// `bytes` must not exceed the image's length, or resize would pad it with zeros instead of cutting
// it.
IcoEntry Cut(IcoEntry entry, std::size_t bytes) {
    entry.image.resize(bytes);
    return entry;
}

// Entries are numbered from 1 in the details. When several are broken, the first one is named.
TEST(IcoDecoder, BrokenFilesNameTheEntryAndTheCheck) {
    const IcoEntry good = Solid(4, 4, 24, 0xabcdef);
    // The first byte after a directory of one entry, 6 + 16 = 22. An image may start here but not
    // before.
    const std::size_t afterOne = kXOBIcoHeaderSize + kXOBIcoEntrySize;
    // The length of the whole file of one entry. An offset one past it is refused even for 0
    // bytes, and a size equal to it, counted from afterOne, ends 22 bytes too far.
    const std::size_t fileOfOne = afterOne + good.image.size();
    Bytes badCrc = kyrut_test::MakePng(4, 4);
    // The last 12 bytes are the IEND chunk and the 4 before them the checksum of IDAT, so the byte
    // 20 from the end is in the last four of its data, and the checksum no longer matches.
    badCrc[badCrc.size() - 20] ^= 0x40;  // inside IDAT
    // Its header is whole and its 4 x 4 outranks the 2 x 2 entry beside it, so it is the one
    // chosen. The break appears only in decoding, and the file is then refused; the decoder does
    // not fall back to entry 1.
    IcoEntry badPng;
    badPng.image = badCrc;
    IcoEntry noIhdr;
    noIhdr.image = kyrut_test::MakePng(4, 4);
    // The first chunk's type starts at byte 12, after 8 bytes of signature and 4 of length.
    noIhdr.image[12] = 'X';  // IXDR
    ico_test::BmpFile badHeader = BitmapHeader(4, 8, 24);
    badHeader.headerSize = 7;
    ico_test::BmpFile rle = BitmapHeader(4, 8, 8, 1);
    rle.palette = {0};
    struct Case {
        const char* name;
        Bytes bytes;
        Error error;
        const char* detail;
    };
    const Case cases[] = {
        {"no entries: not an icon", WithCount(IcoOf({good}), 0), Error::kUnknownFormat, ""},
        {"a directory past the end", WithCount(IcoOf({good}), 9), Error::kCorrupt,
         "ICO directory of 9 entries passes the end of the file"},
        {"an offset past the end", IcoOf({WithField(good, fileOfOne + 1, 0)}), Error::kCorrupt,
         "ICO entry 1: 0 bytes at offset"},
        {"a size past the end", IcoOf({WithField(good, afterOne, fileOfOne)}), Error::kCorrupt,
         "pass the end of the file"},
        {"an offset inside the directory", IcoOf({WithField(good, 20, 10)}), Error::kCorrupt,
         "ICO entry 1: offset 20 lies inside the header and directory (22 bytes)"},
        {"the first failure named when none is whole",
         IcoOf({WithField(good, 4, 10), WithField(good, 1 << 20, 10)}), Error::kCorrupt,
         "ICO entry 1: offset 4"},
        {"a bitmap header of no size", IcoOf({Bitmap(badHeader)}), Error::kCorrupt,
         "ICO entry 1: BMP info header size 7"},
        {"a bitmap too short for its header", IcoOf({Cut(good, 20)}), Error::kCorrupt,
         "ICO entry 1: BMP file ends inside its 40-byte info header"},
        {"a bitmap without its colour rows", IcoOf({Cut(good, 40 + 12 * 3)}), Error::kCorrupt,
         "ICO entry 1: bitmap of 76 bytes ends before its last row of colours"},
        {"a bitmap one row high counts none", IcoOf({Bitmap(BitmapHeader(4, 1, 24))}),
         Error::kCorrupt, "ICO entry 1: BMP size 4 x 0 has a side below 1"},
        {"a palette past the end", IcoOf({Bitmap(BitmapHeader(1, 2, 8))}), Error::kCorrupt,
         "ends inside its palette of 256 colours"},
        {"compressed rows", IcoOf({Bitmap(rle)}), Error::kUnsupported,
         "ICO entry 1: BMP compression 1 is not read"},
        {"a PNG that does not start with IHDR", IcoOf({noIhdr}), Error::kCorrupt,
         "ICO entry 1: PNG does not start with its IHDR chunk"},
        {"a PNG broken past its header", IcoOf({Solid(2, 2, 24, 0), badPng}), Error::kCorrupt,
         "ICO entry 2: PNG: "},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const Decode decoded(item.bytes);
        EXPECT_EQ(decoded.error, item.error);
        // Looks for a part of the detail, so a case can leave out what follows, such as the reason
        // after "PNG: ".
        EXPECT_NE(decoded.detail.find(item.detail), std::string::npos) << decoded.detail;
    }
}

// Limits apply to each entry and not just the one to be decoded: with a side limit of 20, the 21 x
// 1 entry refuses the file although 16 x 16 has more pixels and is within the limit.
TEST(IcoDecoder, AnEntryOverTheLimitsRefusesTheFileBeforeAllocating) {
    XOBImageLimits small;
    small.mMaxSide = 20;
    IcoEntry hugePng;
    hugePng.image = kyrut_test::MakePng(1, 1);
    // IHDR holds the width at bytes 16 to 19 and the height at 20 to 23, high byte first. Setting
    // the second byte of each to 0x10 adds 0x100000 to the 1 already there, which gives 1048577.
    hugePng.image[16 + 1] = 0x10;  // IHDR width and height (1 << 20) + 1
    hugePng.image[20 + 1] = 0x10;
    struct Case {
        const char* name;
        Bytes bytes;
        XOBImageLimits limits;
        const char* detail;
    };
    const Case cases[] = {
        {"a bitmap over the side limit", IcoOf({Solid(32, 32, 24, 0)}), small,
         "ICO entry 1: BMP size 32 x 32 is over the size limits"},
        {"an entry that would not be decoded", IcoOf({Solid(16, 16, 24, 0), Solid(21, 1, 24, 0)}),
         small, "ICO entry 2: BMP size 21 x 1"},
        {"a PNG, from its IHDR", IcoOf({Solid(2, 2, 24, 0), hugePng}), XOBImageLimits(),
         "ICO entry 2: PNG size 1048577 x 1048577 is over the size limits"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const Decode decoded(item.bytes, item.limits);
        EXPECT_EQ(decoded.error, Error::kOverLimits);
        EXPECT_NE(decoded.detail.find(item.detail), std::string::npos) << decoded.detail;
        // The target counts the requests for pixels; none may come before the sizes have been
        // checked.
        EXPECT_EQ(decoded.target.mAllocations, 0);
    }
}

TEST(IcoDecoder, IconsStoreNoPhysicalSize) {
    ModelBitmap model = SolidBitmap(4, 4, 24, 0x102030);
    ico_test::BmpFile file = ico_test::BitmapFile(model);
    // 3780 pixels a metre is about 96 an inch. The bitmap and the PNG both carry it, so an empty
    // mResolutions shows that the decoder passed a stored size over, not that there was none.
    file.pixelsPerMetreX = 3780;
    file.pixelsPerMetreY = 3780;
    IcoEntry png;
    png.image = kyrut_test::MakePng(4, 4, 0x102030ff, 3780);
    for (const IcoEntry& entry : {Bitmap(file), png}) {
        const Decode decoded(IcoOf({entry}));
        ASSERT_EQ(decoded.error, Error::kNone) << decoded.detail;
        EXPECT_TRUE(decoded.target.mResolutions.empty());
        EXPECT_EQ(decoded.Pixels(), std::vector<std::uint32_t>(16, Opaque(0x102030)));
    }
}

// A cursor is an icon whose directory gives a hot spot where an icon's gives
// planes and bit count; the hot spot is not read.
TEST(IcoDecoder, CursorsReadAsIcons) {
    const ModelBitmap model = ico_test::NoiseBitmap(9, 5, 8);
    IcoEntry entry = BitmapEntry(model);
    // These two directory fields are where a cursor keeps its hot spot, here 7 and 300. As a bit
    // count 300 would fit no bitmap, so a decoder that used it would go wrong.
    entry.planes = 7;
    entry.bitCount = 300;
    const Decode decoded(IcoOf({entry}, kXOBIcoTypeCursor));
    ASSERT_EQ(decoded.error, Error::kNone) << decoded.detail;
    EXPECT_EQ(decoded.Pixels(), ico_test::Expected(model));
}

// Ten bytes are needed: 6 of header, then the first entry's width, height, colour count and
// reserved byte, at index 9. An ftyp box of 256 bytes starts 0 0 1 0, just as an icon does, and
// its letters read as a count that is not 0; the 's' at index 9 is what rules it out.
TEST(IcoDecoder, SniffsTheHeaderAndTheFirstEntrysReservedByte) {
    struct Case {
        const char* name;
        Bytes head;
        bool icon;
    };
    const Case cases[] = {
        {"an icon", {0, 0, 1, 0, 1, 0, 16, 16, 0, 0}, true},
        {"a cursor of many entries", {0, 0, 2, 0, 0, 1, 0, 0, 16, 0}, true},
        {"too short to show the reserved byte", {0, 0, 1, 0, 1, 0, 16, 16, 0}, false},
        {"a reserved byte not 0", {0, 0, 1, 0, 1, 0, 16, 16, 0, 0xff}, false},
        {"no entries: a TGA header", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"type 3", {0, 0, 3, 0, 1, 0, 16, 16, 0, 0}, false},
        {"a header reserved byte not 0", {0, 1, 1, 0, 1, 0, 16, 16, 0, 0}, false},
        {"a 256-byte ftyp box", {0, 0, 1, 0, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm'}, false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(XOBSniffIco(item.head.data(), item.head.size()), item.icon);
    }
}

}  // namespace
