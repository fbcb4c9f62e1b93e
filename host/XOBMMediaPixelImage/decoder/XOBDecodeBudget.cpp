#include "XOBDecodeBudget.h"

#include <cstdint>

namespace {

std::size_t SaturatingSum(std::size_t a, std::size_t b) noexcept {
    return a > SIZE_MAX - b ? SIZE_MAX : a + b;
}

}  // namespace

XOBDecodeBudget::XOBDecodeBudget(const XOBImageLimits& limits) noexcept
    : mTotal(SaturatingSum(SaturatingSum(limits.mMaxDecodedBytes, limits.mMaxDecodedBytes),
                           kSmallBufferBytes)) {}

bool XOBDecodeBudget::Charge(std::size_t bytes) noexcept {
    if (bytes > Remaining()) return false;
    mCharged += bytes;
    return true;
}

void XOBDecodeBudget::Refund(std::size_t bytes) noexcept {
    mCharged -= bytes < mCharged ? bytes : mCharged;
}
