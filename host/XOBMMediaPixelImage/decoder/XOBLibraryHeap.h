#ifndef XOB_LIBRARY_HEAP_H
#define XOB_LIBRARY_HEAP_H

#include <cstddef>

#include "XOBDecodeBudget.h"

// The allocator handed to a library that allocates for a decoder through
// callbacks (libpng's malloc and free), so that its memory is charged to the
// budget of the decode under way on this thread like any other buffer.
//
// Such memory may outlive the decode that made it: an inflater kept for the
// next image. Our libraries then hold it between decodes, and every decode
// that runs while they hold it is charged for it, on whichever thread.
//
// A scope marks the decode: while it lives, XOBLibraryAllocate charges its
// budget and XOBLibraryFree refunds it. Outside every scope XOBLibraryAllocate
// gives null, so that no library allocates for a decoder unseen, and
// XOBLibraryFree only frees. A scope opened while another lives on the thread
// (a decoder inside another's decode, sharing its budget) leaves it in charge.
class XOBLibraryHeapScope {
public:
    // Charges `budget` for what the libraries hold already.
    explicit XOBLibraryHeapScope(XOBDecodeBudget& budget) noexcept;
    // Refunds what the libraries hold by now; they keep it.
    ~XOBLibraryHeapScope();
    XOBLibraryHeapScope(const XOBLibraryHeapScope&) = delete;
    XOBLibraryHeapScope& operator=(const XOBLibraryHeapScope&) = delete;

    // False when the budget had no room for what the libraries hold: the
    // scope then charges nothing and lets them allocate nothing.
    bool Charged() const noexcept { return mCharged; }
    // The bytes that the libraries hold, in every thread.
    static std::size_t HeldBytes() noexcept;
    // The size of the last block that the budget refused on this thread.
    static std::size_t RefusedBytes() noexcept;

private:
    XOBDecodeBudget* mBudget = nullptr;  // null when another scope is in charge
    bool mCharged = true;
};

// malloc for a library: null outside a scope, or when the scope's budget has
// no room (the budget's Refused() then tells it from a lack of memory).
void* XOBLibraryAllocate(std::size_t bytes) noexcept;
// free for what XOBLibraryAllocate gave; null is ignored.
void XOBLibraryFree(void* block) noexcept;

#endif
