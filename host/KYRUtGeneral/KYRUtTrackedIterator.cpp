/*
 * Has the tracker unlink a dying iterator, since the list's head may have to move.
 */
#include "KYRUtTrackedIterator.h"

#include "KYRUtIteratorTracker.h"

KYRUtTrackedIterator::~KYRUtTrackedIterator() {
    if (mTracker) mTracker->RemoveIterator(this);
}
