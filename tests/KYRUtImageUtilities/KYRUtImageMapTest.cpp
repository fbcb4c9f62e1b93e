/*
 * Checks that KYRUtImagePtr, alone or as the value of a tree map, leaves an image's reference
 * count alone when it is copied, assigned, erased or destroyed. Only AddRefImage and ReleaseImage
 * change the count, so whoever fills such a map must release the images. The tests compare against
 * a resting count of 2.
 */
#include <gtest/gtest.h>

#include "KYRUtImagePtr.h"
#include "KYRUtRefCount.h"
#include "KYRUtTree.h"
#include "XOBPixelImage.h"
#include "XOBUnicodeString.h"

namespace {

// Two images, each with one extra reference held by the fixture, so that a
// stray Release shows as a count and not as a freed image.
class ImageMapTest : public ::testing::Test {
protected:
    // A new image has one reference and this adds the second; the array is filled before this body
    // runs.
    ImageMapTest() {
        for (XOBPixelImage* image : mImages) image->AddRef();
    }
    ~ImageMapTest() override {
        for (XOBPixelImage* image : mImages) {
            // The count must be back at 2 here, so that this leaves 1. The next Release frees the
            // image.
            EXPECT_EQ(image->Release(), 1u);
            image->Release();
        }
    }

    XOBPixelImage* mImages[2] = {new XOBPixelImage(2, 2), new XOBPixelImage(1, 1)};
};

TEST_F(ImageMapTest, ImagePtrCountsNothingByItself) {
    XOBPixelImage* image = mImages[0];
    {
        const KYRUtImagePtr held(image);
        KYRUtImagePtr copy(held);
        KYRUtImagePtr assigned;
        EXPECT_EQ(static_cast<XOBPixelImage*>(assigned), nullptr);
        assigned = copy;
        EXPECT_EQ(static_cast<XOBPixelImage*>(assigned), image);
    }
    EXPECT_EQ(RefCount(image), 2u);

    KYRUtImagePtr held(image);
    held.AddRefImage();
    EXPECT_EQ(RefCount(image), 3u);
    EXPECT_EQ(static_cast<XOBPixelImage*>(held), image);
    held.ReleaseImage();
    EXPECT_EQ(RefCount(image), 2u);
    // ReleaseImage also clears the pointer, so the wrapper cannot give back the same reference
    // twice.
    EXPECT_EQ(static_cast<XOBPixelImage*>(held), nullptr);

    KYRUtImagePtr none;
    none.AddRefImage();
    none.ReleaseImage();
    EXPECT_EQ(static_cast<XOBPixelImage*>(none), nullptr);
}

TEST_F(ImageMapTest, TheMapReleasesNothingWhenItemsGoAway) {
    {
        KYRUtTreeMap<XOBUnicodeString, KYRUtImagePtr> map;
        EXPECT_EQ(static_cast<XOBPixelImage*>(map["empty"]), nullptr);
        map["first"] = mImages[0];
        map["again"] = mImages[0];  // one image under two names
        map["second"] = mImages[1];
        EXPECT_EQ(static_cast<XOBPixelImage*>(map.Find("again")->mValue), mImages[0]);

        map.Erase(map.Find("first"));
        EXPECT_EQ(RefCount(mImages[0]), 2u);
        map.Clear();
        EXPECT_EQ(RefCount(mImages[0]), 2u);
        EXPECT_EQ(RefCount(mImages[1]), 2u);

        // Left in the map on purpose, so that the map's destructor is tested as well as Erase and
        // Clear.
        map["last"] = mImages[1];
    }
    EXPECT_EQ(RefCount(mImages[1]), 2u);
}

}  // namespace
