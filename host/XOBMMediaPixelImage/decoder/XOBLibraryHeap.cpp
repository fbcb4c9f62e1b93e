#include "XOBLibraryHeap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Each block starts with its size, so that freeing it refunds it; the header
// is as long as malloc's alignment, which keeps the block aligned as malloc's.
constexpr std::size_t kHeaderBytes = alignof(std::max_align_t);

thread_local XOBDecodeBudget* tBudget = nullptr;
thread_local std::size_t tHeldBytes = 0;
thread_local std::size_t tRefusedBytes = 0;

}  // namespace

XOBLibraryHeapScope::XOBLibraryHeapScope(XOBDecodeBudget& budget) noexcept {
    if (tBudget) return;
    mCharged = budget.Charge(tHeldBytes);
    if (!mCharged) return;
    mBudget = &budget;
    tBudget = &budget;
}

XOBLibraryHeapScope::~XOBLibraryHeapScope() {
    if (!mBudget) return;
    mBudget->Refund(tHeldBytes);
    tBudget = nullptr;
}

std::size_t XOBLibraryHeapScope::HeldBytes() noexcept { return tHeldBytes; }

std::size_t XOBLibraryHeapScope::RefusedBytes() noexcept { return tRefusedBytes; }

void* XOBLibraryAllocate(std::size_t bytes) noexcept {
    if (!tBudget || bytes > SIZE_MAX - kHeaderBytes) return nullptr;
    const std::size_t blockBytes = bytes + kHeaderBytes;
    if (!tBudget->Charge(blockBytes)) {
        tRefusedBytes = blockBytes;
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(blockBytes));
    if (!block) {
        tBudget->Refund(blockBytes);
        return nullptr;
    }
    std::memcpy(block, &blockBytes, sizeof blockBytes);
    tHeldBytes += blockBytes;
    return block + kHeaderBytes;
}

void XOBLibraryFree(void* block) noexcept {
    if (!block) return;
    unsigned char* const start = static_cast<unsigned char*>(block) - kHeaderBytes;
    std::size_t blockBytes = 0;
    std::memcpy(&blockBytes, start, sizeof blockBytes);
    tHeldBytes -= blockBytes;
    if (tBudget) tBudget->Refund(blockBytes);
    std::free(start);
}
