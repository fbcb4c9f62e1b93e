/*
 * Checks the image cache through its reference counts and through the names it gives out. Cache
 * and counter are shared by the whole process, so the fixture resets both and keeps one reference
 * of its own to each image; any count above 1 then belongs to the cache or to a caller. Images are
 * stored directly, under a given or a generated name, or loaded from a file found along the
 * graphic path. Cached looks a name up without keeping a reference.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "KYRUtImageFiles.h"
#include "KYRUtImageTestSupport.h"
#include "KYRUtTempTree.h"

namespace {

// Each test starts with an empty cache and the counter at 0, as in a freshly
// loaded library, and holds one reference to each of three blank images.
class ImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        KYRUtImageUtils::ClearImageCache();
        gKYRUtImageCounter = 0;
    }
    void TearDown() override {
        KYRUtImageUtils::ClearImageCache();
        // Release returns the references that are left. With the cache cleared first, anything but
        // 0 means that a test or the cache kept one too many or gave back one too few.
        for (XOBPixelImage* image : {a, b, c}) EXPECT_EQ(image->Release(), 0u);
    }

    XOBPixelImage* a = new XOBPixelImage(2, 2);
    XOBPixelImage* b = new XOBPixelImage(3, 3);
    XOBPixelImage* c = new XOBPixelImage(4, 4);
};

// GetImage by name, with the caller's reference given straight back.
XOBPixelImage* Cached(const char* name) {
    // GetImage adds a reference for the caller. Once that is returned, the pointer serves for
    // comparison only and lives on through the cache's reference.
    XOBPixelImage* image = KYRUtImageUtils::GetImage(name);
    if (image) image->Release();
    return image;
}

TEST_F(ImageCacheTest, ConstantsAreTheFolderAndExtensionNames) {
    EXPECT_STREQ(KYRUtImageUtils::mIconsFolder, "icons");
    EXPECT_STREQ(KYRUtImageUtils::mLargeIconsFolder, "icons/large");
    EXPECT_STREQ(KYRUtImageUtils::mNormalIconsFolder, "icons/normal");
    EXPECT_STREQ(KYRUtImageUtils::mSmallIconsFolder, "icons/small");
    EXPECT_STREQ(KYRUtImageUtils::mPngExt, ".png");
    EXPECT_STREQ(KYRUtImageUtils::mBmpExt, ".bmp");
    EXPECT_EQ(VORNAX_PLX2_INTERNAL_KYRUtImageUtilities(), 1);
    KYRUtImageUtils utils, other;
    EXPECT_EQ(&(utils = other), &utils);
}

TEST_F(ImageCacheTest, GeneratedNamesCountFromZeroAndSkipNullImages) {
    EXPECT_STREQ(KYRUtImageUtils::StoreImage(a), "0");
    // A null image uses up no number, so the next one gets "1" and the counter ends at 2.
    EXPECT_STREQ(KYRUtImageUtils::StoreImage(nullptr), "");
    EXPECT_STREQ(KYRUtImageUtils::StoreImage(b), "1");
    EXPECT_EQ(gKYRUtImageCounter, 2u);
    EXPECT_EQ(Cached("0"), a);
    EXPECT_EQ(Cached("1"), b);
    EXPECT_EQ(RefCount(a), 2u);  // the test's and the cache's
}

TEST_F(ImageCacheTest, GeneratedNamesNeverAliasACachedName) {
    KYRUtImageUtils::StoreImage(a, "3");
    KYRUtImageUtils::StoreImage(a, "4");
    // Generation starts at "3", finds it and "4" taken, and settles on "5"; the counter then
    // stands one past the name used, at 6.
    gKYRUtImageCounter = 3;
    EXPECT_STREQ(KYRUtImageUtils::StoreImage(b), "5");
    EXPECT_EQ(Cached("3"), a);
    EXPECT_EQ(Cached("5"), b);
    EXPECT_EQ(RefCount(b), 2u);
    EXPECT_EQ(gKYRUtImageCounter, 6u);
}

TEST_F(ImageCacheTest, CounterWrapsAtTwoToTheThirtyTwo) {
    KYRUtImageUtils::StoreImage(a, "0");
    // The largest 32-bit value is still used as a name. The counter then wraps to 0, finds "0"
    // taken and moves on to "1".
    gKYRUtImageCounter = 4294967295u;
    EXPECT_STREQ(KYRUtImageUtils::StoreImage(b), "4294967295");
    EXPECT_STREQ(KYRUtImageUtils::StoreImage(c), "1");  // "0" is taken
    EXPECT_EQ(Cached("0"), a);
    EXPECT_EQ(Cached("1"), c);
}

TEST_F(ImageCacheTest, FirstImageStoredUnderANameStays) {
    KYRUtImageUtils::StoreImage(a, "icon");
    // The name is already taken, so b is not stored and its count stays at 1.
    KYRUtImageUtils::StoreImage(b, "icon");
    KYRUtImageUtils::StoreImage(nullptr, "other");
    EXPECT_EQ(Cached("icon"), a);
    EXPECT_EQ(Cached("other"), nullptr);
    EXPECT_EQ(RefCount(a), 2u);
    EXPECT_EQ(RefCount(b), 1u);
}

TEST_F(ImageCacheTest, EachGetImageAddsTheCallersReference) {
    KYRUtImageUtils::StoreImage(a, "icon");
    XOBPixelImage* first = KYRUtImageUtils::GetImage("icon");
    XOBPixelImage* second = KYRUtImageUtils::GetImage("icon");
    EXPECT_EQ(first, a);
    EXPECT_EQ(second, a);
    // One reference is the test's, one the cache's and two come from the GetImage calls.
    EXPECT_EQ(RefCount(a), 4u);
    first->Release();
    second->Release();
    EXPECT_EQ(KYRUtImageUtils::GetImage("missing"), nullptr);
}

TEST_F(ImageCacheTest, ReplaceImageMovesTheImageToANewGeneratedName) {
    KYRUtImageUtils::StoreImage(a, "a");
    gKYRUtImageCounter = 7;
    EXPECT_STREQ(KYRUtImageUtils::ReplaceImage(b, "a"), "7");
    EXPECT_EQ(Cached("a"), nullptr);
    EXPECT_EQ(Cached("7"), b);
    EXPECT_EQ(RefCount(a), 1u);
    // Replacing a name that is not cached simply stores the image under the next number.
    EXPECT_STREQ(KYRUtImageUtils::ReplaceImage(c, "never-cached"), "8");
    // A null replacement still removes the old entry, but stores nothing and leaves the counter at
    // 9.
    EXPECT_STREQ(KYRUtImageUtils::ReplaceImage(nullptr, "7"), "");
    EXPECT_EQ(Cached("7"), nullptr);
    EXPECT_EQ(RefCount(b), 1u);
    EXPECT_EQ(gKYRUtImageCounter, 9u);
}

TEST_F(ImageCacheTest, ReplacingAnImageWithItselfReleasesBeforeRetaking) {
    KYRUtImageUtils::StoreImage(a, "a");
    // The old entry's reference goes and the new entry takes one, so the count is 2 again. The
    // test's own reference keeps the image alive in between.
    const XOBUnicodeString name = KYRUtImageUtils::ReplaceImage(a, "a");
    EXPECT_EQ(Cached(name), a);
    EXPECT_EQ(RefCount(a), 2u);
}

TEST_F(ImageCacheTest, ClearReleasesEveryEntryOnceAndKeepsTheCounter) {
    KYRUtImageUtils::ClearImageCache();  // empty: nothing happens
    KYRUtImageUtils::StoreImage(a, "x");
    KYRUtImageUtils::StoreImage(a, "y");
    KYRUtImageUtils::StoreImage(b);
    // Each entry holds its own reference, so two names for one image count twice on top of the
    // test's.
    EXPECT_EQ(RefCount(a), 3u);
    KYRUtImageUtils::ClearImageCache();
    EXPECT_EQ(RefCount(a), 1u);
    EXPECT_EQ(RefCount(b), 1u);
    for (const char* name : {"x", "y", "0"}) EXPECT_EQ(Cached(name), nullptr);
    // b was stored as "0", so clearing the cache must not make that number available again.
    EXPECT_STREQ(KYRUtImageUtils::StoreImage(c), "1");
}

TEST_F(ImageCacheTest, DimensionsComeFromTheImageAndNullWritesNothing) {
    // No real size is negative, so a value still at -1 shows that nothing was written.
    int width = -1, height = -1;
    float widthMm = -1, heightMm = -1;
    KYRUtImageUtils::GetImageDimensions(nullptr, width, height, widthMm, heightMm);
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);
    EXPECT_EQ(widthMm, -1);
    EXPECT_EQ(heightMm, -1);
    KYRUtImageUtils::GetImageDimensions(c, width, height, widthMm, heightMm);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 4);
    EXPECT_FLOAT_EQ(widthMm, c->GetWidthInMillimeters());
    EXPECT_FLOAT_EQ(heightMm, c->GetHeightInMillimeters());
    EXPECT_EQ(RefCount(c), 1u);
}

// StoreImage by name resolves along the real graphic path.
class StoreByNameTest : public ImageCacheTest {
protected:
    // Declared before graphicPath, whose initializer needs the tree's paths. The app folder comes
    // first on the search path, then the theme folder.
    KYRUtTempTree tree;
    KYRUtScopedVariable graphicPath{"XOBGraphicPath", tree.Path("app") + ";" + tree.Path("theme")};
};

TEST_F(StoreByNameTest, LoadsTheResolvedFileUnderTheName) {
    tree.AddFile("theme/icons/open.png", kyrut_test::MakePng(5, 3));
    KYRUtImageUtils::StoreImage("icons/open.png");
    XOBPixelImage* image = KYRUtImageUtils::GetImage("icons/open.png");
    ASSERT_NE(image, nullptr);
    int width = 0, height = 0;
    image->GetSize(width, height);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(image->Release(), 1u);  // the cache's is the only one left
    XOBPixelImage* byPath = KYRUtImageUtils::GetImage(tree.Path("theme/icons/open.png").c_str());
    EXPECT_EQ(byPath, nullptr);  // keyed by the name, not by the path
}

TEST_F(StoreByNameTest, ACachedNameLoadsNothing) {
    tree.AddFile("app/open.png", kyrut_test::MakePng(5, 3));
    // A loadable file of the same name exists, so only the cache check keeps the image a in place.
    KYRUtImageUtils::StoreImage(a, "open.png");
    KYRUtImageUtils::StoreImage("open.png");
    EXPECT_EQ(Cached("open.png"), a);
    EXPECT_EQ(RefCount(a), 2u);
}

TEST_F(StoreByNameTest, ANameThatDoesNotResolveNeverLoadsAnEarlierPath) {
    tree.AddFile("app/open.png", kyrut_test::MakePng(5, 3));
    KYRUtImageUtils::StoreImage("open.png");
    ASSERT_NE(Cached("open.png"), nullptr);
    // The lookup before this one succeeded; a path left over from it would wrongly load open.png
    // under the new name.
    KYRUtImageUtils::StoreImage("missing.png");
    EXPECT_EQ(Cached("missing.png"), nullptr);

    // This name does resolve, but the content cannot be decoded, so no entry may appear.
    tree.AddFile("app/broken.png", "not an image");
    KYRUtImageUtils::StoreImage("broken.png");
    EXPECT_EQ(Cached("broken.png"), nullptr);

    graphicPath.Set(std::nullopt);
    KYRUtImageUtils::StoreImage("unset.png");
    EXPECT_EQ(Cached("unset.png"), nullptr);
}

TEST_F(StoreByNameTest, PathsLongerThanTheBufferAreNotFound) {
    // The name fills the full path to 259 characters, with 1 taken off for the slash. If the
    // folder path had 20, the name would have 238, and 20 + 1 + 238 = 259. The folder path has to
    // be shorter than 258 characters for a name to be left.
    const std::string name = std::string(259 - tree.Path("app").size() - 1, 'n');
    tree.AddFile("app/" + name, kyrut_test::MakePng(1, 1));
    KYRUtImageUtils::StoreImage(name.c_str());  // exactly 259 characters
    EXPECT_NE(Cached(name.c_str()), nullptr);
    const std::string longer = name + "x";
    // The file really exists, so a missing entry can only come from the path being 260 characters
    // long.
    tree.AddFile("app/" + longer, kyrut_test::MakePng(1, 1));
    KYRUtImageUtils::StoreImage(longer.c_str());
    EXPECT_EQ(Cached(longer.c_str()), nullptr);
}

}  // namespace
