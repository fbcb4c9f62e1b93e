/*
 * Decodes the PNG held in a bitmap's pixel data by running the PNG decoder against a wrapper
 * around the caller's target. The wrapper compares sizes when the decoder asks for its buffer, so
 * a mismatch is caught before the real target allocates anything. Afterwards the wrapper is asked
 * about a mismatch first, and only then does the decoder's own result count.
 */
#include "XOBBmpEmbeddedPng.h"

#include <cstdio>

#include "XOBLoadErrorDetail.h"
#include "XOBPngDecoder.h"

namespace {

// Passes the PNG decoder's requests on to the bitmap's target, but refuses
// pixels of a size other than the bitmap's.
class SizeCheckingTarget final : public XOBDecodeTarget {
public:
    SizeCheckingTarget(XOBDecodeTarget& target, const XOBBmpLayout& layout, bool keepResolution)
        : XOBDecodeTarget(target),
          mTarget(target),
          mWidth(layout.mWidth),
          mHeight(layout.mHeight),
          mKeepResolution(keepResolution) {}

    unsigned char* AllocateBuffer(int width, int height, std::size_t bytes) override {
        if (width != mWidth || height != mHeight) {
            // Kept for the error message, and a width other than 0 is also what marks the
            // mismatch: a valid PNG is at least 1 pixel wide.
            mPngWidth = width;
            mPngHeight = height;
            return nullptr;
        }
        return ForwardBuffer(mTarget, width, height, bytes);
    }
    void TrimPixels() noexcept override { mTarget.TrimPixels(); }
    void SetResolution(float pixelsPerMillimeterX, float pixelsPerMillimeterY) override {
        if (!mKeepResolution) mTarget.SetResolution(pixelsPerMillimeterX, pixelsPerMillimeterY);
    }

    bool SizeDiffers() const { return mPngWidth != 0; }
    int PngWidth() const { return mPngWidth; }
    int PngHeight() const { return mPngHeight; }

private:
    XOBDecodeTarget& mTarget;
    std::int64_t mWidth;
    std::int64_t mHeight;
    bool mKeepResolution;
    int mPngWidth = 0;
    int mPngHeight = 0;
};

}  // namespace

XOBImageLoadError XOBDecodeBmpEmbeddedPng(const unsigned char* data, const XOBBmpLayout& layout,
                                          const XOBImageLimits& limits, XOBDecodeTarget& target,
                                          bool keepResolution) {
    // The layout's offset and byte count must already lie within `data`, since no size is passed
    // here to check them against.
    const unsigned char* png = data + layout.mPixelOffset;
    if (!XOBSniffPng(png, layout.mPixelBytes)) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt, "BMP compression 5 data is not a PNG file");
    }
    SizeCheckingTarget checked(target, layout, keepResolution);
    const XOBImageLoadError error = XOBDecodePng(png, layout.mPixelBytes, limits, checked);
    // Tested before `error`, which would only reflect the refused buffer. With a 32 x 32 header
    // and a 48 x 48 PNG, AllocateBuffer() notes 48 x 48 and returns null, and this message names
    // both sizes.
    if (checked.SizeDiffers()) {
        return XOBFailLoad(XOBImageLoadError::kCorrupt,
                           "BMP embedded PNG is %d x %d pixels, its header says %lld x %lld",
                           checked.PngWidth(), checked.PngHeight(),
                           static_cast<long long>(layout.mWidth),
                           static_cast<long long>(layout.mHeight));
    }
    if (error == XOBImageLoadError::kNone) return error;
    // The PNG decoder's reason, copied out of the buffer it is about to be
    // written back to.
    char reason[256];
    const char* recorded = XOBLoadErrorDetail();
    // An empty detail falls back to the error's general description; a reason longer than 255
    // characters is cut.
    std::snprintf(reason, sizeof reason, "%s", *recorded ? recorded : XOBDescribeLoadError(error));
    return XOBFailLoad(error, "BMP embedded PNG: %s", reason);
}
