#include <gtest/gtest.h>

#include <cstdint>

#include "XOBPath.h"
#include "XOBResult.h"

namespace {

struct Code {
    const char* name;
    long value;
    std::uint32_t bits;
};

// Every failure is negative in a long of any width, so the habitual `< 0`
// test works, and its low 32 bits are still the documented value.
TEST(XOBResult, FailuresAreNegativeWithTheirThirtyTwoBitValue) {
    const Code failures[] = {
        {"E_FAIL", E_FAIL, 0x80004005u},
        {"XOB_E_INVALIDARG", XOB_E_INVALIDARG, 0x80070057u},
        {"XOB_E_BOUNDS", XOB_E_BOUNDS, 0x8000000Bu},
        {"XOB_E_NOTFOUND", XOB_E_NOTFOUND, 0x80070002u},
        {"XOB_E_PATHTOOLONG", XOB_E_PATHTOOLONG, 0x800700CEu},
    };
    for (const Code& code : failures) {
        EXPECT_LT(code.value, 0) << code.name;
        EXPECT_EQ(static_cast<std::uint32_t>(code.value), code.bits) << code.name;
        EXPECT_TRUE(XOB_FAILED(code.value)) << code.name;
        EXPECT_FALSE(XOB_SUCCEEDED(code.value)) << code.name;
    }
    EXPECT_EQ(S_OK, 0L);
    EXPECT_TRUE(XOB_SUCCEEDED(S_OK));
    EXPECT_FALSE(XOB_FAILED(S_OK));
}

// The codes as the calls give them: an int result narrowed from a code keeps
// its sign.
TEST(XOBResult, CallsGiveCodesThatReadAsFailures) {
    EXPECT_TRUE(XOB_FAILED(XOBGetFileInfo("", nullptr)));
    char out[XOB_MAX_PATH];
    EXPECT_TRUE(XOB_FAILED(XOBMakePath(nullptr, "x", out)));
    EXPECT_TRUE(XOB_SUCCEEDED(XOBMakePath("a", "b", out)));
}

}  // namespace
