/*
 * Gathers what a decoder delivers, one pixel buffer with its size, resolution and description, and
 * passes it all to a new image. A decoder allocates first and may then trim the buffer or set the
 * other values; Build comes last, since it hands over the fields as they stand at that moment. The
 * pixels come from malloc because realloc trims them and free releases them.
 */
#include "XOBPixelImageBuilder.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "XOBDecodedPixels.h"
#include "XOBPixelImage.h"
#include "XOBTextOut.h"

namespace {

constexpr float kMillimetersPerInch = 25.4f;
constexpr float kMinPixelsPerMillimeter = 1 / kMillimetersPerInch;
constexpr float kMaxPixelsPerMillimeter = 100000 / kMillimetersPerInch;

// The range is about 0.039 to 3937 pixels per millimetre; a NaN fails both comparisons and so
// counts as implausible.
bool IsPlausible(float pixelsPerMillimeter) {
    return pixelsPerMillimeter >= kMinPixelsPerMillimeter &&
           pixelsPerMillimeter <= kMaxPixelsPerMillimeter;
}

// A large buffer is first touched as the decoder writes it, one page fault per
// 4 KiB; asking for huge pages on the whole 2 MiB pages inside it cuts that to
// one fault per 2 MiB. Where the system gives none the advice is ignored.
constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;
void AskForHugePages(unsigned char* buffer, std::size_t bytes) {
    // Only whole aligned 2 MiB pages are advised: a 6 MiB buffer that starts 1 MiB past a boundary
    // skips 1 MiB, gets advice for 4 MiB and leaves its last 1 MiB on ordinary pages.
    const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(buffer) % kHugePageBytes;
    const std::size_t skip = misalignment ? kHugePageBytes - misalignment : 0;
    if (bytes <= skip) return;
    const std::size_t hugeBytes = (bytes - skip) / kHugePageBytes * kHugePageBytes;
    if (hugeBytes) madvise(buffer + skip, hugeBytes, MADV_HUGEPAGE);
}

}  // namespace

XOBPixelImageBuilder::XOBPixelImageBuilder(const char* formatName,
                                           const XOBImageLimits& limits) noexcept
    : XOBDecodeTarget(limits), mFormatName(formatName) {
    XOBTextOut(mFormatDescription, sizeof mFormatDescription).Add(formatName);
}

XOBPixelImageBuilder::~XOBPixelImageBuilder() { std::free(mPixels); }

void XOBPixelImageBuilder::Describe(XOBDescribeFunction describe, const unsigned char* data,
                                    std::size_t size) noexcept {
    // Written to a local buffer first, so that a describe function that fails part-way leaves the
    // earlier description whole.
    char description[sizeof mFormatDescription];
    if (describe && describe(data, size, description, sizeof description)) {
        std::memcpy(mFormatDescription, description, sizeof description);
    }
}

void XOBPixelImageBuilder::SetFormatDescription(const char* description) noexcept {
    XOBTextOut(mFormatDescription, sizeof mFormatDescription).Add(description);
}

unsigned char* XOBPixelImageBuilder::AllocateBuffer(int width, int height, std::size_t bytes) {
    if (mPixels) return nullptr;
    mPixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (!mPixels) return nullptr;
    AskForHugePages(mPixels, bytes);
    mWidth = width;
    mHeight = height;
    // Needs `bytes` to be at least width * height * 4, or this unsigned subtraction wraps round.
    mExtraBytes = bytes - std::size_t(width) * std::size_t(height) * 4;
    return mPixels;
}

void XOBPixelImageBuilder::TrimPixels() noexcept {
    if (!mPixels || mExtraBytes == 0) return;
    // A failed realloc leaves the block as it was, pixels and all.
    void* trimmed = std::realloc(mPixels, std::size_t(mWidth) * std::size_t(mHeight) * 4);
    if (!trimmed) return;
    mPixels = static_cast<unsigned char*>(trimmed);
    mExtraBytes = 0;
}

void XOBPixelImageBuilder::SetResolution(float pixelsPerMillimeterX, float pixelsPerMillimeterY) {
    // Both axes are taken or neither, so one bad value never leaves a mixed pair.
    if (!IsPlausible(pixelsPerMillimeterX) || !IsPlausible(pixelsPerMillimeterY)) return;
    mPixelsPerMillimeterX = pixelsPerMillimeterX;
    mPixelsPerMillimeterY = pixelsPerMillimeterY;
}

XOBPixelImage* XOBPixelImageBuilder::Build(bool readOnly) {
    XOBDecodedPixels pixels;
    pixels.mWidth = mWidth;
    pixels.mHeight = mHeight;
    pixels.mPixels = mPixels;
    pixels.mPixelsPerMillimeterX = mPixelsPerMillimeterX;
    pixels.mPixelsPerMillimeterY = mPixelsPerMillimeterY;
    pixels.mFormatName = mFormatName;
    pixels.mFormatDescription = mFormatDescription;
    pixels.mReadOnly = readOnly;
    XOBPixelImage* image = XOBAdoptDecodedPixels(pixels);
    // Cleared only once the adoption has returned: if that throws, the destructor still finds the
    // buffer and frees it.
    mPixels = nullptr;
    return image;
}
