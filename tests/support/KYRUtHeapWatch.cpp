#include "KYRUtHeapWatch.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

// The allocator is replaced by thin wrappers around glibc's own entry points,
// which count only while a watch lives: the decoders allocate through malloc,
// not operator new, and their peak is what the memory benchmarks and the
// heap-peak test measure.
// Every entry point that hands out a block freed by free() is wrapped, so the
// counts never see a block come back that they did not see go out.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long long> gGrowth{0};
std::atomic<long long> gPeak{0};

void Took(void* block) noexcept {
    if (!block || !gCounting.load(std::memory_order_relaxed)) return;
    const auto bytes = static_cast<long long>(malloc_usable_size(block));
    const long long growth = gGrowth.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    long long peak = gPeak.load(std::memory_order_relaxed);
    while (growth > peak && !gPeak.compare_exchange_weak(peak, growth, std::memory_order_relaxed)) {
    }
}

void GaveBack(void* block) noexcept {
    if (!block || !gCounting.load(std::memory_order_relaxed)) return;
    gGrowth.fetch_sub(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) noexcept {
    void* block = __libc_malloc(size);
    Took(block);
    return block;
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    void* block = __libc_calloc(count, size);
    Took(block);
    return block;
}

void* realloc(void* block, std::size_t size) noexcept {
    GaveBack(block);
    void* moved = __libc_realloc(block, size);
    // A failed realloc leaves the old block in place.
    Took(moved || size == 0 ? moved : block);
    return moved;
}

void* reallocarray(void* block, std::size_t count, std::size_t size) noexcept {
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, bytes);
}

void free(void* block) noexcept {
    GaveBack(block);
    __libc_free(block);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    void* block = __libc_memalign(alignment, size);
    Took(block);
    return block;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    return memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* block = memalign(alignment, size);
    if (!block) return ENOMEM;
    *result = block;
    return 0;
}

void* valloc(std::size_t size) noexcept {
    void* block = __libc_valloc(size);
    Took(block);
    return block;
}

void* pvalloc(std::size_t size) noexcept {
    void* block = __libc_pvalloc(size);
    Took(block);
    return block;
}

}  // extern "C"

KYRUtHeapWatch::KYRUtHeapWatch() noexcept {
    gGrowth.store(0, std::memory_order_relaxed);
    gPeak.store(0, std::memory_order_relaxed);
    gCounting.store(true, std::memory_order_relaxed);
}

KYRUtHeapWatch::~KYRUtHeapWatch() { gCounting.store(false, std::memory_order_relaxed); }

long long KYRUtHeapWatch::Growth() const noexcept {
    return gGrowth.load(std::memory_order_relaxed);
}

long long KYRUtHeapWatch::Peak() const noexcept { return gPeak.load(std::memory_order_relaxed); }

long long KYRUtHeapWatch::BlockBytes(const void* block) noexcept {
    return static_cast<long long>(malloc_usable_size(const_cast<void*>(block)));
}
