#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "KYRUtImageFiles.h"
#include "KYRUtImageTestSupport.h"
#include "KYRUtTempTree.h"

namespace {

// The trace reads XOB_DEBUG once, at its first question: it is turned on
// before any test runs (each test runs in a process of its own under ctest).
const bool gTraceOn = setenv("XOB_DEBUG", "lookup", 1) == 0;

// The lines of the lookup trace that `call` writes to stderr, without the
// file probes.
std::vector<std::string> TracedRefusals(const std::function<void()>& call) {
    testing::internal::CaptureStderr();
    call();
    std::istringstream err(testing::internal::GetCapturedStderr());
    std::vector<std::string> lines;
    for (std::string line; std::getline(err, line);) {
        if (line.rfind("XOB_DEBUG lookup: probe ", 0) != 0) lines.push_back(line);
    }
    return lines;
}

class LookupTraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gTraceOn);
        tree.AddFile("app/icons/st", kyrut_test::MakePng(1, 1));
    }
    void TearDown() override { KYRUtImageUtils::ClearImageCache(); }

    KYRUtTempTree tree;
    KYRUtScopedVariable graphicPath{"XOBGraphicPath", tree.Path("app")};
};

// Each GetImage or StoreImage that gives no image without trying a file
// writes one line: the call, what it looked for, and the reason it records.
TEST_F(LookupTraceTest, EveryRefusalWritesOneLineWithItsReason) {
    const XOBUnicodeString large = KYRUtImageUtils::mLargeIconsFolder;
    struct Case {
        std::optional<std::string> graphicPath;
        std::function<void()> call;
        std::string line;
    };
    const std::string app = tree.Path("app");
    const Case cases[] = {
        {std::nullopt, [&] { KYRUtImageUtils::GetImage("open", large, true, false); },
         R"(GetImage "open.png" in "icons/large": XOBGraphicPath is not set)"},
        {";", [&] { KYRUtImageUtils::GetImage("open", large, true, false); },
         R"(GetImage "open.png" in "icons/large": XOBGraphicPath lists no folder)"},
        {app, [&] { KYRUtImageUtils::GetImage("open", large, true, false); },
         R"(GetImage "open.png" in "icons/large": icons/large/open.png is under no graphic search folder)"},
        {app, [] { KYRUtImageUtils::GetImage("a;b", "icons", false, false); },
         R"(GetImage "a;b" in "icons": the name holds ";")"},
        {app, [] { KYRUtImageUtils::GetImage("st", "icons;x", false, false); },
         R"(GetImage "st" in "icons;x": the folder holds ";")"},
        {app,
         [] {
             KYRUtImageUtils::GetImage({"st\0;ar", 6}, "icons", false, false);
         },
         R"(GetImage "st\x00;ar" in "icons": the name holds a NUL byte)"},
        {app,
         [] {
             KYRUtImageUtils::GetImage({"st\0", 3}, "", false, true);
         },
         R"(GetImage "st\x00": the name holds a NUL byte)"},
        {app, [] { KYRUtImageUtils::GetImage("x"); },
         R"(GetImage "x": no image is cached under "x")"},
        {std::nullopt, [] { KYRUtImageUtils::StoreImage("icons/st"); },
         R"(StoreImage "icons/st": XOBGraphicPath is not set)"},
        {app,
         [] {
             KYRUtImageUtils::StoreImage({"icons/st\0x", 10});
         },
         R"(StoreImage "icons/st\x00x": the name holds a NUL byte)"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.line);
        graphicPath.Set(item.graphicPath);
        EXPECT_EQ(TracedRefusals(item.call),
                  std::vector<std::string>{"XOB_DEBUG lookup: " + item.line});
    }
}

// A load that is tried is traced by the image factory, once; an image given
// from the cache or loaded writes no line but its probes.
TEST_F(LookupTraceTest, TriedLoadsAndImagesGivenWriteNoRefusal) {
    const std::string bad = tree.AddFile("app/icons/bad.png", "not an image");
    EXPECT_EQ(TracedRefusals([] { KYRUtImageUtils::GetImage("bad", "icons", true, false); }),
              std::vector<std::string>{
                  "XOB_DEBUG lookup: load failed: " + bad + ": " +
                  XOBPixelImage::DescribeLoadError(XOBImageLoadError::kUnknownFormat)});
    const auto getTwice = [] {
        for (int i = 0; i < 2; ++i) {
            XOBPixelImage* image = KYRUtImageUtils::GetImage("st", "icons", false, false);
            ASSERT_NE(image, nullptr);
            image->Release();
        }
    };
    EXPECT_EQ(TracedRefusals(getTwice), std::vector<std::string>{});
}

}  // namespace
