/*
 * Checks that a failed load hands back its error code and leaves a formatted reason, kept per
 * thread, that stays readable until cleared.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "XOBImageDecoder.h"
#include "XOBLoadErrorDetail.h"

namespace {

TEST(XOBFailLoad, RecordsTheFormattedDetailAndGivesTheErrorBack) {
    XOBClearLoadErrorDetail();
    EXPECT_EQ(XOBFailLoad(XOBImageLoadError::kCorrupt, "CRC mismatch in %s", "IDAT"),
              XOBImageLoadError::kCorrupt);
    EXPECT_STREQ(XOBLoadErrorDetail(), "CRC mismatch in IDAT");
    XOBClearLoadErrorDetail();
    EXPECT_STREQ(XOBLoadErrorDetail(), "");
}

TEST(XOBFailLoad, CutsALongDetailToItsBuffer) {
    const std::string longName(1000, 'n');
    XOBFailLoad(XOBImageLoadError::kUnreadable, "cannot open %s", longName.c_str());
    const std::string detail = XOBLoadErrorDetail();
    // The prefix's 12 characters and the name's 1000 would make 1012; the first 255 stay, so the
    // tail is lost.
    EXPECT_EQ(detail.size(), 255u);
    EXPECT_EQ(detail.compare(0, 12, "cannot open "), 0);
}

TEST(XOBFailLoad, EachThreadHasItsOwnDetail) {
    XOBFailLoad(XOBImageLoadError::kCorrupt, "here");
    std::thread([] {
        EXPECT_STREQ(XOBLoadErrorDetail(), "");
        XOBFailLoad(XOBImageLoadError::kCorrupt, "there");
    }).join();
    // Read after the join, so the other thread has already recorded "there".
    EXPECT_STREQ(XOBLoadErrorDetail(), "here");
}

}  // namespace
