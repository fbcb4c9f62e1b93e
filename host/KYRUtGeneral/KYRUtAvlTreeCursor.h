#ifndef KYRUT_AVL_TREE_CURSOR_H
#define KYRUT_AVL_TREE_CURSOR_H

#include "KYRUtAvlTreeNode.h"

class KYRUtAvlTree;

// A position in a KYRUtAvlTree, copied and assigned as a plain value. It is in
// one of three places:
// - on an item: Tree() and Node() are set, GetItem() is the stored item;
// - at the end position, past the last item: Tree() is set, Node() and GetItem()
//   are null;
// - detached: Tree() is null. Only assigning another cursor moves it away.
// A cursor on an item stays on it while other items come and go, and must not
// be used once its own item has been removed or its tree destroyed. Moving a
// detached cursor does nothing; Increment at the end position stays there.
class KYRUtAvlTreeCursor {
public:
    // At the end position of `tree`; detached when `tree` is null.
    explicit KYRUtAvlTreeCursor(const KYRUtAvlTree* tree) noexcept : mTree(tree) {}
    // At the end position of `tree`.
    explicit KYRUtAvlTreeCursor(const KYRUtAvlTree& tree) noexcept : mTree(&tree) {}

    // On the first item in order; at the end position for an empty tree.
    void ResetOnFirstItem() noexcept;
    // On the item that compares equal to `probe`; at the end position for none.
    void ResetOnItem(void* probe);
    // On `node`, which must belong to the cursor's tree; at the end position for null.
    void ResetOnNode(const KYRUtAvlTreeNode* node) noexcept {
        if (mTree) mNode = node;
    }
    // To the next item in order; from the last item to the end position.
    void Increment() noexcept;

    void* GetItem() const noexcept { return mNode ? mNode->mItem : nullptr; }
    const KYRUtAvlTree* Tree() const noexcept { return mTree; }
    const KYRUtAvlTreeNode* Node() const noexcept { return mNode; }

private:
    const KYRUtAvlTree* mTree;
    const KYRUtAvlTreeNode* mNode = nullptr;
};

#endif
