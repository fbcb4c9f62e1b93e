#include <gtest/gtest.h>

#include "KYRUtImageUtils.h"
#include "XOBListValXOBUnicodeString.h"
#include "XOBResult.h"

namespace {

// A failed lookup gives E_FAIL, which reads as a failure both by its sign and
// through XOB_FAILED.
TEST(FindImageResult, AFailedLookupReadsAsAFailure) {
    XOBUnicodeString relativePath;
    const long result = KYRUtImageUtils::FindImage("", XOBListValXOBUnicodeString{"icons"},
                                                   XOBListValXOBUnicodeString{"png"}, relativePath);
    EXPECT_EQ(result, E_FAIL);
    EXPECT_TRUE(result < 0);
    EXPECT_TRUE(XOB_FAILED(result));
}

}  // namespace
