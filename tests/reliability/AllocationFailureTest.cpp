#include <algorithm>
#include <functional>
#include <new>

#include "KYRUtAllocationFailure.h"
#include "KYRUtFaultTest.h"
#include "KYRUtHostFault.h"

namespace {

// One operation whose allocations fail one by one. `run` calls the library
// and nothing else, its arguments made beforehand, so that every allocation
// counted is the library's; `outcome` then describes (and gives up) what the
// call gave.
struct Operation {
    const char* what;
    std::function<void()> run;
    std::function<std::string()> outcome;
    bool allocates;                                       // whether it must allocate at all
    std::vector<KYRUtFaultTest::State> alsoAllowed = {};  // states a failed run may leave
    std::function<void()> afterFailure = [] {};
};

class AllocationFailureTest : public KYRUtFaultTest {
protected:
    State Outcome(const Operation& operation) {
        State state = {operation.outcome()};
        const State cache = Observe();
        state.insert(state.end(), cache.begin(), cache.end());
        return state;
    }

    // Fails each allocation of the operation in turn, each run from the start
    // state, until a run makes fewer allocations than the one that is to fail.
    // A run that fails must throw std::bad_alloc (or report failure), leave
    // the cache as it was with no reference lost, added or leaked, and the
    // same call must then do what an undisturbed one does.
    void Sweep(const Operation& operation) {
        SCOPED_TRACE(operation.what);
        std::vector<State> allowed = operation.alsoAllowed;
        Reset();
        allowed.push_back(Observe());
        State undisturbed;
        {
            KYRUtLoadWitness witness;
            operation.run();
            undisturbed = Outcome(operation);
        }

        long failed = 0;
        for (long allocation = 1; !HasFatalFailure(); ++allocation) {
            SCOPED_TRACE("failing allocation " + std::to_string(allocation));
            Reset();
            KYRUtLoadWitness witness;
            bool threw = false, happened = false;
            {
                KYRUtAllocationFailure failure(allocation);
                try {
                    operation.run();
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
                happened = failure.Happened();
            }
            if (!happened) {
                EXPECT_EQ(Outcome(operation), undisturbed);
                break;
            }
            ++failed;
            if (!threw) {
                const State state = Outcome(operation);
                if (state == undisturbed) continue;  // the failure was worked around
                EXPECT_NE(std::find(allowed.begin(), allowed.end(),
                                    State(state.begin() + 1, state.end())),
                          allowed.end())
                    << "quietly failed and changed the cache:\n"
                    << ::testing::PrintToString(state);
            } else {
                operation.afterFailure();
                const State state = Observe();
                EXPECT_NE(std::find(allowed.begin(), allowed.end(), state), allowed.end())
                    << "changed the cache:\n"
                    << ::testing::PrintToString(state);
            }
            for (std::size_t i = 0; i < witness.Count(); ++i) {
                EXPECT_EQ(RefCount(witness[i]), 1 + EntriesHolding(witness[i]))
                    << "an image that it loaded was leaked";
            }
            gKYRUtImageCounter = 0;
            operation.run();
            EXPECT_EQ(Outcome(operation), undisturbed) << "the call repeated went wrong";
        }
        if (operation.allocates) {
            EXPECT_GT(failed, 0) << "no allocation of the library failed";
        }
    }

    std::string Take(XOBPixelImage* image) {
        const std::string description = Describe(image);
        if (image) image->Release();
        return description;
    }

    const XOBUnicodeString nameA{"a"}, nameC{"c"}, iconsFolder{"icons"}, largeFolder{"icons/large"},
        empty, open{"open"}, close{"close"}, openBmp{"open.bmp"},
        storedFile{"icons/large/close.png"}, stale{"stale"};
    XOBUnicodeString name, relativePath;
    XOBPixelImage* image = nullptr;
    long result = 0;
};

TEST_F(AllocationFailureTest, StoringChangesNothingWhenAnAllocationFails) {
    Reset();
    KYRUtImageUtils::ReplaceImage(nullptr, nameA);
    const State removed = Observe();
    const auto nothing = [] { return std::string(); };
    const auto generated = [this] { return std::string(name); };
    const Operation operations[] = {
        // Entries come from the room of the cache's arena: storing under a
        // name may allocate nothing at all.
        {"store under a name", [&] { KYRUtImageUtils::StoreImage(c, nameC); }, nothing, false},
        {"store under a generated name", [&] { name = KYRUtImageUtils::StoreImage(c); }, generated,
         true},
        {"store a file by its name", [&] { KYRUtImageUtils::StoreImage(storedFile); }, nothing,
         true},
        // The old entry goes before the new one is made: losing only it is no fault.
        {"replace",
         [&] { name = KYRUtImageUtils::ReplaceImage(c, nameA); },
         generated,
         true,
         {removed}},
        {"look up by name", [&] { image = KYRUtImageUtils::GetImage(nameA); },
         [&] { return Take(image); }, false},
        {"clear", [] { KYRUtImageUtils::ClearImageCache(); }, nothing, false},
    };
    for (const Operation& operation : operations) Sweep(operation);
}

TEST_F(AllocationFailureTest, LoadingLeaksNothingWhenAnAllocationFails) {
    const XOBUnicodeString closeFile(closePath.c_str());
    const auto taken = [this] { return Take(image); };
    const Operation operations[] = {
        {"search, loaded",
         [&] { image = KYRUtImageUtils::GetImage(close, largeFolder, true, false); }, taken, true},
        // A hit after an earlier search along the same path allocates nothing.
        {"search, cached",
         [&] { image = KYRUtImageUtils::GetImage(open, iconsFolder, true, false); }, taken, false},
        {"direct path", [&] { image = KYRUtImageUtils::GetImage(closeFile, empty, false, true); },
         taken, true},
    };
    for (const Operation& operation : operations) Sweep(operation);
}

// Once a search along the graphic path has been made, the same search that
// finds a cached image makes no allocation at all, wherever it would fail.
TEST_F(AllocationFailureTest, ACachedSearchAllocatesNothing) {
    Reset();
    for (int call = 0; call < 2; ++call) {
        const KYRUtAllocationFailure failure(call == 0 ? 0 : 1);
        image = KYRUtImageUtils::GetImage(open, iconsFolder, true, false);
        ASSERT_NE(image, nullptr);
        image->Release();
        if (call == 1) {
            EXPECT_FALSE(failure.Happened());
        }
    }
}

TEST_F(AllocationFailureTest, LookupLeavesTheResultEmptyWhenAnAllocationFails) {
    const XOBListValXOBUnicodeString folders = {largeFolder, iconsFolder};
    const XOBListValXOBUnicodeString extensions = {".png", ".bmp"};
    const auto found = [this] {
        return std::to_string(result) + " " + relativePath.CastToCharPtr();
    };
    const auto emptied = [this] { EXPECT_STREQ(relativePath, ""); };
    const Operation operations[] = {
        {"with extensions",
         [&] {
             relativePath = stale;
             result = KYRUtImageUtils::FindImage(open, folders, extensions, relativePath);
         },
         found,
         true,
         {},
         emptied},
        {"complete name",
         [&] {
             relativePath = stale;
             result = KYRUtImageUtils::FindImage(openBmp, folders, relativePath);
         },
         found,
         true,
         {},
         emptied},
    };
    for (const Operation& operation : operations) Sweep(operation);
}

}  // namespace
