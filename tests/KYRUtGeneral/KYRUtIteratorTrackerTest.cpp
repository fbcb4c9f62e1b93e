/*
 * Exercises the registry that lets a container reach the iterators standing on it. Probe counts
 * its Detach calls, and Registered and Holds read a tracker's contents through the same FirstIter
 * and NextIter walk that other code would use. The tests add and remove probes, then check which
 * ones are left and in what order. They also cover both lifetimes: an iterator that dies before
 * its tracker, and a tracker that dies before its iterators.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "KYRUtIteratorTracker.h"
#include "KYRUtTrackedIterator.h"

namespace {

class Probe : public KYRUtTrackedIterator {
public:
    void Detach() noexcept override { ++mDetachCalls; }
    int mDetachCalls = 0;
};

// Returns the tracker's own walk order, so tests can compare against it without assuming whether
// new iterators go to the front or the back.
std::vector<KYRUtTrackedIterator*> Registered(const KYRUtIteratorTracker& tracker) {
    std::vector<KYRUtTrackedIterator*> iterators;
    for (auto* it = tracker.FirstIter(); it; it = tracker.NextIter(it)) iterators.push_back(it);
    return iterators;
}

bool Holds(const KYRUtIteratorTracker& tracker, const KYRUtTrackedIterator* iterator) {
    const auto all = Registered(tracker);
    return std::find(all.begin(), all.end(), iterator) != all.end();
}

class IteratorTrackerTest : public ::testing::Test {
protected:
    void AddAll() {
        for (Probe& probe : mProbes) mTracker.AddIterator(&probe);
    }

    // Members are destroyed in reverse order, so the probes go first and can still leave a living
    // tracker.
    KYRUtIteratorTracker mTracker;
    Probe mProbes[4];
};

TEST_F(IteratorTrackerTest, RemovalLeavesTheOthersInTheirOrder) {
    EXPECT_EQ(mTracker.FirstIter(), nullptr);
    AddAll();
    auto order = Registered(mTracker);
    ASSERT_EQ(order.size(), 4u);
    for (const Probe& probe : mProbes) EXPECT_TRUE(Holds(mTracker, &probe));

    // The middle, the first, then the last.
    for (KYRUtTrackedIterator* gone : {order[1], order[0], order[3]}) {
        // The list of three pointers is built before the loop starts, so erasing from `order` does
        // not shift which iterators are removed.
        mTracker.RemoveIterator(gone);
        order.erase(std::find(order.begin(), order.end(), gone));
        EXPECT_EQ(Registered(mTracker), order);
    }
    // Only the original third iterator is left, now at index 0.
    mTracker.RemoveIterator(order[0]);
    EXPECT_EQ(mTracker.FirstIter(), nullptr);
}

TEST_F(IteratorTrackerTest, RemovingAnUnregisteredIteratorDoesNothing) {
    mTracker.AddIterator(&mProbes[0]);
    mTracker.AddIterator(&mProbes[1]);
    const auto before = Registered(mTracker);

    mTracker.RemoveIterator(&mProbes[2]);  // never registered
    EXPECT_EQ(Registered(mTracker), before);

    KYRUtIteratorTracker other;
    other.AddIterator(&mProbes[3]);
    // Membership is judged per tracker: the probe is registered, but this tracker must neither
    // drop it nor disturb its own list.
    mTracker.RemoveIterator(&mProbes[3]);  // registered elsewhere
    EXPECT_EQ(Registered(mTracker), before);
    EXPECT_TRUE(Holds(other, &mProbes[3]));

    mTracker.RemoveIterator(&mProbes[0]);
    mTracker.RemoveIterator(&mProbes[0]);  // a second time
    EXPECT_EQ(Registered(mTracker), std::vector<KYRUtTrackedIterator*>{&mProbes[1]});
}

TEST_F(IteratorTrackerTest, AddingTwiceRegistersOnceAndAnotherTrackerTakesItOver) {
    mTracker.AddIterator(&mProbes[0]);
    mTracker.AddIterator(&mProbes[0]);
    EXPECT_EQ(Registered(mTracker).size(), 1u);

    KYRUtIteratorTracker other;
    // An iterator is in at most one tracker, so this second registration also has to take it out
    // of the first.
    other.AddIterator(&mProbes[0]);
    EXPECT_EQ(mTracker.FirstIter(), nullptr);
    EXPECT_TRUE(Holds(other, &mProbes[0]));
}

TEST_F(IteratorTrackerTest, AWalkCanRemoveAsItGoes) {
    AddAll();
    int visited = 0;
    for (KYRUtTrackedIterator* it = mTracker.FirstIter(); it;) {
        // The successor is fetched while `it` is still registered, because removal takes away its
        // place in the walk. KYRUtTreeCore::InvalidateIterators depends on the same order.
        KYRUtTrackedIterator* next = mTracker.NextIter(it);
        mTracker.RemoveIterator(it);
        it = next;
        ++visited;
    }
    EXPECT_EQ(visited, 4);
    EXPECT_EQ(mTracker.FirstIter(), nullptr);
}

TEST_F(IteratorTrackerTest, ADestroyedIteratorLeavesItsTracker) {
    mTracker.AddIterator(&mProbes[0]);
    auto temporary = std::make_unique<Probe>();
    mTracker.AddIterator(temporary.get());
    mTracker.AddIterator(&mProbes[1]);
    // Destroying the probe registered between two others must join its neighbours without any call
    // to RemoveIterator.
    temporary.reset();
    EXPECT_EQ(Registered(mTracker).size(), 2u);
    EXPECT_TRUE(Holds(mTracker, &mProbes[0]));
    EXPECT_TRUE(Holds(mTracker, &mProbes[1]));
}

TEST_F(IteratorTrackerTest, ACopyIsNotRegistered) {
    mTracker.AddIterator(&mProbes[0]);
    // Were the copy registered as well, or did it share the original's place, the walk would not
    // give exactly one iterator.
    const Probe copy(mProbes[0]);
    EXPECT_EQ(Registered(mTracker), std::vector<KYRUtTrackedIterator*>{&mProbes[0]});
}

TEST(IteratorTracker, ADyingTrackerLetsGoOfItsIteratorsAndDetachesThem) {
    Probe kept;
    Probe removed;
    {
        // The inner block ends the tracker's life while both probes live on; only the one still
        // registered is told.
        KYRUtIteratorTracker tracker;
        tracker.AddIterator(&kept);
        tracker.AddIterator(&removed);
        tracker.RemoveIterator(&removed);
    }
    EXPECT_EQ(kept.mDetachCalls, 1);
    EXPECT_EQ(removed.mDetachCalls, 0);
    // `kept` is in no tracker now: registering it again, and its destruction
    // at the end of this scope, touch nothing of the dead tracker.
    KYRUtIteratorTracker next;
    next.AddIterator(&kept);
    EXPECT_TRUE(Holds(next, &kept));
    next.RemoveIterator(&kept);
}

}  // namespace
