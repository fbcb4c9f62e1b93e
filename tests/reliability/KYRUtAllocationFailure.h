#ifndef KYRUT_ALLOCATION_FAILURE_H
#define KYRUT_ALLOCATION_FAILURE_H

// Makes one allocation fail on purpose: while an object of this class lives,
// the `allocation`-th call of operator new (1: the next one, on any thread)
// throws std::bad_alloc, and every other call succeeds. The test program
// replaces the global operator new for this; allocations that go to malloc
// directly are not counted.
class KYRUtAllocationFailure {
public:
    explicit KYRUtAllocationFailure(long allocation);
    ~KYRUtAllocationFailure();
    KYRUtAllocationFailure(const KYRUtAllocationFailure&) = delete;
    KYRUtAllocationFailure& operator=(const KYRUtAllocationFailure&) = delete;

    // Whether the failure happened: false once the code under test makes fewer
    // allocations than `allocation`.
    bool Happened() const;
};

#endif
