#ifndef KYRUT_HEAP_WATCH_H
#define KYRUT_HEAP_WATCH_H

#include <cstddef>

// Counts the usable bytes of every heap block that the process takes or gives
// back (malloc and its family, so operator new and the C libraries as well)
// while the watch lives, for the memory benchmarks and the heap-peak test.
// Only one watch may live at a time, and the program must allocate on one
// thread while it does. The program that links KYRUtHeapWatch.cpp has its
// allocator replaced, so it cannot run under a tool that replaces it too
// (AddressSanitizer).
class KYRUtHeapWatch {
public:
    KYRUtHeapWatch() noexcept;  // counting starts from zero
    ~KYRUtHeapWatch();
    KYRUtHeapWatch(const KYRUtHeapWatch&) = delete;
    KYRUtHeapWatch& operator=(const KYRUtHeapWatch&) = delete;

    // Bytes taken minus bytes given back since the watch started; negative
    // when it freed more than it took.
    long long Growth() const noexcept;
    // The highest Growth() seen since the watch started.
    long long Peak() const noexcept;

    // The usable bytes of a heap block: what it counts for `block`.
    static long long BlockBytes(const void* block) noexcept;
};

#endif
