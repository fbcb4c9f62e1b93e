#ifndef XOB_PNG_ADAM7_H
#define XOB_PNG_ADAM7_H

#include <cstdint>

// The seven passes of Adam7 interlacing: pass p holds the pixels at
// (mX + i * mStepX, mY + j * mStepY), stored as a small image of its own.
struct XOBPngAdam7Pass {
    std::uint32_t mX;
    std::uint32_t mY;
    std::uint32_t mStepX;
    std::uint32_t mStepY;

    // Pixels per row and rows of this pass in an image of the given size;
    // 0 when the pass is empty.
    std::uint32_t Width(std::uint32_t imageWidth) const noexcept {
        return imageWidth > mX ? (imageWidth - mX + mStepX - 1) / mStepX : 0;
    }
    std::uint32_t Height(std::uint32_t imageHeight) const noexcept {
        return imageHeight > mY ? (imageHeight - mY + mStepY - 1) / mStepY : 0;
    }
};

inline constexpr XOBPngAdam7Pass kXOBPngAdam7Passes[7] = {
    {0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2},
};

#endif
