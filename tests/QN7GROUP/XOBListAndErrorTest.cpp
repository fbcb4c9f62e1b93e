/*
 * Checks a string list whose positions start at one, and the path of an error from being raised to
 * being freed. The list tests fill a list, read it back by position and by range-for, and ask for
 * positions outside it. The error tests raise heap-allocated errors with Throw, catch the
 * XOBException that carries them and read the details back through GetError. A global counter
 * follows one error type from construction to destruction, so a leak shows as a wrong number.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "KYRUtError.h"
#include "XOBError.h"
#include "XOBListValXOBUnicodeString.h"
#include "XOBResult.h"

namespace {

// Counts the errors alive, to show that every raised error is released.
int gLiveErrors = 0;

// The protected destructor keeps a test from deleting an error directly or making one on the
// stack, so its life ends through the exceptions that hold it.
class CountedError : public XOBError {
public:
    CountedError() : XOBError(E_FAIL) { ++gLiveErrors; }

protected:
    ~CountedError() override { --gLiveErrors; }
};

TEST(XOBListValXOBUnicodeString, PositionsRunFromOneToSize) {
    XOBListValXOBUnicodeString list;
    EXPECT_EQ(list.Size(), 0);
    list.Append("icons");
    list.Append("icons/large");
    ASSERT_EQ(list.Size(), 2);
    EXPECT_STREQ(list[1], "icons");
    EXPECT_STREQ(list[2], "icons/large");
    list[2] = "changed";
    const XOBListValXOBUnicodeString& constList = list;
    EXPECT_STREQ(constList[2], "changed");
    list.RemoveAll();
    EXPECT_EQ(list.Size(), 0);
}

TEST(XOBListValXOBUnicodeString, RangeForVisitsPositionsOneToSizeInOrder) {
    XOBListValXOBUnicodeString list{"small", "normal", "large"};
    std::string visited;
    // The cast selects the const iteration; the loop below that appends "/" uses the one that can
    // change entries.
    for (const XOBUnicodeString& item : static_cast<const XOBListValXOBUnicodeString&>(list)) {
        visited += item.CastToCharPtr();
        visited += ';';
    }
    EXPECT_EQ(visited, "small;normal;large;");

    for (XOBUnicodeString& item : list) item += "/";
    EXPECT_STREQ(list[1], "small/");
    EXPECT_STREQ(list[3], "large/");

    const XOBListValXOBUnicodeString empty;
    EXPECT_EQ(empty.begin(), empty.end());
}

TEST(XOBListValXOBUnicodeString, PositionsOutsideTheListRaise) {
    const XOBListValXOBUnicodeString list{"a", "b"};
    // With two entries, 0 and 3 are the nearest misses on either side.
    for (int position : {0, -1, 3, 1 << 30}) {
        try {
            (void)list[position];
            ADD_FAILURE() << "no error at " << position;
        } catch (const XOBException& e) {
            EXPECT_EQ(e.GetError()->GetCode(), XOB_E_BOUNDS);
            EXPECT_STREQ(e.what(), "Position out of range");
        }
    }
}

TEST(XOBError, ThrowRecordsWhereAndTheExceptionOwnsTheError) {
    try {
        (new CountedError())->Throw("some/file.cpp", 42, nullptr);
    } catch (const XOBException& e) {
        EXPECT_EQ(gLiveErrors, 1);
        EXPECT_STREQ(e.GetError()->GetSourceFile(), "some/file.cpp");
        EXPECT_EQ(e.GetError()->GetSourceLine(), 42);
        XOBException copy(e);
        XOBException assigned(e);
        // Both sides already hold the same error, so the assignment must leave its references
        // balanced, or the count after the handler would not be 0.
        assigned = copy;
        EXPECT_EQ(copy.GetError(), e.GetError());
    }
    EXPECT_EQ(gLiveErrors, 0);
}

TEST(KYRUtError, CarriesItsCodeAndMessage) {
    try {
        (new KYRUtError(KYRUT_E_DETACHED_ITERATOR))->Throw("here", 1, nullptr);
    } catch (const std::exception& e) {
        const auto* framework = dynamic_cast<const XOBException*>(&e);
        ASSERT_NE(framework, nullptr);
        // A failure code is a negative long, with its upper bits set where long has 64 bits; the
        // cast keeps the low 32 for the comparison.
        EXPECT_EQ(static_cast<std::uint32_t>(framework->GetError()->GetCode()), 0x80000001u);
        EXPECT_TRUE(XOB_FAILED(framework->GetError()->GetCode()));
        EXPECT_NE(std::strlen(e.what()), 0u);
        EXPECT_STRNE(e.what(), "Unknown framework error");
    }
}

}  // namespace
