/*
 * Checks who owns a reference when images go through XOBPixelImageRef: a raw pointer is adopted, a
 * copy adds a reference, a move transfers one, and release hands it back to the caller. The
 * ownership tests use an image that sets a flag when it is destroyed, and read its count between
 * steps. The last test passes real load results, good and failed, into the handle.
 */
#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#include "KYRUtImageFiles.h"
#include "XOBPixelImageRef.h"

namespace {

// An image that records its own destruction, so a test sees the last Release.
class TrackedImage : public XOBPixelImage {
public:
    // The flag must outlive the image, because the destructor writes through this reference.
    explicit TrackedImage(bool& destroyed) : XOBPixelImage(1, 1), mDestroyed(destroyed) {}

protected:
    // Protected, so a test cannot delete the image or put it on the stack; it ends through
    // Release.
    ~TrackedImage() override { mDestroyed = true; }

private:
    bool& mDestroyed;
};

// The number of references the image has now.
unsigned long References(XOBPixelImage* image) {
    // The pair leaves the count as it was, and Release returns what remains. The caller must
    // already hold a reference, or this would touch a destroyed image.
    image->AddRef();
    return image->Release();
}

static_assert(!std::is_convertible_v<XOBPixelImage*, XOBPixelImageRef>,
              "adopting a reference is spelled out");
static_assert(!std::is_convertible_v<XOBPixelImageRef, bool>, "the bool test is explicit");
// std::vector moves elements when it grows only if the move cannot throw; otherwise it would copy
// each handle.
static_assert(std::is_nothrow_move_constructible_v<XOBPixelImageRef>);

TEST(XOBPixelImageRef, AdoptsWithoutAddRefAndReleasesOnce) {
    bool destroyed = false;
    XOBPixelImage* image = new TrackedImage(destroyed);
    {
        XOBPixelImageRef ref(image);
        EXPECT_EQ(ref.get(), image);
        EXPECT_EQ(References(image), 1u);
        EXPECT_TRUE(ref);
        EXPECT_EQ(&*ref, image);
        EXPECT_EQ(ref->GetBytesPerRow(), 4);
    }
    EXPECT_TRUE(destroyed);
}

TEST(XOBPixelImageRef, CopiesAddARefAndMovesTakeTheOther) {
    bool destroyed = false;
    XOBPixelImage* image = new TrackedImage(destroyed);
    {
        XOBPixelImageRef first(image);
        XOBPixelImageRef copy(first);
        EXPECT_EQ(References(image), 2u);
        XOBPixelImageRef assigned;
        assigned = copy;
        EXPECT_EQ(References(image), 3u);
        assigned = assigned;  // self-assignment keeps the one reference
        EXPECT_EQ(References(image), 3u);

        XOBPixelImageRef moved(std::move(copy));
        // The emptied handle has nothing to release, so the count stays 3: first, assigned and
        // moved.
        EXPECT_FALSE(copy);
        EXPECT_EQ(moved.get(), image);
        EXPECT_EQ(References(image), 3u);
        XOBPixelImageRef moveAssigned;
        moveAssigned = std::move(moved);
        EXPECT_FALSE(moved);
        EXPECT_EQ(References(image), 3u);

        assigned = XOBPixelImageRef();  // gives its reference up
        // first and moveAssigned remain; the end of the block drops both.
        EXPECT_EQ(References(image), 2u);
    }
    EXPECT_TRUE(destroyed);
}

TEST(XOBPixelImageRef, ReleaseHandsTheReferenceToTheCaller) {
    bool destroyed = false;
    XOBPixelImage* image = new TrackedImage(destroyed);
    XOBPixelImage* given = nullptr;
    {
        XOBPixelImageRef ref(image);
        given = ref.release();
        EXPECT_FALSE(ref);
        EXPECT_EQ(ref.get(), nullptr);
    }
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(given, image);
    // The test owns the reference now and has to give it up itself.
    EXPECT_EQ(given->Release(), 0u);
    EXPECT_TRUE(destroyed);
}

TEST(XOBPixelImageRef, ResetReleasesTheHeldReferenceAndAdoptsTheNewOne) {
    bool firstDestroyed = false;
    bool secondDestroyed = false;
    XOBPixelImageRef ref(new TrackedImage(firstDestroyed));
    XOBPixelImage* second = new TrackedImage(secondDestroyed);
    ref.reset(second);
    EXPECT_TRUE(firstDestroyed);
    EXPECT_EQ(ref.get(), second);
    EXPECT_EQ(References(second), 1u);
    ref.reset();
    EXPECT_TRUE(secondDestroyed);
    EXPECT_FALSE(ref);
    ref.reset();  // on an empty handle: nothing to release
    EXPECT_FALSE(ref);
}

// What a load gives goes straight into the handle: an image, or null when
// nothing could be loaded.
TEST(XOBPixelImageRef, HoldsWhatALoadGives) {
    const std::vector<unsigned char> png = kyrut_test::MakePng(3, 2);
    XOBPixelImageRef loaded(
        XOBPixelImage::CreateFromMemory(png.data(), png.size(), XOB_PIXELS_READ_ONLY, 0));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(References(loaded.get()), 1u);
    int width = 0;
    int height = 0;
    loaded->GetSize(width, height);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);

    // These bytes start like neither a PNG nor a BMP, so the load gives null and the handle is
    // empty.
    const unsigned char garbage[] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    XOBPixelImageRef failed(
        XOBPixelImage::CreateFromMemory(garbage, sizeof garbage, XOB_PIXELS_READ_ONLY, 0));
    EXPECT_FALSE(failed);
}

}  // namespace
