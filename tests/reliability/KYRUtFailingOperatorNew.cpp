// The program's global operator new and delete: malloc and free, except that
// KYRUtAllocationFailure can make one chosen allocation throw. Every form is
// replaced (plain, array, nothrow, sized) so that whatever a form allocates,
// the matching delete frees it; the aligned forms stay the runtime's, with
// their own deletes.
#include <atomic>
#include <cstdlib>
#include <new>

#include "KYRUtAllocationFailure.h"

namespace {

std::atomic<long> gAllocationsLeft{0};  // 0: no failure armed
std::atomic<bool> gFailed{false};

bool FailsNow() {
    long left = gAllocationsLeft.load(std::memory_order_relaxed);
    while (left > 0) {
        if (gAllocationsLeft.compare_exchange_weak(left, left - 1)) {
            if (left > 1) return false;
            gFailed = true;
            return true;
        }
    }
    return false;
}

}  // namespace

KYRUtAllocationFailure::KYRUtAllocationFailure(long allocation) {
    gFailed = false;
    gAllocationsLeft = allocation;
}

KYRUtAllocationFailure::~KYRUtAllocationFailure() { gAllocationsLeft = 0; }

bool KYRUtAllocationFailure::Happened() const { return gFailed; }

void* operator new(std::size_t size) {
    if (FailsNow()) throw std::bad_alloc();
    for (;;) {
        if (void* memory = std::malloc(size ? size : 1)) return memory;
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* operator new[](std::size_t size) { return operator new(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return operator new(size, std::nothrow);
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
