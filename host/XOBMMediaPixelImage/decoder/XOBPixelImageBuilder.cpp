#include "XOBPixelImageBuilder.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr float kMillimetersPerInch = 25.4f;
constexpr float kMinPixelsPerMillimeter = 1 / kMillimetersPerInch;
constexpr float kMaxPixelsPerMillimeter = 100000 / kMillimetersPerInch;

bool IsPlausible(float pixelsPerMillimeter) {
    return pixelsPerMillimeter >= kMinPixelsPerMillimeter &&
           pixelsPerMillimeter <= kMaxPixelsPerMillimeter;
}

// A large buffer is first touched as the decoder writes it, one page fault per
// 4 KiB; asking for huge pages on the whole 2 MiB pages inside it cuts that to
// one fault per 2 MiB. Where the system gives none the advice is ignored.
constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;
void AskForHugePages(unsigned char* buffer, std::size_t bytes) {
    const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(buffer) % kHugePageBytes;
    const std::size_t skip = misalignment ? kHugePageBytes - misalignment : 0;
    if (bytes <= skip) return;
    const std::size_t hugeBytes = (bytes - skip) / kHugePageBytes * kHugePageBytes;
    if (hugeBytes) madvise(buffer + skip, hugeBytes, MADV_HUGEPAGE);
}

}  // namespace

XOBPixelImageBuilder::~XOBPixelImageBuilder() { std::free(mPixels); }

unsigned char* XOBPixelImageBuilder::AllocatePixels(int width, int height, std::size_t extraBytes) {
    if (mPixels || width < 1 || height < 1) return nullptr;
    const std::size_t pixelBytes = std::size_t(width) * std::size_t(height) * 4;
    if (extraBytes > SIZE_MAX - pixelBytes) return nullptr;
    mPixels = static_cast<unsigned char*>(std::malloc(pixelBytes + extraBytes));
    if (!mPixels) return nullptr;
    AskForHugePages(mPixels, pixelBytes + extraBytes);
    mWidth = width;
    mHeight = height;
    mExtraBytes = extraBytes;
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
    if (!IsPlausible(pixelsPerMillimeterX) || !IsPlausible(pixelsPerMillimeterY)) return;
    mPixelsPerMillimeterX = pixelsPerMillimeterX;
    mPixelsPerMillimeterY = pixelsPerMillimeterY;
}

XOBPixelImage* XOBPixelImageBuilder::Build(bool readOnly) {
    auto* image = new XOBPixelImage();
    image->mWidth = mWidth;
    image->mHeight = mHeight;
    image->mPixels = mPixels;
    image->mPixelsPerMillimeterX = mPixelsPerMillimeterX;
    image->mPixelsPerMillimeterY = mPixelsPerMillimeterY;
    image->mFormatName = mFormatName;
    image->mReadOnly = readOnly;
    mPixels = nullptr;
    return image;
}
