#ifndef KYRUT_TRACKED_ITERATOR_H
#define KYRUT_TRACKED_ITERATOR_H

class KYRUtIteratorTracker;

// Base of an iterator that a KYRUtIteratorTracker can hold: the links by which
// the tracker strings its iterators together, and the tracker it is in (null
// when it is in none). Registration belongs to the object, not to its value: a
// copy starts out in no tracker. An iterator still registered when it is
// destroyed leaves its tracker, so a tracker never holds a dead iterator.
class KYRUtTrackedIterator {
public:
    KYRUtTrackedIterator() noexcept = default;
    KYRUtTrackedIterator(const KYRUtTrackedIterator&) noexcept {}
    KYRUtTrackedIterator& operator=(const KYRUtTrackedIterator&) = delete;
    virtual ~KYRUtTrackedIterator();

    // The tracker that holds this iterator is going away, and has already let
    // go of it: the iterator must stop referring to whatever owned the tracker.
    virtual void Detach() noexcept = 0;

private:
    friend class KYRUtIteratorTracker;

    KYRUtIteratorTracker* mTracker = nullptr;
    KYRUtTrackedIterator* mPrevious = nullptr;
    KYRUtTrackedIterator* mNext = nullptr;
};

#endif
