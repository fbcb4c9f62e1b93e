#ifndef PNG_TEST_TARGET_H
#define PNG_TEST_TARGET_H

#include <cstddef>
#include <vector>

#include "internal/XOBImageDecoder.h"

// A decode target that keeps what a decoder gives it: the pixels, in a buffer
// first filled with `fill` so that a byte the decoder forgets shows, and every
// resolution it reports. It can refuse memory to test that path.
class PngTestTarget final : public XOBDecodeTarget {
public:
    explicit PngTestTarget(unsigned char fill = 0xa5, bool refuseMemory = false)
        : mFill(fill), mRefuseMemory(refuseMemory) {}

    unsigned char* AllocatePixels(int width, int height) override {
        ++mAllocations;
        if (mRefuseMemory) return nullptr;
        mWidth = width;
        mHeight = height;
        mPixels.assign(std::size_t(width) * std::size_t(height) * 4, mFill);
        return mPixels.data();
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
    int mAllocations = 0;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<unsigned char> mPixels;
    std::vector<Resolution> mResolutions;
};

#endif
