#include <gtest/gtest.h>

#include <string>

#include "KYRUtImageFiles.h"
#include "KYRUtImageTestSupport.h"
#include "KYRUtTempTree.h"
#include "XOBFileProbe.h"
#include "XOBPixelImageRef.h"

namespace {

// A string of `text` with every "@" turned into a NUL byte.
XOBUnicodeString WithNul(std::string text) {
    for (char& c : text) c = c == '@' ? '\0' : c;
    return {text.data(), text.size()};
}

// Counts every file probe, of every kind, while it lives.
class ProbeCount {
public:
    ProbeCount() {
        XOBSetFileProbeObserver([](const char*, XOBFileProbeKind, XOBFileProbeAnswer,
                                   void* count) { ++*static_cast<int*>(count); },
                                &mCount);
    }
    ~ProbeCount() { XOBSetFileProbeObserver(nullptr, nullptr); }
    ProbeCount(const ProbeCount&) = delete;
    ProbeCount& operator=(const ProbeCount&) = delete;
    int Count() const { return mCount; }

private:
    int mCount = 0;
};

// In graphic folder "app", files stand at the texts before each NUL byte
// below ("icons/st", "icons/x.png"): a lookup that stopped at the NUL, as the
// host's C strings do, would find them.
class NulNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        KYRUtImageUtils::ClearImageCache();
        tree.AddFile("app/icons/st", kyrut_test::MakePng(1, 1));
        tree.AddFile("app/icons/x.png", kyrut_test::MakePng(1, 1));
    }
    void TearDown() override { KYRUtImageUtils::ClearImageCache(); }

    KYRUtTempTree tree;
    KYRUtScopedVariable graphicPath{"XOBGraphicPath", tree.Path("app")};
    XOBUnicodeString relativePath{"stale"};
};

TEST_F(NulNameTest, GetImageFindsAndLoadsNothingAndSaysWhy) {
    struct Case {
        const char* what;
        XOBUnicodeString name;
        XOBUnicodeString folder;
        bool addPngExt;
        bool directPath;
        const char* detail;
    };
    const Case cases[] = {
        {"name", WithNul("st@;ar"), "icons", false, false, "the name holds a NUL byte"},
        {"name with .png", WithNul("st@;ar"), "icons", true, false, "the name holds a NUL byte"},
        {"folder", "x", WithNul("icons@/more"), true, false, "the folder holds a NUL byte"},
        {"both", WithNul("x@"), WithNul("icons@"), true, false, "the name holds a NUL byte"},
        {"direct path", WithNul(tree.Path("app/icons/x.png") + "@.bmp"), "", false, true,
         "the name holds a NUL byte"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        const ProbeCount probes;
        EXPECT_EQ(
            KYRUtImageUtils::GetImage(item.name, item.folder, item.addPngExt, item.directPath),
            nullptr);
        EXPECT_EQ(XOBPixelImage::GetLastLoadError(), XOBImageLoadError::kInvalidArgument);
        EXPECT_STREQ(XOBPixelImage::GetLastLoadErrorDetail(), item.detail);
        EXPECT_EQ(probes.Count(), 0);
    }
    // Nothing was cached under the paths the cut names would have found.
    EXPECT_EQ(KYRUtImageUtils::GetImage(tree.Path("app/icons/st").c_str()), nullptr);
    EXPECT_EQ(KYRUtImageUtils::GetImage(tree.Path("app/icons/x.png").c_str()), nullptr);
}

// A name with a NUL byte is never cached, so the cache by name finds none.
TEST_F(NulNameTest, TheCacheNeitherStoresNorFindsAName) {
    XOBPixelImageRef image(new XOBPixelImage(1, 1));
    KYRUtImageUtils::StoreImage(image.get(), WithNul("k@x"));
    KYRUtImageUtils::StoreImage(image.get(), "k");
    EXPECT_EQ(RefCount(image.get()), 2u);  // the caller's and the entry under "k"
    EXPECT_EQ(KYRUtImageUtils::GetImage(WithNul("k@x")), nullptr);
    EXPECT_EQ(KYRUtImageUtils::GetImage(WithNul("k@")), nullptr);
    EXPECT_STREQ(XOBPixelImage::GetLastLoadErrorDetail(), "the name holds a NUL byte");

    const ProbeCount probes;
    KYRUtImageUtils::StoreImage(WithNul("icons/x.png@y"));
    EXPECT_EQ(probes.Count(), 0);
    EXPECT_STREQ(XOBPixelImage::GetLastLoadErrorDetail(), "the name holds a NUL byte");
    EXPECT_EQ(KYRUtImageUtils::GetImage("icons/x.png"), nullptr);
}

// A name, folder or extension that holds a NUL byte finds nothing; in a list,
// only that entry is passed over.
TEST_F(NulNameTest, FindImageFindsNothingForIt) {
    struct Case {
        const char* what;
        XOBUnicodeString name;
        XOBListValXOBUnicodeString folders;
        XOBListValXOBUnicodeString extensions;  // empty: the three-argument FindImage
        const char* found;                      // "": E_FAIL
    };
    const Case cases[] = {
        {"name", WithNul("st@;ar"), {"icons"}, {".png"}, ""},
        {"folder", "x", {WithNul("icons@zz")}, {".png"}, ""},
        {"extension", "x", {"icons"}, {WithNul(".png@zz")}, ""},
        {"folder, then one without", "x", {WithNul("icons@"), "icons"}, {".png"}, "icons/x.png"},
        {"extension, then one without", "x", {"icons"}, {WithNul("png@"), "png"}, "icons/x.png"},
        {"complete name", WithNul("st@;ar"), {"icons"}, {}, ""},
        {"complete name, folder", "x.png", {WithNul("icons@zz")}, {}, ""},
        {"complete name, folder then one without",
         "x.png",
         {WithNul("icons@"), "icons"},
         {},
         "icons/x.png"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        relativePath = "stale";
        const long result =
            item.extensions.Size() > 0
                ? KYRUtImageUtils::FindImage(item.name, item.folders, item.extensions, relativePath)
                : KYRUtImageUtils::FindImage(item.name, item.folders, relativePath);
        EXPECT_EQ(result, *item.found ? S_OK : E_FAIL);
        EXPECT_EQ(relativePath, item.found);
    }
}

// A graphic folder that is a regular file: a name that adds nothing to the
// join would find that file and give S_OK with a path naming no file below
// the folder.
TEST_F(NulNameTest, NoNameFindsTheGraphicFolderItself) {
    graphicPath.Set(tree.Path("app/icons/x.png"));
    for (const XOBUnicodeString& name :
         {WithNul("@x"), XOBUnicodeString("/"), XOBUnicodeString("//"), XOBUnicodeString("\\")}) {
        SCOPED_TRACE(name.CastToCharPtr());
        relativePath = "stale";
        EXPECT_EQ(KYRUtImageUtils::FindImage(name, {""}, relativePath), E_FAIL);
        EXPECT_EQ(relativePath, "");
        relativePath = "stale";
        EXPECT_EQ(KYRUtImageUtils::FindImage(name, {""}, {""}, relativePath), E_FAIL);
        EXPECT_EQ(relativePath, "");
    }
}

}  // namespace
