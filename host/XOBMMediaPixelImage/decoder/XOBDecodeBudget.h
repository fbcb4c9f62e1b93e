#ifndef XOB_DECODE_BUDGET_H
#define XOB_DECODE_BUDGET_H

#include <cstddef>

#include "XOBPixelImage.h"

// The memory one decode may hold besides its file: twice the decoded-bytes
// limit, and 1 MiB for small buffers. Every large buffer of a decode, the
// pixels included, is charged here before it is allocated, and given back
// when it is freed, so a decode that would need more is refused before it
// asks for anything.
class XOBDecodeBudget {
public:
    // Room for the small buffers that are not charged one by one: scratch
    // rows, a library's decoder state, the image object.
    static constexpr std::size_t kSmallBufferBytes = std::size_t(1) << 20;

    explicit XOBDecodeBudget(const XOBImageLimits& limits) noexcept;

    // Charges `bytes`: true when they fit what is left, else false and
    // nothing is charged.
    [[nodiscard]] bool Charge(std::size_t bytes) noexcept;
    // Gives back bytes charged before; never more than were charged.
    void Refund(std::size_t bytes) noexcept;

    std::size_t Remaining() const noexcept { return mTotal - mCharged; }

private:
    std::size_t mTotal;
    std::size_t mCharged = 0;
};

#endif
