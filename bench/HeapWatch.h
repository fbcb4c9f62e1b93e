#ifndef KYRUT_BENCH_HEAP_WATCH_H
#define KYRUT_BENCH_HEAP_WATCH_H

#include <cstddef>

namespace kyrut_bench {

// Counts the usable bytes of every heap block that the process takes or gives
// back (malloc and its family, so operator new and the C libraries as well)
// while the watch lives. Only one watch may live at a time; the benchmarks run
// on one thread.
class HeapWatch {
public:
    HeapWatch() noexcept;  // counting starts from zero
    ~HeapWatch();
    HeapWatch(const HeapWatch&) = delete;
    HeapWatch& operator=(const HeapWatch&) = delete;

    // Bytes taken minus bytes given back since the watch started; negative
    // when it freed more than it took.
    long long Growth() const noexcept;
    // The highest Growth() seen since the watch started.
    long long Peak() const noexcept;

    // The usable bytes of a heap block: what it counts for `block`.
    static long long BlockBytes(const void* block) noexcept;
};

}  // namespace kyrut_bench

#endif
