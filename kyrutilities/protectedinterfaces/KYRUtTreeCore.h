#ifndef KYRUT_TREE_CORE_H
#define KYRUT_TREE_CORE_H

class KYRUtAvlTreeCursor;
class KYRUtAvlTreeNode;
class KYRUtIteratorTracker;
class KYRUtTrackedIterator;

// The part of KYRUtTree that does not depend on the item type, compiled once
// rather than in every instance of the template.
class KYRUtTreeCore {
public:
    // Gives the cursor of an iterator registered with a tree's tracker.
    using CursorOf = KYRUtAvlTreeCursor& (*)(KYRUtTrackedIterator* iterator) noexcept;

    // Detaches the cursor of every iterator in `tracker` that stands on `node`,
    // or on any item when `node` is null, and takes it out of the tracker.
    // Iterators at the end position and detached ones are left alone.
    static void InvalidateIterators(KYRUtIteratorTracker& tracker, CursorOf cursorOf,
                                    const KYRUtAvlTreeNode* node) noexcept;

    // Raises the KYRUtError of an item reached through a detached iterator;
    // never returns. Out of line and cold, to keep item access small.
    [[gnu::cold]] static void RaiseDetachedIterator();
};

#endif
