#ifndef KYRUT_AVL_TREE_H
#define KYRUT_AVL_TREE_H

#include <cstddef>

#include "KYRUtAvlTreeCursor.h"
#include "KYRUtAvlTreeNode.h"
#include "KYRUtNodeArena.h"

// A height-balanced binary search tree of untyped items, ordered by the
// comparison routine given at construction. The tree stores item pointers and
// owns only its nodes: items are never copied, freed or touched except through
// the comparison routine and the item routines handed to RemoveItem and
// DeleteItems. Insert, remove, look-up and the bounds take O(log n) comparisons;
// nothing recurses, so no tree depth can exhaust the stack.
//
// A comparison routine gives a negative, zero or positive value as its first
// item orders before, the same as or after its second; zero means the same key.
// Probes handed to look-ups are only passed to the routine, never stored.
//
// A tree may keep its items inside its nodes: built with an item room, every
// node has that many bytes after it for its item, and node and item come from
// one slot of the tree's arena, so that a descent reads both from one cache
// line where they fit in 64 bytes. The caller takes room from NewItemRoom,
// builds its item there and inserts that; once the item has left the tree
// (the item routine destroys it in place, never frees it), its room goes
// with its node.
class KYRUtAvlTree {
public:
    using CompareRoutine = int (*)(const void* left, const void* right);
    // Called once for each item leaving the tree, with the item's node (already
    // out of the tree, freed right after the call), the item and the caller's
    // data. Must not raise. An item in its node's room is destroyed there by
    // the routine and never freed.
    using ItemRoutine = void (*)(KYRUtAvlTreeNode* node, void* item, void* data);

    // Items of their own anywhere when `itemRoom` is 0; else every item lives
    // in the room of its node, `itemRoom` bytes aligned for any object.
    explicit KYRUtAvlTree(CompareRoutine compare, std::size_t itemRoom = 0) noexcept;
    KYRUtAvlTree(const KYRUtAvlTree&) = delete;
    KYRUtAvlTree& operator=(const KYRUtAvlTree&) = delete;
    // Frees the nodes still there; their items are left to their owner.
    ~KYRUtAvlTree();

    // The stored item that compares equal to `probe`, or null.
    void* LookForItem(void* probe) const;

    // Stores `item` in order and gives a cursor on it. When an equal item is
    // already stored, nothing is inserted and the cursor stands on that item.
    // In a tree with item room, `item` must lie in room from NewItemRoom; it
    // then allocates nothing, and room not inserted stays the caller's.
    KYRUtAvlTreeCursor InsertItem(void* item);

    // Room for one item of a tree built with item room, uninitialised;
    // raises std::bad_alloc. Not yet in the tree: InsertItem puts it there,
    // FreeItemRoom gives it back.
    void* NewItemRoom();
    // Gives back room from NewItemRoom that holds no item and is not in the tree.
    void FreeItemRoom(void* room) noexcept;

    // Takes the item that compares equal to `item` out of the tree and calls
    // `routine` (when not null) with its node, the stored item and `data`.
    // Gives false, calling nothing, when there is no such item.
    bool RemoveItem(void* item, ItemRoutine routine, void* data);

    // Empties the tree, calling `routine` (when not null) once for every item.
    void DeleteItems(ItemRoutine routine, void* data);

    // The first node whose item does not order before `probe`, or null.
    const KYRUtAvlTreeNode* LowerBound(void* probe) const;
    // The first node whose item orders after `probe`, or null.
    const KYRUtAvlTreeNode* UpperBound(void* probe) const;

    // The first node in order whose item `reached` gives true for, or null.
    // `reached(const void* item)` must give false up to some item and true
    // from there on, as "does not order before the key" does. It is called
    // once per level and inlined with the descent, so a typed caller looks up
    // with its key's own less-than, with no probe item and no call through
    // the comparison routine.
    template <class Reached>
    const KYRUtAvlTreeNode* FirstNodeWhere(const Reached& reached) const {
        const Node* bound = nullptr;
        for (const Node* node = mRoot; node;) {
            // Both children are fetched while the item is compared, so the
            // next node is on its way whichever side the comparison picks.
            // Never page zero: on some processors that costs a page walk.
            if (node->mLeft) __builtin_prefetch(node->mLeft);
            if (node->mRight) __builtin_prefetch(node->mRight);
            if (reached(static_cast<const void*>(node->mItem))) {
                bound = node;
                node = node->mLeft;
            } else {
                node = node->mRight;
            }
        }
        return bound;
    }

    std::size_t Size() const noexcept { return mSize; }

    // Verifies order, parent links, stored heights, balance and size; for tests.
    bool CheckInvariants() const;

private:
    friend class KYRUtAvlTreeCursor;
    using Node = KYRUtAvlTreeNode;

    // Where a node's item room starts, from the node's own address.
    static constexpr std::size_t kItemOffset = (sizeof(Node) + alignof(std::max_align_t) - 1) /
                                               alignof(std::max_align_t) *
                                               alignof(std::max_align_t);

    static int HeightOf(const Node* node) noexcept { return node ? node->mHeight : 0; }
    void FreeNode(Node* node) noexcept;
    static void UpdateHeight(Node* node) noexcept;

    const Node* FindNode(const void* probe) const;
    const Node* FirstNode() const noexcept;
    void ReplaceChild(Node* parent, Node* oldChild, Node* newChild) noexcept;
    Node* RotateLeft(Node* top) noexcept;
    Node* RotateRight(Node* top) noexcept;
    void RebalanceUpFrom(Node* node) noexcept;
    void Unlink(Node* node) noexcept;

    CompareRoutine mCompare;
    std::size_t mItemRoom;
    KYRUtNodeArena mArena;  // every node, with its item room
    Node* mRoot = nullptr;
    std::size_t mSize = 0;
};

#endif
