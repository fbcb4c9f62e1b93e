#ifndef KYRUT_TREE_H
#define KYRUT_TREE_H

#include <cstddef>
#include <memory>
#include <new>

#include "KYRUtAvlTree.h"
#include "KYRUtAvlTreeCursor.h"
#include "KYRUtIteratorTracker.h"
#include "KYRUtTrackedIterator.h"
#include "KYRUtTreeCore.h"

// An ordered container whose iterators are tracked. Every iterator made from a
// container registers with it; when an item goes away (Erase, Clear, or the
// container's destruction) each registered iterator standing on it is
// detached. A detached iterator can still be compared, copied and destroyed,
// but reaching its item raises KYRUtError KYRUT_E_DETACHED_ITERATOR instead of
// reading freed memory.
//
// The container owns its items, each built in the room of its tree node, and
// never calls anything on a value except its destructor: a value holding a reference lets go of it
// without releasing it, so whoever owns such references releases them first.
// Each iterator must be destroyed before its container. One thread at a time.
//
// Nothing here may define a static object: an instance of this template must
// not keep the library that instantiates it from unloading.

template <class Item>
class KYRUtTree;

// A read-only iterator: on an item, at the end position (its item is null, and
// -> gives null), or detached. ++ moves to the next item in order, from the
// last to the end position; at the end position or when detached it stays.
template <class Item>
class KYRUtTreeConstIterator : public KYRUtTrackedIterator {
public:
    // Stands where `cursor` stands; registers with `owner` when it is not null.
    KYRUtTreeConstIterator(const KYRUtAvlTreeCursor& cursor, KYRUtTree<Item>* owner) noexcept
        : mCursor(cursor), mOwner(owner) {
        Register();
    }
    KYRUtTreeConstIterator(const KYRUtTreeConstIterator& other) noexcept
        : KYRUtTrackedIterator(), mCursor(other.mCursor), mOwner(other.mOwner) {
        Register();
    }
    KYRUtTreeConstIterator& operator=(const KYRUtTreeConstIterator&) = delete;
    ~KYRUtTreeConstIterator() override {
        if (mOwner) mOwner->mTracker.RemoveIterator(this);
    }

    // Forgets the owner: the iterator no longer unregisters, nor do its copies register.
    void Detach() noexcept override { mOwner = nullptr; }

    // Same tree and same item; a detached iterator equals only detached ones.
    bool operator==(const KYRUtTreeConstIterator& other) const noexcept {
        return mCursor.Tree() == other.mCursor.Tree() &&
               mCursor.GetItem() == other.mCursor.GetItem();
    }
    bool operator!=(const KYRUtTreeConstIterator& other) const noexcept {
        return !(*this == other);
    }

    const Item& operator*() const { return *CheckedItem(); }
    const Item* operator->() const { return CheckedItem(); }

    KYRUtTreeConstIterator& operator++() noexcept {
        mCursor.Increment();
        return *this;
    }

protected:
    Item* CheckedItem() const {
        CheckAttached();
        return static_cast<Item*>(mCursor.GetItem());
    }

private:
    friend class KYRUtTree<Item>;

    void Register() noexcept {
        if (mOwner) mOwner->mTracker.AddIterator(this);
    }
    void CheckAttached() const {
        if (!mCursor.Tree()) KYRUtTreeCore::RaiseDetachedIterator();
    }

    KYRUtAvlTreeCursor mCursor;
    KYRUtTree<Item>* mOwner;  // not owned; null for an untracked iterator
};

// The iterator that Begin, End and Find give and Erase takes; the item can be
// changed through it, but never its key.
template <class Item>
class KYRUtTreeIterator : public KYRUtTreeConstIterator<Item> {
public:
    using KYRUtTreeConstIterator<Item>::KYRUtTreeConstIterator;

    Item& operator*() const { return *this->CheckedItem(); }
    Item* operator->() const { return this->CheckedItem(); }

    KYRUtTreeIterator& operator++() noexcept {
        KYRUtTreeConstIterator<Item>::operator++();
        return *this;
    }
};

// The container, generic over the item type and ordered by the comparison
// routine given to its constructor. Whoever inserts an item into mTree builds
// it in room from mTree.NewItemRoom; it dies only through DestroyItem.
template <class Item>
class KYRUtTree {
public:
    explicit KYRUtTree(KYRUtAvlTree::CompareRoutine compare)
        : mTree(compare, sizeof(Item)), mEndCursor(&mTree), mConstEnd(nullptr), mEnd(nullptr) {
        static_assert(alignof(Item) <= alignof(std::max_align_t), "item room is max-aligned");
        // Should the second end iterator fail, the first goes again.
        std::unique_ptr<KYRUtTreeConstIterator<Item>> constEnd(
            new KYRUtTreeConstIterator<Item>(mEndCursor, this));
        mEnd = new KYRUtTreeIterator<Item>(mEndCursor, this);
        mConstEnd = constEnd.release();
    }
    KYRUtTree(const KYRUtTree&) = delete;
    KYRUtTree& operator=(const KYRUtTree&) = delete;
    virtual ~KYRUtTree() {
        Clear();
        delete mConstEnd;
        mConstEnd = nullptr;
        delete mEnd;
        mEnd = nullptr;
    }

    // On the first item in order; equal to End() when the container is empty.
    KYRUtTreeIterator<Item> Begin() {
        KYRUtTreeIterator<Item> first(KYRUtAvlTreeCursor(mTree), this);
        first.mCursor.ResetOnFirstItem();
        return first;
    }

    KYRUtTreeIterator<Item> End() { return KYRUtTreeIterator<Item>(*mEnd); }

    // Removes the item `position` stands on, detaching every iterator on it;
    // nothing at the end position. A detached `position` raises and removes nothing.
    void Erase(KYRUtTreeIterator<Item> position) {
        if (position == End()) return;
        position.CheckAttached();
        mTree.RemoveItem(position.mCursor.GetItem(), &DestroyItem, this);
    }

    // Removes every item, detaching every iterator on one.
    void Clear() noexcept {
        InvalidateAllIterators();
        mTree.DeleteItems(&DestroyItem, this);
    }

protected:
    // How items die: first the iterators on the item's node are detached (when
    // `data` names the container), then the item is destroyed; its room goes
    // with its node.
    static void DestroyItem(KYRUtAvlTreeNode* node, void* item, void* data) noexcept {
        if (data) static_cast<KYRUtTree*>(data)->InvalidateIteratorsOnNode(node);
        static_cast<Item*>(item)->~Item();
    }

    void InvalidateAllIterators() noexcept {
        KYRUtTreeCore::InvalidateIterators(mTracker, &CursorOf, nullptr);
    }
    void InvalidateIteratorsOnNode(const KYRUtAvlTreeNode* node) noexcept {
        KYRUtTreeCore::InvalidateIterators(mTracker, &CursorOf, node);
    }

    KYRUtAvlTree mTree;
    KYRUtAvlTreeCursor mEndCursor;            // at the end position, always
    KYRUtTreeConstIterator<Item>* mConstEnd;  // owned
    KYRUtTreeIterator<Item>* mEnd;            // owned; End() copies it
    KYRUtIteratorTracker mTracker;

private:
    friend class KYRUtTreeConstIterator<Item>;

    // Every iterator in mTracker is one of ours.
    static KYRUtAvlTreeCursor& CursorOf(KYRUtTrackedIterator* iterator) noexcept {
        return static_cast<KYRUtTreeConstIterator<Item>*>(iterator)->mCursor;
    }
};

// One entry of a KYRUtTreeMap. The key is fixed for the item's life, since the
// item's place in the tree depends on it.
template <class Key, class Value>
struct KYRUtTreeMapItem {
    explicit KYRUtTreeMapItem(const Key& key) : mKey(key), mValue() {}

    const Key mKey;
    Value mValue;
};

// An ordered map with unique keys, ascending by the key's operator<, which
// must give non-zero exactly when the left key orders first and be a strict
// total order. Keys are copied in only for new items: look-ups compare the
// given key with the stored ones in place. Values start default-constructed.
template <class Key, class Value>
class KYRUtTreeMap : public KYRUtTree<KYRUtTreeMapItem<Key, Value>> {
public:
    using Item = KYRUtTreeMapItem<Key, Value>;
    using Iterator = KYRUtTreeIterator<Item>;

    KYRUtTreeMap() : KYRUtTree<Item>(&CompareItems) {}

    // On the item with `key`; equal to End() when there is none.
    Iterator Find(const Key& key) {
        KYRUtAvlTreeCursor cursor(this->mTree);
        LocateItem(key, cursor);
        return Iterator(cursor, this);
    }

    // The value under `key`, or null when there is none. It makes no
    // iterator, so it costs only the descent; the value stays valid until its
    // item is removed. `key` may be of any type that the key's less-than
    // orders against keys both ways, consistently with the keys' own order.
    template <class Probe>
    Value* FindValue(const Probe& key) {
        KYRUtAvlTreeCursor cursor(this->mTree);
        cursor.ResetOnNode(FindNode(key));
        Item* item = static_cast<Item*>(cursor.GetItem());
        return item ? &item->mValue : nullptr;
    }

    // The value under `key`, inserted default-constructed when there is none.
    // Iterators stay where they are.
    Value& operator[](const Key& key) {
        if (Value* value = FindValue(key)) return *value;
        void* room = this->mTree.NewItemRoom();
        Item* item = nullptr;
        try {
            item = new (room) Item(key);
            this->mTree.InsertItem(item);
        } catch (...) {
            if (item) item->~Item();
            this->mTree.FreeItemRoom(room);
            throw;
        }
        return item->mValue;
    }

    // Put `cursor`, which must be on this map's tree, on the item with `key`,
    // on the first item not before `key`, or on the first item after `key`;
    // at the end position when there is none.
    virtual void LocateItem(const Key& key, KYRUtAvlTreeCursor& cursor) const {
        cursor.ResetOnNode(FindNode(key));
    }
    virtual void LocateLowerBound(const Key& key, KYRUtAvlTreeCursor& cursor) const {
        cursor.ResetOnNode(LowerBoundNode(key));
    }
    virtual void LocateUpperBound(const Key& key, KYRUtAvlTreeCursor& cursor) const {
        cursor.ResetOnNode(this->mTree.FirstNodeWhere(
            [&key](const void* item) { return bool(key < KeyOf(item)); }));
    }

private:
    static const Key& KeyOf(const void* item) { return static_cast<const Item*>(item)->mKey; }

    template <class Probe>
    const KYRUtAvlTreeNode* LowerBoundNode(const Probe& key) const {
        return this->mTree.FirstNodeWhere(
            [&key](const void* item) { return !(KeyOf(item) < key); });
    }

    // The lower bound is the item with `key` unless `key` orders before it:
    // one less-than per level and one more at the end, as in a binary search.
    template <class Probe>
    const KYRUtAvlTreeNode* FindNode(const Probe& key) const {
        const KYRUtAvlTreeNode* bound = LowerBoundNode(key);
        KYRUtAvlTreeCursor cursor(this->mTree);
        cursor.ResetOnNode(bound);
        return bound && !(key < KeyOf(cursor.GetItem())) ? bound : nullptr;
    }

    // Insertion orders items by key alone, with the same less-than.
    static int CompareItems(const void* left, const void* right) {
        const Key& leftKey = KeyOf(left);
        const Key& rightKey = KeyOf(right);
        if (leftKey < rightKey) return -1;
        if (rightKey < leftKey) return 1;
        return 0;
    }
};

#endif
