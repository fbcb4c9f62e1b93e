#ifndef KYRUT_NODE_ARENA_H
#define KYRUT_NODE_ARENA_H

#include <cstddef>

// Slots of one fixed size, carved in order out of blocks aligned to a cache
// line, so that records made one after the other lie side by side and a slot
// of 64 bytes is exactly one line. A slot given back goes on a free list and
// is handed out again before the blocks grow. The arena owns its blocks and
// frees them all when it is destroyed or reset; it never builds or destroys
// anything in a slot. One thread at a time.
class KYRUtNodeArena {
public:
    // Slots of `slotSize` bytes, rounded up to a multiple of 16; every slot is
    // aligned for any object.
    explicit KYRUtNodeArena(std::size_t slotSize) noexcept;
    KYRUtNodeArena(const KYRUtNodeArena&) = delete;
    KYRUtNodeArena& operator=(const KYRUtNodeArena&) = delete;
    ~KYRUtNodeArena() { Reset(); }

    // A slot, uninitialised; raises std::bad_alloc when no block can be had.
    void* Allocate();
    // Gives back a slot from Allocate, no longer in use.
    void Free(void* slot) noexcept;
    // Gives back every slot at once and frees the blocks.
    void Reset() noexcept;

private:
    struct FreeSlot {
        FreeSlot* mNext;
    };
    struct Block {
        Block* mNext;
        void* mAllocation;  // where the block's memory starts, before its alignment
    };

    std::size_t mSlotSize;
    std::size_t mBlockBytes;   // every block, its link included
    Block* mBlocks = nullptr;  // the newest first
    char* mUnused = nullptr;   // the newest block's slots not yet handed out
    char* mUnusedEnd = nullptr;
    FreeSlot* mFree = nullptr;  // slots given back
};

#endif
