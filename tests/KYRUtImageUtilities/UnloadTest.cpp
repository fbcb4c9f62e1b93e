#include <gtest/gtest.h>

#include <dlfcn.h>

#include "XOBPixelImage.h"
#include "XOBUnicodeString.h"

// This program is not linked to the library: it loads it as a host would.
namespace {

unsigned long RefCount(XOBPixelImage* image) {
    image->AddRef();
    return image->Release();
}

using StoreByName = void (*)(XOBPixelImage*, const XOBUnicodeString&);
using StoreGenerated = XOBUnicodeString (*)(XOBPixelImage*);
using Present = int (*)();

TEST(Unload, EveryCachedImageIsReleasedOnceAndTheLibraryLeaves) {
    XOBPixelImage* images[] = {new XOBPixelImage(1, 1), new XOBPixelImage(2, 2),
                               new XOBPixelImage(3, 3)};
    for (int round = 0; round < 3; ++round) {
        void* library = dlopen(KYRUT_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        auto present =
            reinterpret_cast<Present>(dlsym(library, "VORNAX_PLX2_INTERNAL_KYRUtImageUtilities"));
        auto store = reinterpret_cast<StoreByName>(dlsym(
            library, "_ZN15KYRUtImageUtils10StoreImageEP13XOBPixelImageRK16XOBUnicodeString"));
        auto storeGenerated = reinterpret_cast<StoreGenerated>(
            dlsym(library, "_ZN15KYRUtImageUtils10StoreImageEP13XOBPixelImage"));
        ASSERT_NE(present, nullptr);
        ASSERT_NE(store, nullptr);
        ASSERT_NE(storeGenerated, nullptr);
        EXPECT_EQ(present(), 1);

        store(images[0], "first");
        store(images[0], "again");  // one image under two names: two references
        store(images[1], "second");
        EXPECT_STREQ(storeGenerated(images[2]), "0");  // a fresh load counts from 0
        EXPECT_EQ(RefCount(images[0]), 3u);

        ASSERT_EQ(dlclose(library), 0);
        EXPECT_EQ(dlopen(KYRUT_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr)
            << "the library stayed mapped after dlclose";
        for (XOBPixelImage* image : images) EXPECT_EQ(RefCount(image), 1u) << "round " << round;
    }
    for (XOBPixelImage* image : images) EXPECT_EQ(image->Release(), 0u);
}

}  // namespace
