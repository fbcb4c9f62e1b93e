#ifndef PNG_TEST_TARGET_H
#define PNG_TEST_TARGET_H

#include <cstddef>
#include <vector>

#include "XOBImageDecoder.h"

// A decode target that keeps what a decoder gives it: the pixels, in a buffer
// first filled with `fill` so that a byte the decoder forgets shows, and every
// resolution it reports. It can refuse memory to test that path. Trimming
// moves the pixels to a buffer of exactly width * height * 4 bytes and frees
// the old one, so that a decoder still writing there shows in the sanitizer
// build.
class PngTestTarget final : public XOBDecodeTarget {
public:
    explicit PngTestTarget(unsigned char fill = 0xa5, bool refuseMemory = false,
                           const XOBImageLimits& limits = XOBImageLimits())
        : XOBDecodeTarget(limits), mFill(fill), mRefuseMemory(refuseMemory) {}

    unsigned char* AllocateBuffer(int width, int height, std::size_t bytes) override {
        ++mAllocations;
        if (mRefuseMemory) return nullptr;
        mWidth = width;
        mHeight = height;
        mExtraBytes = bytes - PixelBytes();
        mPixels.assign(bytes, mFill);
        return mPixels.data();
    }

    void TrimPixels() noexcept override {
        ++mTrims;
        mPixels = std::vector<unsigned char>(mPixels.begin(),
                                             mPixels.begin() + static_cast<long>(PixelBytes()));
    }

    void SetResolution(float pixelsPerMillimeterX, float pixelsPerMillimeterY) override {
        mResolutions.push_back({pixelsPerMillimeterX, pixelsPerMillimeterY});
    }

    struct Resolution {
        float mX;
        float mY;
        bool operator==(const Resolution& other) const { return mX == other.mX && mY == other.mY; }
    };

    unsigned char mFill;
    bool mRefuseMemory;
    std::size_t PixelBytes() const { return std::size_t(mWidth) * std::size_t(mHeight) * 4; }

    int mAllocations = 0;
    int mTrims = 0;
    std::size_t mExtraBytes = 0;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<unsigned char> mPixels;
    std::vector<Resolution> mResolutions;
};

#endif
