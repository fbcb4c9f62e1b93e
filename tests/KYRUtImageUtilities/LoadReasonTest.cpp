/*
 * Checks the error and detail that XOBPixelImage keeps about the last load, after calls to
 * GetImage and StoreImage. A call that gives null must leave its own reason, and one that succeeds
 * must leave kNone and an empty detail. The tests therefore plant an earlier reason, set
 * XOBGraphicPath for the case at hand, make the call and only then read the two values. A call
 * that forgets to write its reason is caught by the planted one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "KYRUtImageFiles.h"
#include "KYRUtImageTestSupport.h"
#include "KYRUtTempTree.h"
#include "XOBPixelImageRef.h"

namespace {

// One graphic folder, "app", with an icon in icons/normal, and a file beside
// it that is no image: loading that leaves an earlier call's reason behind,
// which the call under test must replace with its own.
class LoadReasonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cached images outlive a test, and a hit would hide the load that a test means to make.
        KYRUtImageUtils::ClearImageCache();
        tree.AddFile("app/icons/normal/open.png", kyrut_test::MakePng(2, 2));
        tree.AddFile("app/icons/normal/bad.png", "not an image");
    }
    void TearDown() override { KYRUtImageUtils::ClearImageCache(); }

    // Needs XOBGraphicPath to list "app", or bad.png is not found and the reason is a different
    // one. A failed ASSERT leaves only this helper; the calling test goes on.
    void FailAnEarlierLoad() const {
        ASSERT_EQ(
            KYRUtImageUtils::GetImage("bad", KYRUtImageUtils::mNormalIconsFolder, true, false),
            nullptr);
        ASSERT_EQ(XOBPixelImage::GetLastLoadError(), XOBImageLoadError::kUnknownFormat);
    }

    KYRUtTempTree tree;
    KYRUtScopedVariable graphicPath{"XOBGraphicPath", tree.Path("app")};
};

struct ReasonCase {
    const char* what;
    std::optional<std::string> graphicPath;  // nullopt: unset
    // Kept as a function so that it runs after the case's variable is set, not while the table is
    // being built.
    std::function<XOBPixelImage*()> call;
    XOBImageLoadError error;
    std::string detail;
};

// Takes strings that know their length, so a NUL inside a name or folder reaches GetImage instead
// of ending the text.
XOBPixelImage* Search(const XOBUnicodeString& name, const XOBUnicodeString& folder) {
    return KYRUtImageUtils::GetImage(name, folder, true, false);
}

TEST_F(LoadReasonTest, EveryNullWithoutALoadLeavesThisCallsReason) {
    const std::string app = tree.Path("app");
    const std::string icon = tree.Path("app/icons/normal/open.png");
    // A graphic folder so deep that its icons folder has a path of 257
    // bytes: no file name fits under it in a path buffer.
    const std::size_t deepLength = 257 - tree.Root().size() - std::string("/icons").size() - 1;
    // With a root of 40 bytes, deepLength is 210: 105 of "d", a slash and 104 of "e". Root, slash,
    // these 210 and "/icons" make 257, and "/open.png" brings the path to 266, over the limit of
    // 259.
    const std::string deep = tree.AddFolder(std::string(deepLength / 2, 'd') + "/" +
                                            std::string(deepLength - deepLength / 2 - 1, 'e'));
    // AddFolder returned a full path but takes a relative one, so the root and its slash are cut
    // off again.
    tree.AddFolder(deep.substr(tree.Root().size() + 1) + "/icons");
    const XOBUnicodeString large = KYRUtImageUtils::mLargeIconsFolder;
    // None of these cases expects kUnknownFormat, the planted error, so a leftover cannot pass.
    // The name with a NUL also holds a ";" after it, which shows that the NUL is reported first.
    // The explicit lengths count the NUL and what follows: "icons/normal", a NUL and "x" are 14.
    const ReasonCase cases[] = {
        {"variable unset", std::nullopt, [&] { return Search("open", large); },
         XOBImageLoadError::kNotFound, "XOBGraphicPath is not set"},
        {"variable empty", "", [&] { return Search("open", large); }, XOBImageLoadError::kNotFound,
         "XOBGraphicPath lists no folder"},
        {"variable of separators", ";;", [&] { return Search("open", large); },
         XOBImageLoadError::kNotFound, "XOBGraphicPath lists no folder"},
        {"folder nowhere", app, [&] { return Search("open", large); }, XOBImageLoadError::kNotFound,
         "icons/large/open.png is under no graphic search folder"},
        {"fallback too long", deep, [&] { return Search("open", "icons"); },
         XOBImageLoadError::kNotFound, "the full path is longer than 259 bytes: icons/open.png"},
        {"; in the name", app, [&] { return Search("op;en", "icons/normal"); },
         XOBImageLoadError::kInvalidArgument, "the name holds \";\""},
        {"; in the folder", app, [&] { return Search("open", "icons;normal"); },
         XOBImageLoadError::kInvalidArgument, "the folder holds \";\""},
        {"NUL in the name", app, [&] { return Search(XOBUnicodeString("op\0;en", 6), "icons"); },
         XOBImageLoadError::kInvalidArgument, "the name holds a NUL byte"},
        {"NUL in the folder", app,
         [&] { return Search("open", XOBUnicodeString("icons/normal\0x", 14)); },
         XOBImageLoadError::kInvalidArgument, "the folder holds a NUL byte"},
        {"NUL in a direct path", app,
         [&] {
             // Built as a std::string and passed with its size, since c_str() alone would end at
             // the NUL and name the real icon.
             const std::string path = icon + '\0' + "x";
             return KYRUtImageUtils::GetImage(XOBUnicodeString(path.data(), path.size()), "", false,
                                              true);
         },
         XOBImageLoadError::kInvalidArgument, "the name holds a NUL byte"},
        {"not cached", app, [] { return KYRUtImageUtils::GetImage("x"); },
         XOBImageLoadError::kNotFound, "no image is cached under \"x\""},
        {"NUL in a cached name", app,
         [] {
             return KYRUtImageUtils::GetImage({"x\0y", 3});
         },
         XOBImageLoadError::kInvalidArgument, "the name holds a NUL byte"},
    };
    for (const ReasonCase& item : cases) {
        SCOPED_TRACE(item.what);
        // The case before may have unset the variable, and the planted failure needs "app" to find
        // bad.png.
        graphicPath.Set(app);
        FailAnEarlierLoad();
        // Set only after the earlier failure is planted, so this value affects nothing but the
        // call under test.
        graphicPath.Set(item.graphicPath);
        EXPECT_EQ(item.call(), nullptr);
        EXPECT_EQ(XOBPixelImage::GetLastLoadError(), item.error);
        EXPECT_EQ(XOBPixelImage::GetLastLoadErrorDetail(), item.detail);
    }
}

// An image that comes from the cache is a success as much as one loaded.
TEST_F(LoadReasonTest, EveryImageGivenLeavesNoReason) {
    const XOBUnicodeString normal = KYRUtImageUtils::mNormalIconsFolder;
    // Puts the icon in the cache under its full path. Without this the call by name below would
    // give null, as it only looks in the cache.
    XOBPixelImageRef loaded(Search("open", normal));
    ASSERT_TRUE(loaded);
    const std::string path = tree.Path("app/icons/normal/open.png");
    const std::function<XOBPixelImage*()> calls[] = {
        [&] { return Search("open", normal); },                   // a search's cache hit
        [&] { return KYRUtImageUtils::GetImage(path.c_str()); },  // by name
        [&] { return KYRUtImageUtils::GetImage(path.c_str(), "", false, true); },  // direct
    };
    for (const auto& call : calls) {
        // Fails on another file, so the cached icon stays available to the call that follows.
        FailAnEarlierLoad();
        XOBPixelImageRef image(call());
        EXPECT_TRUE(image);
        EXPECT_EQ(XOBPixelImage::GetLastLoadError(), XOBImageLoadError::kNone);
        EXPECT_STREQ(XOBPixelImage::GetLastLoadErrorDetail(), "");
    }
}

// StoreImage by name gives nothing back: its reason is all a caller can see.
TEST_F(LoadReasonTest, StoreImageByNameLeavesItsReasonToo) {
    const std::string app = tree.Path("app");
    struct Case {
        const char* what;
        std::optional<std::string> graphicPath;
        XOBUnicodeString name;
        XOBImageLoadError error;
        const char* detail;
    };
    // The order of the last two cases matters: the first stores the icon and the second finds it
    // there already. The length 23 is the 21 characters of the path, the NUL and the "x".
    const Case cases[] = {
        {"variable unset", std::nullopt, "icons/normal/open.png", XOBImageLoadError::kNotFound,
         "XOBGraphicPath is not set"},
        {"nowhere", app, "icons/none.png", XOBImageLoadError::kNotFound,
         "icons/none.png is under no graphic search folder"},
        {"NUL in the name",
         app,
         {"icons/normal/open.png\0x", 23},
         XOBImageLoadError::kInvalidArgument,
         "the name holds a NUL byte"},
        {"a file that is no image", app, "icons/normal/bad.png", XOBImageLoadError::kUnknownFormat,
         XOBPixelImage::DescribeLoadError(XOBImageLoadError::kUnknownFormat)},
        {"stored", app, "icons/normal/open.png", XOBImageLoadError::kNone, ""},
        {"stored already", app, "icons/normal/open.png", XOBImageLoadError::kNone, ""},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        graphicPath.Set(app);
        // Plants kCorrupt, which no case expects. FailAnEarlierLoad would not do here, because its
        // kUnknownFormat is the very error that the bad.png case must leave.
        XOBPixelImage::SetLastLoadError(XOBImageLoadError::kCorrupt, "an earlier reason");
        graphicPath.Set(item.graphicPath);
        KYRUtImageUtils::StoreImage(item.name);
        EXPECT_EQ(XOBPixelImage::GetLastLoadError(), item.error);
        EXPECT_STREQ(XOBPixelImage::GetLastLoadErrorDetail(), item.detail);
    }
}

// The flow the README shows: a GetImage that gives null, then the detail,
// which tells about that call whatever loads came before it.
TEST_F(LoadReasonTest, TheReadmeFlowPrintsTheFailedCallsOwnReason) {
    FailAnEarlierLoad();
    graphicPath.Set(std::nullopt);
    const auto reason = [] {
        XOBPixelImageRef icon(
            KYRUtImageUtils::GetImage("open", KYRUtImageUtils::mLargeIconsFolder, true, false));
        // Copies the detail into a string at once, before a later call replaces it.
        return icon ? std::string("an icon") : std::string(XOBPixelImage::GetLastLoadErrorDetail());
    };
    // The four stages each clear one obstacle: the variable is unset, then the folder is missing,
    // then the file is no image, and at last the icon loads.
    EXPECT_EQ(reason(), "XOBGraphicPath is not set");
    graphicPath.Set(tree.Path("app"));
    EXPECT_EQ(reason(), "icons/large/open.png is under no graphic search folder");
    tree.AddFile("app/icons/large/open.png", "not an image either");
    EXPECT_EQ(reason(), XOBPixelImage::DescribeLoadError(XOBImageLoadError::kUnknownFormat));
    // Replaces the bad file at the same path. The failed load left nothing in the cache, so the
    // next call reads the file again.
    tree.AddFile("app/icons/large/open.png", kyrut_test::MakePng(1, 1));
    EXPECT_EQ(reason(), "an icon");
}

}  // namespace
