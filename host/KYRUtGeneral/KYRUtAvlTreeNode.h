#ifndef KYRUT_AVL_TREE_NODE_H
#define KYRUT_AVL_TREE_NODE_H

class KYRUtAvlTree;
class KYRUtAvlTreeCursor;

// One node of a KYRUtAvlTree. Opaque outside the tree and its cursors: others
// only hold node pointers and compare them. A node keeps its address for as
// long as its item is in the tree, whatever else is inserted or removed, so a
// node pointer names an item until that item is removed.
class KYRUtAvlTreeNode {
private:
    friend class KYRUtAvlTree;
    friend class KYRUtAvlTreeCursor;

    KYRUtAvlTreeNode(void* item, KYRUtAvlTreeNode* parent) noexcept
        : mItem(item), mParent(parent) {}

    static KYRUtAvlTreeNode* Leftmost(KYRUtAvlTreeNode* node) noexcept {
        while (node->mLeft) node = node->mLeft;
        return node;
    }

    // The next node in order, or null after the last.
    static const KYRUtAvlTreeNode* Successor(const KYRUtAvlTreeNode* node) noexcept {
        if (node->mRight) return Leftmost(node->mRight);
        while (node->mParent && node == node->mParent->mRight) node = node->mParent;
        return node->mParent;
    }

    void* mItem;  // not owned
    KYRUtAvlTreeNode* mParent;
    KYRUtAvlTreeNode* mLeft = nullptr;
    KYRUtAvlTreeNode* mRight = nullptr;
    int mHeight = 1;  // of the subtree rooted here; a leaf has 1
};

#endif
