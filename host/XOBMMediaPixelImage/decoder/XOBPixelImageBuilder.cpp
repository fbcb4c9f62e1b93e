#include "XOBPixelImageBuilder.h"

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

}  // namespace

XOBPixelImageBuilder::~XOBPixelImageBuilder() { std::free(mPixels); }

unsigned char* XOBPixelImageBuilder::AllocatePixels(int width, int height, std::size_t extraBytes) {
    if (mPixels || width < 1 || height < 1) return nullptr;
    const std::size_t pixelBytes = std::size_t(width) * std::size_t(height) * 4;
    if (extraBytes > SIZE_MAX - pixelBytes) return nullptr;
    mPixels = static_cast<unsigned char*>(std::malloc(pixelBytes + extraBytes));
    if (!mPixels) return nullptr;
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
