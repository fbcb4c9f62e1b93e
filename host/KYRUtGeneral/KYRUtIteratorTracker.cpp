/*
 * Empties the list from the front: removing before Detach moves mFirst on, so the loop ends.
 */
#include "KYRUtIteratorTracker.h"

KYRUtIteratorTracker::~KYRUtIteratorTracker() {
    while (KYRUtTrackedIterator* iterator = mFirst) {
        RemoveIterator(iterator);
        iterator->Detach();
    }
}
