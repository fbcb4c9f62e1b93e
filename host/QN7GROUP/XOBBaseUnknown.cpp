/*
 * Counts references atomically and passes allocation on to the global operators.
 */
#include "XOBBaseUnknown.h"

#include <new>

unsigned long XOBBaseUnknown::AddRef() noexcept {
    return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

unsigned long XOBBaseUnknown::Release() noexcept {
    // Acquire-release order lets the thread that deletes see what others wrote before their own
    // Release.
    const unsigned long remaining = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0) delete this;
    return remaining;
}

void* XOBBaseUnknown::operator new(std::size_t byteCount) { return ::operator new(byteCount); }

void XOBBaseUnknown::operator delete(void* memory) noexcept { ::operator delete(memory); }

XOBBaseUnknown::~XOBBaseUnknown() = default;
