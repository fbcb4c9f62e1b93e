/*
 * Checks that an error raised inside a host service comes out of the image library as it went in,
 * and that the same call succeeds afterwards. Each test arms a global fault, runs the library call
 * through PassesTheInjectedError, disarms, then asks Fired() whether the interposed service was
 * reached at all.
 */
#include <functional>

#include "KYRUtFaultTest.h"
#include "KYRUtHostFault.h"
#include "XOBError.h"

namespace {

using HostFaultTest = KYRUtFaultTest;

// Runs `operation` with the host's error on its way and tells whether the
// injected error, and nothing else, came out of the library.
bool PassesTheInjectedError(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const XOBException& exception) {
        return exception.GetError()->GetCode() == kInjectedFailure;
    }
    // Reached when the operation returned normally; an exception of another type is not caught
    // here and goes on to GoogleTest.
    return false;
}

TEST_F(HostFaultTest, AFailingImageLoadPassesThroughAndChangesNothing) {
    struct Case {
        const char* what;
        std::function<XOBPixelImage*()> load;  // gives the caller's reference, if any
    };
    // All three load close.png: Reset caches b under open.png's path, and a hit there would not
    // reach the failing load.
    const Case cases[] = {
        {"search", [] { return KYRUtImageUtils::GetImage("close", "icons/large", true, false); }},
        {"direct path",
         [this] { return KYRUtImageUtils::GetImage(closePath.c_str(), "", false, true); }},
        {"store by name",
         [] {
             KYRUtImageUtils::StoreImage(XOBUnicodeString("icons/large/close.png"));
             return KYRUtImageUtils::GetImage("icons/large/close.png");
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Reset();
        const State before = Observe();
        gCreateFromFileFault.ThrowOnCall(1);
        EXPECT_TRUE(PassesTheInjectedError([&] {
            if (XOBPixelImage* image = test.load()) image->Release();
        }));
        // Disarm clears the countdown but not the fired flag, so Fired() still answers below and
        // Observe() runs with no fault pending.
        gCreateFromFileFault.Disarm();
        ASSERT_TRUE(gCreateFromFileFault.Fired())
            << "the library did not reach the interposed load";
        EXPECT_EQ(Observe(), before);

        // Nothing was left half done: the same call now loads.
        XOBPixelImage* image = test.load();
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image != a && image != b && image != c);
        image->Release();
    }
}

TEST_F(HostFaultTest, AFailingGraphicPathServicePassesThroughWithTheResultEmpty) {
    const XOBListValXOBUnicodeString folders = {"icons/large", "icons"};
    const XOBListValXOBUnicodeString extensions = {".png", ".bmp"};
    // Starts non-empty, so that the check for "" proves FindImage cleared it.
    XOBUnicodeString relativePath("stale");
    gGetGraphicPathsFault.ThrowOnCall(1);
    EXPECT_TRUE(PassesTheInjectedError(
        [&] { KYRUtImageUtils::FindImage("open", folders, extensions, relativePath); }));
    gGetGraphicPathsFault.Disarm();
    ASSERT_TRUE(gGetGraphicPathsFault.Fired())
        << "the library did not reach the interposed service";
    EXPECT_STREQ(relativePath, "");

    // icons/open.png wins over the existing icons/large/open.bmp, although icons/large is listed
    // first.
    EXPECT_EQ(KYRUtImageUtils::FindImage("open", folders, extensions, relativePath), S_OK);
    EXPECT_STREQ(relativePath, "icons/open.png");
}

}  // namespace
