#include <cstdint>

#include "XOBImageDecoder.h"

unsigned char* XOBDecodeTarget::AllocatePixels(int width, int height, std::size_t extraBytes) {
    if (width < 1 || height < 1) return nullptr;
    const std::size_t pixelBytes = std::size_t(width) * std::size_t(height) * 4;
    // A sum that does not fit is more than any budget holds.
    const std::size_t bytes =
        extraBytes > SIZE_MAX - pixelBytes ? SIZE_MAX : pixelBytes + extraBytes;
    if (!mBudget.Charge(bytes)) return nullptr;
    unsigned char* buffer = AllocateBuffer(width, height, bytes);
    if (!buffer) mBudget.Refund(bytes);
    return buffer;
}
