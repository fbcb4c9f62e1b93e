/*
 * Moves a cursor by asking its tree for a node or following the node links; the tree stays
 * unchanged.
 */
#include "KYRUtAvlTreeCursor.h"

#include "KYRUtAvlTree.h"

void KYRUtAvlTreeCursor::ResetOnFirstItem() noexcept {
    if (mTree) mNode = mTree->FirstNode();
}

void KYRUtAvlTreeCursor::ResetOnItem(void* probe) {
    if (mTree) mNode = mTree->FindNode(probe);
}

void KYRUtAvlTreeCursor::Increment() noexcept {
    if (mNode) mNode = KYRUtAvlTreeNode::Successor(mNode);
}
