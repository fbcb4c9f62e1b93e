/*
 * Gathers the pixels and resolution of an image being decoded, then hands them to a new
 * XOBPixelImage. The builder owns the buffer from AllocatePixels until Build passes it on, and its
 * destructor frees a buffer that was never passed on.
 */
#include "XOBPixelImageBuilder.h"

#include <cstdlib>

namespace {

constexpr float kMillimetersPerInch = 25.4f;
constexpr float kMinPixelsPerMillimeter = 1 / kMillimetersPerInch;
constexpr float kMaxPixelsPerMillimeter = 100000 / kMillimetersPerInch;

// A NaN fails both comparisons and so is refused too.
bool IsPlausible(float pixelsPerMillimeter) {
    return pixelsPerMillimeter >= kMinPixelsPerMillimeter &&
           pixelsPerMillimeter <= kMaxPixelsPerMillimeter;
}

}  // namespace

XOBPixelImageBuilder::~XOBPixelImageBuilder() { std::free(mPixels); }

unsigned char* XOBPixelImageBuilder::AllocatePixels(int width, int height) {
    // One buffer at a time: a second call gives null and leaves the first buffer in place.
    if (mPixels || width < 1 || height < 1) return nullptr;
    mPixels =
        static_cast<unsigned char*>(std::malloc(std::size_t(width) * std::size_t(height) * 4));
    if (!mPixels) return nullptr;
    mWidth = width;
    mHeight = height;
    return mPixels;
}

void XOBPixelImageBuilder::SetResolution(float pixelsPerMillimeterX, float pixelsPerMillimeterY) {
    // Both values are taken or neither, so one bad axis leaves the earlier resolution whole.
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
    // The image holds the buffer now; without this the destructor would free it as well.
    mPixels = nullptr;
    return image;
}
