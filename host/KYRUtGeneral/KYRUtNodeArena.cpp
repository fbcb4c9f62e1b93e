#include "KYRUtNodeArena.h"

#include <cstdint>
#include <new>

// Under AddressSanitizer a slot that is not handed out is poisoned, so that
// reaching into a removed node or item is still caught as it would be with
// one heap record each. Elsewhere the macros do nothing.
#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

namespace {

constexpr std::size_t kLineBytes = 64;
constexpr std::size_t kBlockBytes = 4096;
// The block's link takes the first line, so the slots start on a line.
constexpr std::size_t kBlockHeaderBytes = kLineBytes;

// Blocks come from the plain operator new, aligned here, so that whatever
// replaces that operator (a leak checker, a test's failing allocator) sees them.
char* AlignToLine(void* memory) noexcept {
    const auto address = reinterpret_cast<std::uintptr_t>(memory);
    return static_cast<char*>(memory) + ((kLineBytes - address % kLineBytes) % kLineBytes);
}

}  // namespace

KYRUtNodeArena::KYRUtNodeArena(std::size_t slotSize) noexcept
    : mSlotSize((slotSize + 15) / 16 * 16),
      mBlockBytes(kBlockHeaderBytes + mSlotSize > kBlockBytes ? kBlockHeaderBytes + mSlotSize
                                                              : kBlockBytes) {}

void* KYRUtNodeArena::Allocate() {
    if (mFree) {
        FreeSlot* slot = mFree;
        ASAN_UNPOISON_MEMORY_REGION(slot, mSlotSize);
        mFree = slot->mNext;
        return slot;
    }
    if (mUnusedEnd - mUnused < static_cast<std::ptrdiff_t>(mSlotSize)) {
        void* allocation = ::operator new(mBlockBytes + kLineBytes - 1);
        char* memory = AlignToLine(allocation);
        Block* block = new (memory) Block{mBlocks, allocation};
        mBlocks = block;
        mUnused = memory + kBlockHeaderBytes;
        mUnusedEnd = memory + mBlockBytes;
        ASAN_POISON_MEMORY_REGION(mUnused, mUnusedEnd - mUnused);
    }
    void* slot = mUnused;
    mUnused += mSlotSize;
    ASAN_UNPOISON_MEMORY_REGION(slot, mSlotSize);
    return slot;
}

void KYRUtNodeArena::Free(void* slot) noexcept {
    mFree = new (slot) FreeSlot{mFree};
    ASAN_POISON_MEMORY_REGION(slot, mSlotSize);
}

void KYRUtNodeArena::Reset() noexcept {
    while (mBlocks) {
        Block* next = mBlocks->mNext;
        ASAN_UNPOISON_MEMORY_REGION(mBlocks, mBlockBytes);
        ::operator delete(mBlocks->mAllocation);
        mBlocks = next;
    }
    mUnused = mUnusedEnd = nullptr;
    mFree = nullptr;
}
