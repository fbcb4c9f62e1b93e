#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include "KYRUtMappedLibraries.h"
#include "KYRUtRefCount.h"
#include "XOBListValXOBUnicodeString.h"
#include "XOBPixelImage.h"
#include "XOBUnicodeString.h"

// This program is not linked to the library: it loads it as a host would.
namespace {

using StoreByName = void (*)(XOBPixelImage*, const XOBUnicodeString&);
using StoreGenerated = XOBUnicodeString (*)(XOBPixelImage*);
using Present = int (*)();
using FindInFolders = long (*)(const XOBUnicodeString&, const XOBListValXOBUnicodeString&,
                               const XOBListValXOBUnicodeString&, XOBUnicodeString&);

TEST(Unload, EveryCachedImageIsReleasedOnceAndTheLibraryLeaves) {
    XOBPixelImage* images[] = {new XOBPixelImage(1, 1), new XOBPixelImage(2, 2),
                               new XOBPixelImage(3, 3)};
    for (int round = 0; round < 3; ++round) {
        const KYRUtMappedLibraries mapped;
        void* library = dlopen(KYRUT_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        // The program itself holds the pixel image library and those below it;
        // the load brings in the other two.
        for (const char* name : {"libKYRUtImageUtilities", "libKYRUtGeneral"}) {
            EXPECT_TRUE(KYRUtMappedLibraries::Contains(mapped.Added(), name)) << name;
        }
        auto present =
            reinterpret_cast<Present>(dlsym(library, "VORNAX_PLX2_INTERNAL_KYRUtImageUtilities"));
        auto store = reinterpret_cast<StoreByName>(dlsym(
            library, "_ZN15KYRUtImageUtils10StoreImageEP13XOBPixelImageRK16XOBUnicodeString"));
        auto storeGenerated = reinterpret_cast<StoreGenerated>(
            dlsym(library, "_ZN15KYRUtImageUtils10StoreImageEP13XOBPixelImage"));
        // Finding keeps state between calls; it must not keep the library.
        auto find = reinterpret_cast<FindInFolders>(
            dlsym(library,
                  "_ZN15KYRUtImageUtils9FindImageERK16XOBUnicodeStringRK26"
                  "XOBListValXOBUnicodeStringS5_RS0_"));
        ASSERT_NE(present, nullptr);
        ASSERT_NE(find, nullptr);
        ASSERT_NE(store, nullptr);
        ASSERT_NE(storeGenerated, nullptr);
        EXPECT_EQ(present(), 1);

        store(images[0], "first");
        store(images[0], "again");  // one image under two names: two references
        store(images[1], "second");
        EXPECT_STREQ(storeGenerated(images[2]), "0");  // a fresh load counts from 0
        EXPECT_EQ(RefCount(images[0]), 3u);
        XOBListValXOBUnicodeString folders;
        XOBListValXOBUnicodeString extensions;
        folders.Append("icons");
        extensions.Append(".png");
        XOBUnicodeString relativePath;
        setenv("XOBGraphicPath", "/nonexistent-graphics", 1);
        find("nothere", folders, extensions, relativePath);

        ASSERT_EQ(dlclose(library), 0);
        EXPECT_EQ(mapped.Added(), KYRUtMappedLibraries::Names{}) << "stayed mapped after dlclose";
        for (XOBPixelImage* image : images) EXPECT_EQ(RefCount(image), 1u) << "round " << round;
    }
    for (XOBPixelImage* image : images) EXPECT_EQ(image->Release(), 0u);
}

}  // namespace
