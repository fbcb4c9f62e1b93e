/*
 * Checks the ordered map KYRUtTreeMap, mostly with string keys, through its subscript, look-ups,
 * erasure and iteration, and compares the results with standard containers. Much of it concerns
 * iterators: they stay on their item while others come and go, and become detached when the item
 * is erased, the map cleared or the map destroyed. A detached iterator raises an XOBException when
 * its item is used, whereas an end iterator stays valid. The later tests reach the tree through
 * cursors and make a key's copy fail in the middle of an insertion.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "KYRUtError.h"
#include "KYRUtTree.h"
#include "XOBUnicodeString.h"

namespace {

using Map = KYRUtTreeMap<XOBUnicodeString, int>;
using Item = Map::Item;
using Iterator = Map::Iterator;

// Walks the map from Begin to End and copies the keys, so one comparison checks both the contents
// and their order.
std::vector<std::string> Keys(Map& map) {
    std::vector<std::string> keys;
    for (Iterator it = map.Begin(); it != map.End(); ++it) keys.emplace_back(it->mKey);
    return keys;
}

// Every way of reaching the item of a detached iterator raises the map's error.
void ExpectDetached(const Iterator& it, Map& map) {
    // Detached is not the same as being at the end, so a loop that compares with End() would not
    // stop at such an iterator.
    EXPECT_TRUE(it != map.End());
    // The third access goes through the base class, whose own operator must make the same check.
    // The lambdas capture nothing, so they convert to plain function pointers.
    const std::vector<void (*)(const Iterator&)> accesses = {
        [](const Iterator& i) { (void)i->mValue; },
        [](const Iterator& i) { (void)(*i).mKey; },
        [](const Iterator& i) { (void)static_cast<const KYRUtTreeConstIterator<Item>&>(i)->mKey; },
    };
    for (auto access : accesses) {
        try {
            access(it);
            // This failure does not end the function, so the remaining accesses are still tried.
            ADD_FAILURE() << "item access on a detached iterator did not raise";
        } catch (const XOBException& e) {
            const XOBError* error = e.GetError();
            // The error's code, file and line are compared with fixed values, so a change to any
            // of them in the map's error fails here.
            EXPECT_EQ(static_cast<std::uint32_t>(error->GetCode()), 0x80000001u);
            EXPECT_STREQ(error->GetSourceFile(), "kyrutilities\\protectedinterfaces\\KYRUtTree");
            EXPECT_EQ(error->GetSourceLine(), 182);
            EXPECT_EQ(error->GetData(), nullptr);
            EXPECT_NE(dynamic_cast<const KYRUtError*>(error), nullptr);
        }
    }
}

class TreeMapTest : public ::testing::Test {
protected:
    // Values follow the order of the arguments, not of the keys: Fill({"b", "d"}) gives b the
    // value 1 and d the value 2.
    void Fill(std::initializer_list<const char*> keys) {
        int value = 1;
        for (const char* key : keys) mMap[key] = value++;
    }

    Map mMap;
};

TEST_F(TreeMapTest, AnEmptyMapHasNothingToFindEraseOrClear) {
    EXPECT_TRUE(mMap.Begin() == mMap.End());
    EXPECT_TRUE(mMap.Find("anything") == mMap.End());
    EXPECT_TRUE(mMap.Find("") == mMap.End());
    // Erasing at the end does nothing, even in an empty map.
    mMap.Erase(mMap.End());
    mMap.Clear();
    EXPECT_TRUE(mMap.Begin() == mMap.End());
    EXPECT_TRUE(Keys(mMap).empty());
}

TEST_F(TreeMapTest, StepsThroughTheKeysInAscendingOrder) {
    const std::vector<std::string> keys = {
        "icons/large/b.png", "",  "B",  "a", "ab", "\xc3\xa9t\xc3\xa9", "aa",
        "icons/large/a.png", "z", "a b"};
    // The keys are added out of order, so the sorted walk must come from the map. The empty key
    // comes first and the one starting with 0xC3 last, after "z", because std::string also
    // compares bytes as unsigned.
    for (const std::string& key : keys) mMap[key.c_str()] = 1;
    std::vector<std::string> sorted = keys;  // byte order is code point order in UTF-8
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Keys(mMap), sorted);

    Iterator it = mMap.Begin();
    // As many steps as there are keys lead from the first item exactly to the end.
    for (std::size_t i = 0; i < sorted.size(); ++i) ++it;
    EXPECT_TRUE(it == mMap.End());
}

TEST_F(TreeMapTest, SubscriptAddsOneDefaultValueOnlyForAnAbsentKey) {
    Fill({"b", "d"});
    // The subscript gives a reference into the item, so the assignment below changes the stored
    // value. The new value starts at 0, not at something left undefined.
    int& added = mMap["c"];
    EXPECT_EQ(added, 0);
    added = 42;
    EXPECT_EQ(mMap.Find("c")->mValue, 42);
    EXPECT_EQ(Keys(mMap), (std::vector<std::string>{"b", "c", "d"}));

    // The same key built separately, sharing no buffer with the first.
    std::string same = "c";
    EXPECT_EQ(&mMap[XOBUnicodeString(same.c_str())], &added);
    EXPECT_EQ(mMap["b"], 1);
    EXPECT_EQ(Keys(mMap).size(), 3u);
}

TEST_F(TreeMapTest, IteratorsStayPutWhileItemsAreAdded) {
    Fill({"m"});
    const Iterator onM = mMap.Find("m");
    const Iterator end = mMap.End();
    // The keys "0" to "199" all sort before "m", so its item goes from first to last in the order
    // while the iterator must stay on it.
    for (int i = 0; i < 200; ++i) mMap[XOBUnicodeString(std::to_string(i).c_str())] = i;
    EXPECT_EQ(onM->mKey, XOBUnicodeString("m"));
    EXPECT_TRUE(onM == mMap.Find("m"));
    EXPECT_TRUE(end == mMap.End());
}

TEST_F(TreeMapTest, EraseDetachesEveryIteratorOnTheItemAndNoOther) {
    Fill({"a", "b", "c"});
    Iterator erased = mMap.Find("b");
    const Iterator alsoOnB = mMap.Find("b");
    const Iterator copyOnB(erased);
    const Iterator onA = mMap.Begin();
    const Iterator onC = mMap.Find("c");
    const Iterator end = mMap.End();

    mMap.Erase(erased);

    // std::as_const gives all three pointers the same type, which the braced list needs because
    // only erased is not const.
    for (const Iterator* it : {&std::as_const(erased), &alsoOnB, &copyOnB}) {
        ExpectDetached(*it, mMap);
    }
    EXPECT_TRUE(erased == alsoOnB);  // detached iterators all compare equal
    EXPECT_EQ(onA->mValue, 1);
    EXPECT_EQ(onC->mKey, XOBUnicodeString("c"));
    EXPECT_TRUE(end == mMap.End());
    EXPECT_EQ(Keys(mMap), (std::vector<std::string>{"a", "c"}));
    // One step from "a" must now lead straight to "c".
    Iterator step = mMap.Begin();
    ++step;
    EXPECT_TRUE(step == onC);

    // A copy of a detached iterator is detached too.
    const Iterator copyOfDetached(erased);
    ExpectDetached(copyOfDetached, mMap);
}

TEST_F(TreeMapTest, EraseOfADetachedIteratorRaisesAndRemovesNothing) {
    Fill({"a", "b"});
    Iterator it = mMap.Find("a");
    mMap.Erase(it);
    mMap["a"] = 7;  // the same key again, on a new item
    // The iterator belonged to the old item. It must not take hold of the new one with the same
    // key, so this raises and the new "a" stays.
    EXPECT_THROW(mMap.Erase(it), XOBException);
    EXPECT_EQ(Keys(mMap), (std::vector<std::string>{"a", "b"}));

    mMap.Erase(mMap.End());
    // A failed Find gives the end, so its result can be erased without a check; only a detached
    // iterator raises.
    mMap.Erase(mMap.Find("absent"));
    EXPECT_EQ(Keys(mMap).size(), 2u);
}

TEST_F(TreeMapTest, EraseOfEveryItemInTurn) {
    Fill({"e", "b", "a", "d", "c"});
    std::set<std::string> left = {"a", "b", "c", "d", "e"};
    // The keys go in an order unlike both the sorted one and that of insertion, and the whole map
    // is compared with the set after each: once "c" is gone, a, b, d and e must remain in order.
    for (const char* key : {"c", "a", "e", "b", "d"}) {
        mMap.Erase(mMap.Find(key));
        left.erase(key);
        EXPECT_EQ(Keys(mMap), std::vector<std::string>(left.begin(), left.end()));
    }
    EXPECT_TRUE(mMap.Begin() == mMap.End());
}

TEST_F(TreeMapTest, ClearDetachesIteratorsOnItemsAndKeepsEndIterators) {
    Fill({"a", "b", "c"});
    const Iterator first = mMap.Begin();
    const Iterator onC = mMap.Find("c");
    const Iterator end = mMap.End();
    Iterator pastLast = mMap.Find("c");
    // This iterator reaches the end by stepping, not from End(), and must outlast Clear in the
    // same way.
    ++pastLast;

    mMap.Clear();

    EXPECT_TRUE(mMap.Begin() == mMap.End());
    ExpectDetached(first, mMap);
    ExpectDetached(onC, mMap);
    EXPECT_TRUE(end == mMap.End());
    EXPECT_TRUE(pastLast == mMap.End());

    Fill({"x"});  // still usable
    EXPECT_EQ(Keys(mMap), std::vector<std::string>{"x"});
    EXPECT_TRUE(end != mMap.Begin());
}

TEST(TreeMap, DestructionDetachesIteratorsOnItems) {
    // Map and iterator are both on the heap so that the test can destroy the map first.
    auto map = std::make_unique<Map>();
    (*map)["a"] = 1;
    auto onA = std::make_unique<Iterator>(map->Find("a"));
    map.reset();
    EXPECT_THROW((void)(*onA)->mValue, XOBException);
    onA->Detach();  // its owner is gone: it must not reach for it when it dies
}

TEST(TreeMap, LocatesBoundsLikeAnOrderedSet) {
    // The cursor-taking look-ups work on the map's own tree; FindValue finds
    // what LocateItem finds.
    class BoundsMap : public Map {
    public:
        KYRUtAvlTreeCursor Cursor() const { return KYRUtAvlTreeCursor(mTree); }
    };
    BoundsMap map;
    const std::set<std::string> model = {"b", "d", "f"};
    // Each value is the first letter of its key as a number, which lets FindValue be checked
    // against the model below.
    for (const std::string& key : model) map[key.c_str()] = key[0];

    const auto keyAt = [](const KYRUtAvlTreeCursor& cursor) {
        return cursor.GetItem() ? std::string(static_cast<const Item*>(cursor.GetItem())->mKey)
                                : std::string("<end>");
    };
    // The probes fall before, on, between and after the keys. For "c" both bounds are "d" and
    // nothing is found; for "d" the lower bound is "d" and the upper "f"; for "g" all three give
    // the end.
    for (const char* probe : {"", "a", "b", "c", "d", "f", "g"}) {
        const auto lower = model.lower_bound(probe);
        const auto upper = model.upper_bound(probe);
        const auto found = model.find(probe);
        KYRUtAvlTreeCursor cursor = map.Cursor();
        map.LocateLowerBound(probe, cursor);
        EXPECT_EQ(keyAt(cursor), lower == model.end() ? "<end>" : *lower) << probe;
        map.LocateUpperBound(probe, cursor);
        EXPECT_EQ(keyAt(cursor), upper == model.end() ? "<end>" : *upper) << probe;
        // The cursor still stands where the last look-up left it, so a look-up that finds nothing
        // must also clear it: for "c" it comes here standing on "d".
        map.LocateItem(probe, cursor);
        EXPECT_EQ(keyAt(cursor), found == model.end() ? "<end>" : *found) << probe;
        const int* value = map.FindValue(probe);
        EXPECT_EQ(value ? *value : -1, found == model.end() ? -1 : (*found)[0]) << probe;
    }
}

// A key whose copies fail on demand, to show what a failed insertion leaves.
struct FragileKey {
    static int sCopiesLeft;  // copies allowed before one fails; -1: no limit

    explicit FragileKey(int v) : mValue(v) {}
    FragileKey(const FragileKey& other) : mValue(other.mValue) {
        // At 0 the copy throws; a positive count goes down by one with each copy, so 2 would allow
        // two copies and fail the third. A count of -1 passes both tests and never changes.
        if (sCopiesLeft == 0) throw std::runtime_error("copy failed");
        if (sCopiesLeft > 0) --sCopiesLeft;
    }
    int operator<(const FragileKey& other) const { return mValue < other.mValue; }

    int mValue;
};
int FragileKey::sCopiesLeft = -1;

TEST(TreeMap, AFailedInsertionLeavesTheMapAsItWas) {
    KYRUtTreeMap<FragileKey, int> map;
    map[FragileKey(1)] = 1;
    FragileKey::sCopiesLeft = 0;  // the new item's key cannot be copied
    // The temporary key is made from an int and copies nothing, so the exception comes from the
    // copy made inside the map.
    EXPECT_THROW(map[FragileKey(2)], std::runtime_error);
    // Look-ups copy no key, so they work where no copy can be made.
    EXPECT_EQ(map[FragileKey(1)], 1);
    EXPECT_TRUE(map.Find(FragileKey(1)) != map.End());
    // A null here shows that no half-made item was left in the tree.
    EXPECT_EQ(map.FindValue(FragileKey(2)), nullptr);
    // The counter is static and outlives this test, so it must be reset or later copies of such
    // keys would fail.
    FragileKey::sCopiesLeft = -1;

    int count = 0;
    for (auto it = map.Begin(); it != map.End(); ++it) ++count;
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(map.Find(FragileKey(2)) == map.End());
}

}  // namespace
