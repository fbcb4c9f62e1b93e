#include "XOBLibraryHeap.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Each block starts with its size, so that freeing it refunds it; the header
// is as long as malloc's alignment, which keeps the block aligned as malloc's.
constexpr std::size_t kHeaderBytes = alignof(std::max_align_t);

thread_local XOBDecodeBudget* tBudget = nullptr;
thread_local std::size_t tRefusedBytes = 0;
// Process-wide, as the inflaters that hold it between decodes are.
std::atomic<std::size_t> gHeldBytes{0};

}  // namespace

XOBLibraryHeapScope::XOBLibraryHeapScope(XOBDecodeBudget& budget) noexcept {
    if (tBudget) return;
    mCharged = budget.Charge(gHeldBytes.load());
    if (!mCharged) return;
    mBudget = &budget;
    tBudget = &budget;
}

XOBLibraryHeapScope::~XOBLibraryHeapScope() {
    if (!mBudget) return;
    mBudget->Refund(gHeldBytes.load());
    tBudget = nullptr;
}

std::size_t XOBLibraryHeapScope::HeldBytes() noexcept { return gHeldBytes.load(); }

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
    gHeldBytes += blockBytes;
    return block + kHeaderBytes;
}

void XOBLibraryFree(void* block) noexcept {
    if (!block) return;
    unsigned char* const start = static_cast<unsigned char*>(block) - kHeaderBytes;
    std::size_t blockBytes = 0;
    std::memcpy(&blockBytes, start, sizeof blockBytes);
    gHeldBytes -= blockBytes;
    if (tBudget) tBudget->Refund(blockBytes);
    std::free(start);
}
