#include <gtest/gtest.h>
#include <zlib.h>

#include <cstddef>
#include <string>
#include <vector>

#include "KYRUtBmpWriter.h"
#include "KYRUtPngWriter.h"
#include "PngTestTarget.h"
#include "XOBBmpDecoder.h"
#include "XOBDecodeBudget.h"
#include "XOBLibraryHeap.h"
#include "XOBLoadErrorDetail.h"
#include "XOBPngDecoder.h"

// The one budget of a decode: what it holds, the buffers and library memory
// charged to it, and a decode that does not fit it.

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::size_t kMebibyte = std::size_t(1) << 20;

XOBImageLimits DecodedLimit(std::size_t bytes) {
    XOBImageLimits limits;
    limits.mMaxDecodedBytes = bytes;
    return limits;
}

TEST(XOBDecodeBudget, HoldsTwiceTheDecodedLimitAndOneMebibyte) {
    XOBDecodeBudget budget(DecodedLimit(1000));
    const std::size_t total = 2000 + kMebibyte;
    EXPECT_EQ(budget.Remaining(), total);
    EXPECT_FALSE(budget.Charge(total + 1));
    EXPECT_TRUE(budget.Refused());
    EXPECT_EQ(budget.Remaining(), total);
    EXPECT_TRUE(budget.Charge(total));
    EXPECT_FALSE(budget.Refused());
    EXPECT_EQ(budget.Remaining(), 0u);
    budget.Refund(total + 5);  // never below nothing charged
    EXPECT_EQ(budget.Remaining(), total);

    XOBDecodeBudget unbounded(DecodedLimit(SIZE_MAX));
    EXPECT_EQ(unbounded.Remaining(), SIZE_MAX);
}

TEST(XOBChargedBuffer, IsChargedWhileItLivesAndRefusedWhenItDoesNotFit) {
    XOBDecodeBudget budget(DecodedLimit(1000));
    const std::size_t total = budget.Remaining();
    {
        XOBChargedBuffer buffer;
        ASSERT_NE(buffer.Allocate(budget, 1500), nullptr);
        buffer.Get()[1499] = 1;  // every byte is the caller's; the sanitizer build watches
        EXPECT_EQ(budget.Remaining(), total - 1500);
        XOBChargedBuffer tooLarge;
        EXPECT_EQ(tooLarge.Allocate(budget, total), nullptr);
        EXPECT_TRUE(budget.Refused());
        EXPECT_EQ(tooLarge.Get(), nullptr);
    }
    EXPECT_EQ(budget.Remaining(), total);
}

// A library's memory counts against the decode under way, and what it keeps
// past that decode against every later one, until it is freed.
TEST(XOBLibraryHeap, ChargesTheDecodeUnderWayAndEachLaterOneForWhatIsKept) {
    EXPECT_EQ(XOBLibraryAllocate(16), nullptr) << "outside a decode";
    const std::size_t heldBefore = XOBLibraryHeapScope::HeldBytes();

    XOBDecodeBudget first(DecodedLimit(1000));
    const std::size_t total = first.Remaining();
    void* kept = nullptr;
    {
        const XOBLibraryHeapScope scope(first);
        ASSERT_TRUE(scope.Charged());
        kept = XOBLibraryAllocate(4000);
        ASSERT_NE(kept, nullptr);
        EXPECT_LE(first.Remaining(), total - heldBefore - 4000);
        {
            XOBDecodeBudget other(DecodedLimit(1000));
            const XOBLibraryHeapScope inner(other);  // the outer scope stays in charge
            EXPECT_EQ(other.Remaining(), total);
        }
        EXPECT_EQ(XOBLibraryAllocate(total), nullptr);
        EXPECT_TRUE(first.Refused());
    }
    EXPECT_EQ(first.Remaining(), total);
    const std::size_t held = XOBLibraryHeapScope::HeldBytes();
    EXPECT_GE(held, heldBefore + 4000);

    XOBDecodeBudget second(DecodedLimit(1000));
    {
        const XOBLibraryHeapScope scope(second);
        EXPECT_EQ(second.Remaining(), total - held);
        XOBLibraryFree(kept);
        EXPECT_EQ(second.Remaining(), total - heldBefore);
    }
    EXPECT_EQ(second.Remaining(), total);
}

Bytes Png(std::uint32_t side) {
    Bytes rows;
    for (std::uint32_t y = 0; y < side; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), std::size_t{side} * 4, static_cast<unsigned char>(y));
    }
    uLongf size = compressBound(rows.size());
    Bytes stream(size);
    compress(stream.data(), &size, rows.data(), rows.size());
    stream.resize(size);
    Bytes header;
    kyrut_test::PutBigEndian32(header, side);
    kyrut_test::PutBigEndian32(header, side);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    Bytes file;
    kyrut_test::PutPngSignature(file);
    kyrut_test::PutPngChunk(file, "IHDR", header);
    kyrut_test::PutPngChunk(file, "IDAT", stream);
    kyrut_test::PutPngChunk(file, "IEND", {});
    return file;
}

Bytes Bmp(std::int32_t side) {
    kyrut_test::BmpFile bmp;
    bmp.width = side;
    bmp.height = side;
    bmp.bitCount = 32;
    bmp.pixels.assign(std::size_t(side) * side * 4, 0x40);
    return kyrut_test::WriteBmp(bmp);
}

// A decode whose budget has less room left than it needs is over the limits,
// and says so and what did not fit, before the pixels are asked for when they
// are what does not fit; with room, the same file decodes.
TEST(DecodeBudget, ADecodeThatDoesNotFitItsBudgetIsOverTheLimits) {
    constexpr std::uint32_t kSide = 64;
    constexpr std::size_t kPixelBytes = std::size_t{kSide} * kSide * 4;
    struct Case {
        const char* mName;
        XOBDecodeFunction mDecode;
        Bytes mFile;
        std::size_t mRoom;
        const char* mWhat;  // in the detail
    };
    const std::vector<Case> cases = {
        {"PNG, room for little", XOBDecodePng, Png(kSide), 100, ""},
        {"PNG, room for less than the pixels", XOBDecodePng, Png(kSide), kPixelBytes / 2,
         "the pixels"},
        {"BMP, room for less than the pixels", XOBDecodeBmp, Bmp(kSide), kPixelBytes - 1,
         "the BMP pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        const XOBImageLimits limits;
        PngTestTarget target(0xa5, false, limits);
        ASSERT_TRUE(target.Budget().Charge(target.Budget().Remaining() - c.mRoom));
        XOBClearLoadErrorDetail();
        EXPECT_EQ(c.mDecode(c.mFile.data(), c.mFile.size(), limits, target),
                  XOBImageLoadError::kOverLimits);
        const std::string detail = XOBLoadErrorDetail();
        EXPECT_EQ(detail.rfind("decoding needs ", 0), 0u) << detail;
        EXPECT_NE(detail.find(c.mWhat), std::string::npos) << detail;
        EXPECT_EQ(target.mAllocations, 0) << detail;

        PngTestTarget roomy(0xa5, false, limits);
        EXPECT_EQ(c.mDecode(c.mFile.data(), c.mFile.size(), limits, roomy),
                  XOBImageLoadError::kNone);
    }
}

}  // namespace
