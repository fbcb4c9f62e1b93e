/*
 * Keeps items in the order given by a compare routine, in a height-balanced binary tree whose
 * nodes come from an arena. An item either lives elsewhere, with the node pointing to it, or sits
 * in the same arena slot behind its node. Inserting and unlinking change the links at one place,
 * then RebalanceUpFrom climbs the parent links from there, mending heights and rotating where
 * needed. Item destructors are not run here, so cleaning up items is left to the routine passed to
 * RemoveItem or DeleteItems.
 */
#include "KYRUtAvlTree.h"

#include <initializer_list>
#include <new>

KYRUtAvlTree::KYRUtAvlTree(CompareRoutine compare, std::size_t itemRoom) noexcept
    : mCompare(compare), mItemRoom(itemRoom), mArena(kItemOffset + itemRoom) {}

KYRUtAvlTree::~KYRUtAvlTree() { DeleteItems(nullptr, nullptr); }

// Gives the item's part of a slot; the node in front of it is constructed only by InsertItem.
void* KYRUtAvlTree::NewItemRoom() { return static_cast<char*>(mArena.Allocate()) + kItemOffset; }

// For room that did not become a node, such as after InsertItem found an equal item: no node
// destructor runs here, unlike in FreeNode.
void KYRUtAvlTree::FreeItemRoom(void* room) noexcept {
    mArena.Free(static_cast<char*>(room) - kItemOffset);
}

void KYRUtAvlTree::FreeNode(Node* node) noexcept {
    node->~Node();
    mArena.Free(node);
}

void KYRUtAvlTree::UpdateHeight(Node* node) noexcept {
    const int left = HeightOf(node->mLeft);
    const int right = HeightOf(node->mRight);
    node->mHeight = 1 + (left > right ? left : right);
}

const KYRUtAvlTreeNode* KYRUtAvlTree::FindNode(const void* probe) const {
    const Node* node = mRoot;
    while (node) {
        const int order = mCompare(probe, node->mItem);
        if (order == 0) return node;
        node = order < 0 ? node->mLeft : node->mRight;
    }
    return nullptr;
}

const KYRUtAvlTreeNode* KYRUtAvlTree::FirstNode() const noexcept {
    return mRoot ? Node::Leftmost(mRoot) : nullptr;
}

void* KYRUtAvlTree::LookForItem(void* probe) const {
    const Node* node = FindNode(probe);
    return node ? node->mItem : nullptr;
}

KYRUtAvlTreeCursor KYRUtAvlTree::InsertItem(void* item) {
    KYRUtAvlTreeCursor cursor(*this);
    Node* parent = nullptr;
    // The address of the pointer that will hold the new node, so an empty tree needs no case of
    // its own.
    Node** link = &mRoot;
    while (*link) {
        parent = *link;
        const int order = mCompare(item, parent->mItem);
        // An equal item leaves the tree as it was: the cursor stands on the item already there,
        // and the new one, with its room, stays the caller's.
        if (order == 0) {
            cursor.ResetOnNode(parent);
            return cursor;
        }
        link = order < 0 ? &parent->mLeft : &parent->mRight;
    }
    // With item room, the item must have come from NewItemRoom, since its slot is found by
    // stepping back from it. Nothing is linked yet, so a throw from Allocate leaves the tree
    // unchanged.
    void* slot = mItemRoom ? static_cast<char*>(item) - kItemOffset : mArena.Allocate();
    Node* node = new (slot) Node(item, parent);
    *link = node;
    ++mSize;
    RebalanceUpFrom(parent);
    cursor.ResetOnNode(node);
    return cursor;
}

bool KYRUtAvlTree::RemoveItem(void* item, ItemRoutine routine, void* data) {
    Node* node = const_cast<Node*>(FindNode(item));
    if (!node) return false;
    // The routine sees a tree already without the item, while the node and its item pointer stay
    // valid until FreeNode.
    Unlink(node);
    if (routine) routine(node, node->mItem, data);
    FreeNode(node);
    return true;
}

void KYRUtAvlTree::DeleteItems(ItemRoutine routine, void* data) {
    // Post-order through the parent links: let go of each node once both of
    // its subtrees are gone, then climb back to its parent. The arena frees
    // every node at the end.
    Node* node = mRoot;
    // The tree already counts as empty while the routine runs. The routine must not insert into
    // it, because the Reset at the end would free the new nodes too.
    mRoot = nullptr;
    mSize = 0;
    while (node) {
        if (node->mLeft) {
            node = node->mLeft;
        } else if (node->mRight) {
            node = node->mRight;
        } else {
            Node* parent = node->mParent;
            // Clearing the parent's link keeps the climb from descending here again. A root 2 with
            // children 1 and 3 is let go in the order 1, 3, 2.
            if (parent) (parent->mLeft == node ? parent->mLeft : parent->mRight) = nullptr;
            if (routine) routine(node, node->mItem, data);
            node = parent;
        }
    }
    mArena.Reset();
}

// Finds the first item not less than the probe, or null. Among 10, 20 and 30, the probe 20 gives
// 20 here but 30 from UpperBound; 25 gives 30 from both, and 35 gives null.
const KYRUtAvlTreeNode* KYRUtAvlTree::LowerBound(void* probe) const {
    const Node* bound = nullptr;
    for (const Node* node = mRoot; node;) {
        if (mCompare(probe, node->mItem) <= 0) {
            bound = node;
            node = node->mLeft;
        } else {
            node = node->mRight;
        }
    }
    return bound;
}

const KYRUtAvlTreeNode* KYRUtAvlTree::UpperBound(void* probe) const {
    const Node* bound = nullptr;
    for (const Node* node = mRoot; node;) {
        if (mCompare(probe, node->mItem) < 0) {
            bound = node;
            node = node->mLeft;
        } else {
            node = node->mRight;
        }
    }
    return bound;
}

// Changes only the downward link; the caller sets the new child's mParent, and newChild may be
// null.
void KYRUtAvlTree::ReplaceChild(Node* parent, Node* oldChild, Node* newChild) noexcept {
    if (!parent) {
        mRoot = newChild;
    } else if (parent->mLeft == oldChild) {
        parent->mLeft = newChild;
    } else {
        parent->mRight = newChild;
    }
}

// Needs a right child. That child rises, and its left subtree, whose items lie between the two,
// moves under top, so the order is kept.
KYRUtAvlTreeNode* KYRUtAvlTree::RotateLeft(Node* top) noexcept {
    Node* risen = top->mRight;
    top->mRight = risen->mLeft;
    if (risen->mLeft) risen->mLeft->mParent = top;
    risen->mParent = top->mParent;
    ReplaceChild(top->mParent, top, risen);
    risen->mLeft = top;
    top->mParent = risen;
    // The lower node goes first, because the risen node's height is worked out from it.
    UpdateHeight(top);
    UpdateHeight(risen);
    return risen;
}

KYRUtAvlTreeNode* KYRUtAvlTree::RotateRight(Node* top) noexcept {
    Node* risen = top->mLeft;
    top->mLeft = risen->mRight;
    if (risen->mRight) risen->mRight->mParent = top;
    risen->mParent = top->mParent;
    ReplaceChild(top->mParent, top, risen);
    risen->mRight = top;
    top->mParent = risen;
    UpdateHeight(top);
    UpdateHeight(risen);
    return risen;
}

void KYRUtAvlTree::RebalanceUpFrom(Node* node) noexcept {
    // Each subtree on the way up has changed height by at most one. Once a
    // subtree ends with the height it had before, nothing above it changes.
    while (node) {
        Node* parent = node->mParent;
        // Still the height from before the change below, as heights are only updated in this loop.
        // Unlink relies on this too.
        const int heightBefore = node->mHeight;
        const int balance = HeightOf(node->mLeft) - HeightOf(node->mRight);
        // A balance beyond one means the taller side is at least two high, so
        // the child taken below exists.
        if (balance > 1) {
            // NOLINTNEXTLINE(clang-analyzer-core.NullDereference): see above
            if (HeightOf(node->mLeft->mLeft) < HeightOf(node->mLeft->mRight)) {
                // The inner grandchild is taller, so one rotation would only move the imbalance to
                // the other side. Inserting 3, 1, 2 comes here: 1 rotates left, then 3 rotates
                // right, leaving 2 on top. Equal heights, possible after a removal, need just the
                // single rotation.
                RotateLeft(node->mLeft);
            }
            node = RotateRight(node);
        } else if (balance < -1) {
            // NOLINTNEXTLINE(clang-analyzer-core.NullDereference): see above
            if (HeightOf(node->mRight->mRight) < HeightOf(node->mRight->mLeft)) {
                RotateRight(node->mRight);
            }
            node = RotateLeft(node);
        } else {
            UpdateHeight(node);
        }
        if (node->mHeight == heightBefore) return;
        node = parent;
    }
}

void KYRUtAvlTree::Unlink(Node* node) noexcept {
    // Nodes are relinked, never given each other's items: every other node,
    // and so every cursor on another item, keeps its item.
    Node* parent = node->mParent;
    // The lowest node whose subtree lost height; null when a root with at most one child goes, and
    // then there is nothing to rebalance.
    Node* rebalanceFrom;
    if (!node->mLeft || !node->mRight) {
        Node* child = node->mLeft ? node->mLeft : node->mRight;
        if (child) child->mParent = parent;
        ReplaceChild(parent, node, child);
        rebalanceFrom = parent;
    } else {
        // The successor, which has no left child, takes the node's place.
        Node* successor = Node::Leftmost(node->mRight);
        if (successor->mParent == node) {
            rebalanceFrom = successor;
        } else {
            // The successor leaves its old parent's left side, so the climb starts there. Removing
            // 2 from 2 (1, 4 (3, 5)) lifts 3 and starts at 4.
            rebalanceFrom = successor->mParent;
            rebalanceFrom->mLeft = successor->mRight;
            if (successor->mRight) successor->mRight->mParent = rebalanceFrom;
            successor->mRight = node->mRight;
            node->mRight->mParent = successor;
        }
        successor->mLeft = node->mLeft;
        node->mLeft->mParent = successor;
        successor->mParent = parent;
        // Taking over the old height lets RebalanceUpFrom compare this place with what it was
        // before the removal; the successor's own height could stop the climb too early.
        successor->mHeight = node->mHeight;
        ReplaceChild(parent, node, successor);
    }
    --mSize;
    RebalanceUpFrom(rebalanceFrom);
}

bool KYRUtAvlTree::CheckInvariants() const {
    // In-order walk through the parent links, checking each node locally: with
    // every stored height consistent with its children's, all heights are right.
    if (mRoot && mRoot->mParent) return false;
    std::size_t count = 0;
    const Node* previous = nullptr;
    for (const Node* node = FirstNode(); node;) {
        // Ends a walk that meets more nodes than mSize; the final comparison catches one that
        // meets fewer.
        if (++count > mSize) return false;
        for (const Node* child : {node->mLeft, node->mRight}) {
            if (child && child->mParent != node) return false;
        }
        const int left = HeightOf(node->mLeft);
        const int right = HeightOf(node->mRight);
        if (node->mHeight != 1 + (left > right ? left : right)) return false;
        if (left - right > 1 || right - left > 1) return false;
        // Neighbours must be strictly ascending, so two equal items fail as well.
        if (previous && mCompare(previous->mItem, node->mItem) >= 0) return false;
        previous = node;
        node = Node::Successor(node);
    }
    return count == mSize;
}
