#ifndef XOB_DECODE_BUDGET_H
#define XOB_DECODE_BUDGET_H

#include <cstddef>

#include "XOBImageLimits.h"
#include "XOBImageLoadError.h"

// The memory one decode may hold besides its file, the one account of the
// bound that XOBImageLimits promises. Every buffer of a decode, the pixels
// included, is charged here before it is allocated and given back when it is
// freed, so that a decode that would need more is refused, kOverLimits,
// before it asks for the memory. One target's budget serves the whole
// decode, and a wrapping target shares it.
class XOBDecodeBudget {
public:
    // The budget is twice the decoded-bytes limit and this: room for the
    // small buffers of a decode (scratch rows, an inflater's state, the image
    // object).
    static constexpr std::size_t kSmallBufferBytes = std::size_t(1) << 20;

    explicit XOBDecodeBudget(const XOBImageLimits& limits) noexcept;

    // Charges `bytes`: true when they fit what is left, else false and
    // nothing is charged.
    [[nodiscard]] bool Charge(std::size_t bytes) noexcept;
    // Gives back bytes charged before; never more than were charged.
    void Refund(std::size_t bytes) noexcept;

    std::size_t Remaining() const noexcept { return mTotal - mCharged; }
    // True when the last Charge was refused: an allocation that then fails
    // failed for the budget, not for want of memory.
    bool Refused() const noexcept { return mRefused; }

    // Records that the budget refused the `bytes` bytes of `what` ("the
    // pixels") and gives kOverLimits; the detail starts "decoding needs".
    XOBImageLoadError FailOverBudget(const char* what, std::size_t bytes) const noexcept;

private:
    std::size_t mTotal;
    std::size_t mLimit;  // the decoded-bytes limit, for the detail
    std::size_t mCharged = 0;
    bool mRefused = false;
};

// Bytes charged to a budget for as long as this lives: memory that another
// owner allocates (a library's state kept for the thread) but this decode
// holds while it runs.
class XOBBudgetCharge {
public:
    XOBBudgetCharge(XOBDecodeBudget& budget, std::size_t bytes) noexcept
        : mBudget(budget), mBytes(budget.Charge(bytes) ? bytes : 0), mCharged(mBytes == bytes) {}
    ~XOBBudgetCharge() { mBudget.Refund(mBytes); }
    XOBBudgetCharge(const XOBBudgetCharge&) = delete;
    XOBBudgetCharge& operator=(const XOBBudgetCharge&) = delete;

    // False when the budget had no room: nothing is charged then.
    bool Charged() const noexcept { return mCharged; }

private:
    XOBDecodeBudget& mBudget;
    std::size_t mBytes;
    bool mCharged;
};

// A working buffer of a decode: allocated once its bytes are charged to the
// budget, freed and refunded when this goes.
class XOBChargedBuffer {
public:
    XOBChargedBuffer() noexcept = default;
    ~XOBChargedBuffer();
    XOBChargedBuffer(const XOBChargedBuffer&) = delete;
    XOBChargedBuffer& operator=(const XOBChargedBuffer&) = delete;

    // Charges `bytes` to `budget`, then allocates them, uninitialised; null
    // when the budget refused them (budget.Refused()) or memory ran out. Once
    // a buffer is had, it is the one Get gives until this goes.
    unsigned char* Allocate(XOBDecodeBudget& budget, std::size_t bytes) noexcept;
    unsigned char* Get() const noexcept { return mBytes; }

private:
    XOBDecodeBudget* mBudget = nullptr;
    std::size_t mSize = 0;
    unsigned char* mBytes = nullptr;
};

#endif
