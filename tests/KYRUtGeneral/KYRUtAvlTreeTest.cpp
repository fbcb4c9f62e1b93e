/*
 * Exercises a tree that stores pointers to ints owned by the test, together with the cursors that
 * walk it. The fixture pairs one tree with a pool whose addresses serve as item identity, so
 * checks can compare pointers rather than values. Items enter through InsertItem, are found again
 * through bounds, lookups and cursors, and leave through RemoveItem or DeleteItems, which report
 * them to a routine that the test passes in. A long random run is compared with std::set, and
 * smaller tests pin down edges, node stability and detached cursors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "KYRUtAvlTree.h"
#include "KYRUtAvlTreeCursor.h"

namespace {

// Compares with < instead of subtracting, since a difference of two ints can overflow. The tree
// knows equality only as a result of 0, which is why a local int can find a pool item.
int CompareInts(const void* left, const void* right) {
    const int a = *static_cast<const int*>(left);
    const int b = *static_cast<const int*>(right);
    return a < b ? -1 : (b < a ? 1 : 0);
}

int ItemValue(const void* item) { return *static_cast<const int*>(item); }

// A tree over a fixed pool of ints 0..size-1; item i is &mPool[i], so a test
// can tell a stored item from an equal probe.
class AvlTreeTest : public ::testing::Test {
protected:
    // Value and index agree for the whole pool, and the vector is never resized afterwards, so the
    // addresses held by the tree stay valid throughout a test.
    AvlTreeTest() : mPool(1000) { std::iota(mPool.begin(), mPool.end(), 0); }

    void* Item(int value) { return &mPool[value]; }
    // Whether the item was new; either way the cursor must stand on it.
    bool Insert(int value) {
        const std::size_t before = mTree.Size();
        // Compares addresses, so a tree that stood on some other equal int would fail here.
        EXPECT_EQ(mTree.InsertItem(Item(value)).GetItem(), Item(value));
        // The size grows only for a new item; inserting a value twice gives true, then false.
        return mTree.Size() > before;
    }

    std::vector<int> Walk() const {
        std::vector<int> values;
        KYRUtAvlTreeCursor cursor(mTree);
        // The end position has a tree but no node, so a null Node() ends the walk, at once for an
        // empty tree.
        for (cursor.ResetOnFirstItem(); cursor.Node(); cursor.Increment()) {
            values.push_back(ItemValue(cursor.GetItem()));
        }
        return values;
    }

    std::vector<int> mPool;
    KYRUtAvlTree mTree{&CompareInts};
};

// Records every call of an item routine.
struct Visit {
    const KYRUtAvlTreeNode* node;
    void* item;
};

// The tree hands `data` through untouched, so it must point to a std::vector<Visit>.
void RecordVisit(KYRUtAvlTreeNode* node, void* item, void* data) {
    static_cast<std::vector<Visit>*>(data)->push_back({node, item});
}

TEST_F(AvlTreeTest, MatchesAnOrderedSetThroughLongRandomRuns) {
    // A fixed seed lets a failing step number be reached again by running the test once more.
    std::mt19937 random(20240611u);
    std::uniform_int_distribution<int> value(0, static_cast<int>(mPool.size()) - 1);
    std::set<int> model;
    for (int step = 0; step < 20000; ++step) {
        const int v = value(random);
        // Grow for the first half of the run, then mostly shrink.
        const bool insert = (random() % 100) < (step < 10000 ? 65u : 35u);
        // A copy outside the pool, so removal and lookups have to succeed by comparison and cannot
        // rely on the address.
        int probe = v;
        if (insert) {
            EXPECT_EQ(Insert(v), model.insert(v).second) << "step " << step;
        } else {
            EXPECT_EQ(mTree.RemoveItem(&probe, nullptr, nullptr), model.erase(v) == 1)
                << "step " << step;
        }
        // Asserted at each step, so the run stops at the first operation that breaks the tree
        // instead of reporting its later effects.
        ASSERT_TRUE(mTree.CheckInvariants()) << "step " << step;
        ASSERT_EQ(mTree.Size(), model.size());

        probe = value(random);
        // The two bounds differ only when the probe is present: with 10 and 20 stored, probe 10
        // gives 10 and 20, while probe 15 gives 20 twice.
        const auto lower = model.lower_bound(probe);
        const auto upper = model.upper_bound(probe);
        KYRUtAvlTreeCursor cursor(mTree);
        // A null bound puts the cursor at the end position, where GetItem gives null, so the check
        // below covers both outcomes.
        cursor.ResetOnNode(mTree.LowerBound(&probe));
        EXPECT_EQ(cursor.GetItem(), lower == model.end() ? nullptr : Item(*lower));
        cursor.ResetOnNode(mTree.UpperBound(&probe));
        EXPECT_EQ(cursor.GetItem(), upper == model.end() ? nullptr : Item(*upper));
        EXPECT_EQ(mTree.LookForItem(&probe), model.count(probe) ? Item(probe) : nullptr);
        cursor.ResetOnItem(&probe);
        EXPECT_EQ(cursor.GetItem(), model.count(probe) ? Item(probe) : nullptr);

        // A full walk costs time linear in the size, so it runs at 40 of the 20000 steps.
        if (step % 500 == 0) {
            ASSERT_EQ(Walk(), std::vector<int>(model.begin(), model.end())) << "step " << step;
        }
    }
}

TEST_F(AvlTreeTest, SortedInsertionsStayBalanced) {
    // Ascending input would turn an unbalanced search tree into a list, which makes it a hard case
    // for rebalancing.
    for (int v = 0; v < 1000; ++v) ASSERT_TRUE(Insert(v));
    EXPECT_TRUE(mTree.CheckInvariants());
    // Removes 999, 997 and so on down to 1, which leaves the 500 even values.
    for (int v = 999; v >= 0; v -= 2) {
        int probe = v;
        ASSERT_TRUE(mTree.RemoveItem(&probe, nullptr, nullptr));
    }
    EXPECT_TRUE(mTree.CheckInvariants());
    EXPECT_EQ(mTree.Size(), 500u);
}

TEST_F(AvlTreeTest, InsertingAnEqualItemKeepsTheStoredOne) {
    ASSERT_TRUE(Insert(7));
    int duplicate = 7;
    // The cursor must stand on the pool's 7, not on the local one, even though the two compare
    // equal.
    const KYRUtAvlTreeCursor cursor = mTree.InsertItem(&duplicate);
    EXPECT_EQ(cursor.GetItem(), Item(7));
    EXPECT_EQ(cursor.Tree(), &mTree);
    EXPECT_EQ(mTree.Size(), 1u);
}

TEST_F(AvlTreeTest, BoundsAtTheEdges) {
    for (int v : {10, 20, 30}) Insert(v);
    struct Case {
        int probe;
        const int* lower;  // null: none
        const int* upper;
    };
    // With 10, 20 and 30 stored, probe 30 has itself as lower bound and nothing above it, and 31
    // is past both.
    const Case cases[] = {
        {5, &mPool[10], &mPool[10]}, {10, &mPool[10], &mPool[20]}, {15, &mPool[20], &mPool[20]},
        {30, &mPool[30], nullptr},   {31, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        int probe = c.probe;
        KYRUtAvlTreeCursor cursor(mTree);
        cursor.ResetOnNode(mTree.LowerBound(&probe));
        EXPECT_EQ(cursor.GetItem(), c.lower) << "lower bound of " << c.probe;
        cursor.ResetOnNode(mTree.UpperBound(&probe));
        EXPECT_EQ(cursor.GetItem(), c.upper) << "upper bound of " << c.probe;
    }
    const KYRUtAvlTree empty(&CompareInts);
    int probe = 0;
    EXPECT_EQ(empty.LowerBound(&probe), nullptr);
    EXPECT_EQ(empty.UpperBound(&probe), nullptr);
}

// Removing an item must never move another item to a different node: the
// container tells iterators apart by node, and cursors keep standing on theirs.
TEST_F(AvlTreeTest, NodesKeepTheirItemsWhileOthersComeAndGo) {
    std::vector<KYRUtAvlTreeCursor> cursors;
    for (int v = 0; v < 300; ++v) cursors.push_back(mTree.InsertItem(Item(v)));

    std::vector<int> order(300);
    std::iota(order.begin(), order.end(), 0);
    // `order` is a permutation, so the loop below removes each chosen value exactly once.
    std::shuffle(order.begin(), order.end(), std::mt19937(7u));
    std::vector<bool> removed(300, false);
    for (int i = 0; i < 200; ++i) {
        const int v = order[i];
        std::vector<Visit> visits;
        ASSERT_TRUE(mTree.RemoveItem(Item(v), &RecordVisit, &visits));
        ASSERT_EQ(visits.size(), 1u);
        // The cursor was taken at insertion, so a match shows that the item never changed nodes
        // through all earlier removals.
        EXPECT_EQ(visits[0].node, cursors[v].Node()) << "removing " << v;
        EXPECT_EQ(visits[0].item, Item(v));
        removed[v] = true;
        if (i % 20 == 0) {  // some come back, on a new node
            // The old cursor stood on the node just removed; it has to be replaced before the
            // final loop reads through it. This happens for i = 0, 20, up to 180, so 10 of the 200
            // removed items return and 110 are left at the end.
            cursors[v] = mTree.InsertItem(Item(v));
            removed[v] = false;
        }
    }
    for (int v = 0; v < 300; ++v) {
        if (!removed[v]) {
            EXPECT_EQ(cursors[v].GetItem(), Item(v));
        }
    }
    ASSERT_TRUE(mTree.CheckInvariants());
}

TEST_F(AvlTreeTest, RemovingAnAbsentItemCallsNothing) {
    Insert(1);
    int probe = 2;
    std::vector<Visit> visits;
    EXPECT_FALSE(mTree.RemoveItem(&probe, &RecordVisit, &visits));
    EXPECT_TRUE(visits.empty());
    EXPECT_EQ(mTree.Size(), 1u);
}

TEST_F(AvlTreeTest, DeleteItemsVisitsEveryItemOnceAndEmptiesTheTree) {
    std::vector<const KYRUtAvlTreeNode*> nodes;
    // Values go up in steps of 3, so the node of value v is at index v / 3; value 9, for example,
    // is at index 3.
    for (int v = 0; v < 1000; v += 3) nodes.push_back(mTree.InsertItem(Item(v)).Node());
    std::vector<Visit> visits;
    mTree.DeleteItems(&RecordVisit, &visits);

    EXPECT_EQ(mTree.Size(), 0u);
    EXPECT_TRUE(Walk().empty());
    ASSERT_EQ(visits.size(), nodes.size());
    std::vector<int> visited;
    for (const Visit& visit : visits) {
        visited.push_back(ItemValue(visit.item));
        EXPECT_EQ(visit.node, nodes[ItemValue(visit.item) / 3]);
    }
    // Sorting first leaves the order in which DeleteItems visits the items open.
    std::sort(visited.begin(), visited.end());
    std::vector<int> expected;
    for (int v = 0; v < 1000; v += 3) expected.push_back(v);
    EXPECT_EQ(visited, expected);

    // The emptied tree is fully usable again.
    Insert(5);
    EXPECT_EQ(Walk(), std::vector<int>{5});
}

TEST(AvlTree, DeletesAHugeTreeWithoutDeepRecursion) {
    std::vector<int> pool(200000);
    std::iota(pool.begin(), pool.end(), 0);
    // Declared after the pool and so destroyed before it, while the ints that its items point to
    // still exist.
    KYRUtAvlTree tree(&CompareInts);
    for (int& v : pool) tree.InsertItem(&v);
    std::size_t visits = 0;
    // The lambda captures nothing, so it converts to a plain function pointer, and the count has
    // to travel through `data`.
    tree.DeleteItems(
        [](KYRUtAvlTreeNode*, void*, void* data) { ++*static_cast<std::size_t*>(data); }, &visits);
    EXPECT_EQ(visits, pool.size());
    // A tree destroyed with items still in it frees its nodes and leaves the
    // items alone (the leak checker watches this one).
    for (int& v : pool) tree.InsertItem(&v);
}

TEST_F(AvlTreeTest, CursorPositions) {
    for (int v : {3, 1, 2}) Insert(v);

    KYRUtAvlTreeCursor cursor(&mTree);
    EXPECT_EQ(cursor.Tree(), &mTree);
    EXPECT_EQ(cursor.Node(), nullptr);
    cursor.Increment();  // at the end position it stays there
    EXPECT_EQ(cursor.Node(), nullptr);
    EXPECT_EQ(cursor.Tree(), &mTree);

    cursor.ResetOnFirstItem();
    EXPECT_EQ(cursor.GetItem(), Item(1));
    KYRUtAvlTreeCursor copy = cursor;
    cursor.Increment();
    EXPECT_EQ(copy.GetItem(), Item(1));
    EXPECT_EQ(cursor.GetItem(), Item(2));
    copy = cursor;
    EXPECT_EQ(copy.Node(), cursor.Node());
    // The first step goes from 2 to 3 and the second from 3 to the end, where the cursor keeps its
    // tree.
    cursor.Increment();
    cursor.Increment();
    EXPECT_EQ(cursor.Node(), nullptr);
    EXPECT_EQ(cursor.Tree(), &mTree);
    // A cursor at the end can be put back on a node, because it still knows its tree.
    cursor.ResetOnNode(copy.Node());
    EXPECT_EQ(cursor.GetItem(), Item(2));
    cursor.ResetOnNode(nullptr);
    EXPECT_EQ(cursor.GetItem(), nullptr);

    const KYRUtAvlTree empty(&CompareInts);
    KYRUtAvlTreeCursor onEmpty(empty);
    onEmpty.ResetOnFirstItem();
    EXPECT_EQ(onEmpty.Node(), nullptr);
    EXPECT_EQ(onEmpty.Tree(), &empty);
}

TEST_F(AvlTreeTest, ADetachedCursorStaysDetached) {
    Insert(1);
    // A null tree is what marks a cursor as detached; at the end position only the node is null.
    KYRUtAvlTreeCursor cursor(static_cast<const KYRUtAvlTree*>(nullptr));
    int probe = 1;
    cursor.ResetOnFirstItem();
    cursor.ResetOnItem(&probe);
    // The node is a real one, holding 1, yet the cursor must not take it, since it has no tree.
    cursor.ResetOnNode(mTree.LowerBound(&probe));
    cursor.Increment();
    EXPECT_EQ(cursor.Tree(), nullptr);
    EXPECT_EQ(cursor.Node(), nullptr);
    EXPECT_EQ(cursor.GetItem(), nullptr);

    // Assigning a detached cursor detaches a cursor that stood on an item.
    KYRUtAvlTreeCursor onItem(mTree);
    onItem.ResetOnFirstItem();
    onItem = cursor;
    EXPECT_EQ(onItem.Tree(), nullptr);
    EXPECT_EQ(onItem.GetItem(), nullptr);
}

}  // namespace
