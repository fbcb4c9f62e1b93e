#include "KYRUtTreeCore.h"

#include "KYRUtAvlTreeCursor.h"
#include "KYRUtError.h"
#include "KYRUtIteratorTracker.h"

void KYRUtTreeCore::InvalidateIterators(KYRUtIteratorTracker& tracker, CursorOf cursorOf,
                                        const KYRUtAvlTreeNode* node) noexcept {
    for (KYRUtTrackedIterator* iterator = tracker.FirstIter(); iterator;) {
        KYRUtTrackedIterator* next = tracker.NextIter(iterator);
        KYRUtAvlTreeCursor& cursor = cursorOf(iterator);
        if (cursor.Tree() && cursor.Node() && (!node || cursor.Node() == node)) {
            cursor = KYRUtAvlTreeCursor(nullptr);
            tracker.RemoveIterator(iterator);
        }
        iterator = next;
    }
}

void KYRUtTreeCore::RaiseDetachedIterator() {
    // Callers tell this error by its code and by the header and line it names,
    // which stay the same whatever platform or build raised it.
    (new KYRUtError(KYRUT_E_DETACHED_ITERATOR))
        ->Throw("kyrutilities\\protectedinterfaces\\KYRUtTree", 182, nullptr);
}
