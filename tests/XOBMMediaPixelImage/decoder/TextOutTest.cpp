#include <gtest/gtest.h>

#include <string>

#include "XOBTextOut.h"

namespace {

// Texts and numbers are written in order and cut where the buffer ends,
// always terminated, whatever was added after it filled.
TEST(TextOut, WritesInOrderAndCutsAtTheEnd) {
    struct Case {
        std::size_t mSize;
        std::string mExpected;
    };
    const Case cases[] = {
        {1, ""},
        {4, "BMP"},
        {7, "BMP, 2"},
        {12, "BMP, 24-bit"},
        {64, "BMP, 24-bit 0 18446744073709551615"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mSize);
        std::string buffer(c.mSize + 1, '#');  // the byte past the end must stay
        XOBTextOut(buffer.data(), c.mSize)
            .Add("BMP, ")
            .Add(24ull)
            .Add("-bit")
            .Add(" ")
            .Add(0ull)
            .Add(" ")
            .Add(18446744073709551615ull);
        EXPECT_EQ(std::string(buffer.c_str()), c.mExpected);
        EXPECT_EQ(buffer[c.mSize], '#');
    }
}

}  // namespace
