#ifndef KYRUT_ITERATOR_TRACKER_H
#define KYRUT_ITERATOR_TRACKER_H

#include "KYRUtTrackedIterator.h"

// A registry of iterators: an intrusive doubly-linked list through their
// KYRUtTrackedIterator parts, so adding and removing are a few pointer writes
// and allocate nothing. The tracker owns none of its iterators. A walk that
// removes iterators fetches NextIter before it removes the current one.
//
// A tracker destroyed while it still holds iterators lets go of each and calls
// its Detach, so that none of them reaches back into the tracker afterwards.
class KYRUtIteratorTracker {
public:
    KYRUtIteratorTracker() noexcept = default;
    KYRUtIteratorTracker(const KYRUtIteratorTracker&) = delete;
    KYRUtIteratorTracker& operator=(const KYRUtIteratorTracker&) = delete;
    ~KYRUtIteratorTracker();

    // Registers `iterator` at the front, first taking it out of any tracker it
    // is in; nothing happens when it is in this one already.
    void AddIterator(KYRUtTrackedIterator* iterator) noexcept {
        if (iterator->mTracker == this) return;
        if (iterator->mTracker) iterator->mTracker->RemoveIterator(iterator);
        iterator->mTracker = this;
        iterator->mNext = mFirst;
        if (mFirst) mFirst->mPrevious = iterator;
        mFirst = iterator;
    }

    // Takes `iterator` out, leaving the others in their order. Nothing happens
    // when it is not registered here.
    void RemoveIterator(KYRUtTrackedIterator* iterator) noexcept {
        if (iterator->mTracker != this) return;
        KYRUtTrackedIterator* previous = iterator->mPrevious;
        KYRUtTrackedIterator* next = iterator->mNext;
        (previous ? previous->mNext : mFirst) = next;
        if (next) next->mPrevious = previous;
        iterator->mTracker = nullptr;
        iterator->mPrevious = nullptr;
        iterator->mNext = nullptr;
    }

    // The first registered iterator, or null when there is none.
    KYRUtTrackedIterator* FirstIter() const noexcept { return mFirst; }
    // The iterator after `iterator`, which must be registered here, or null.
    KYRUtTrackedIterator* NextIter(const KYRUtTrackedIterator* iterator) const noexcept {
        return iterator->mNext;
    }

private:
    KYRUtTrackedIterator* mFirst = nullptr;
};

#endif
