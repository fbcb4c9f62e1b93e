/*
 * Counts a decode's bytes against a fixed total and ties each buffer to that count, charging
 * before malloc and refunding after free.
 */
#include "XOBDecodeBudget.h"

#include <cstdint>
#include <cstdlib>

#include "XOBImageDecoder.h"

namespace {

std::size_t SaturatingSum(std::size_t a, std::size_t b) noexcept {
    return a > SIZE_MAX - b ? SIZE_MAX : a + b;
}

}  // namespace

// A 64 MiB limit gives a 129 MiB total; saturating keeps a limit near SIZE_MAX from wrapping to a
// tiny one.
XOBDecodeBudget::XOBDecodeBudget(const XOBImageLimits& limits) noexcept
    : mTotal(SaturatingSum(SaturatingSum(limits.mMaxDecodedBytes, limits.mMaxDecodedBytes),
                           kSmallBufferBytes)),
      mLimit(limits.mMaxDecodedBytes) {}

bool XOBDecodeBudget::Charge(std::size_t bytes) noexcept {
    // Compared with what is left because mCharged + bytes could wrap; a charge that fits clears an
    // earlier refusal.
    mRefused = bytes > Remaining();
    if (mRefused) return false;
    mCharged += bytes;
    return true;
}

void XOBDecodeBudget::Refund(std::size_t bytes) noexcept {
    mCharged -= bytes < mCharged ? bytes : mCharged;
}

XOBImageLoadError XOBDecodeBudget::FailOverBudget(const char* what,
                                                  std::size_t bytes) const noexcept {
    return XOBFailLoad(XOBImageLoadError::kOverLimits,
                       "decoding needs %zu bytes for %s with %zu of the %zu a decode may hold "
                       "taken (twice the %zu decoded bytes the limits allow and %zu more)",
                       bytes, what, mCharged, mTotal, mLimit, kSmallBufferBytes);
}

unsigned char* XOBChargedBuffer::Allocate(XOBDecodeBudget& budget, std::size_t bytes) noexcept {
    if (mBytes || !budget.Charge(bytes)) return nullptr;
    // malloc(0) may return null, which would read as memory running out.
    mBytes = static_cast<unsigned char*>(std::malloc(bytes > 0 ? bytes : 1));
    if (!mBytes) {
        budget.Refund(bytes);
        return nullptr;
    }
    // The destructor refunds through this pointer, so the budget must outlive the buffer.
    mBudget = &budget;
    mSize = bytes;
    return mBytes;
}

XOBChargedBuffer::~XOBChargedBuffer() {
    if (!mBytes) return;
    std::free(mBytes);
    mBudget->Refund(mSize);
}
