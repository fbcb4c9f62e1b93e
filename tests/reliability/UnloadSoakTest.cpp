/*
 * Loads the image library, fills its cache and unloads it, 1000 times over, checking by reference
 * counts that an unload gives back just the references the cache held. The library's functions are
 * found by mangled name, while the program creates and releases images itself, so these can
 * outlive the library.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "KYRUtImageFiles.h"
#include "KYRUtMappedLibraries.h"
#include "KYRUtRefCount.h"
#include "KYRUtTempTree.h"
#include "XOBPixelImage.h"
#include "XOBUnicodeString.h"

// This program is not linked to the library: it loads and unloads it as a host
// would, over and over.
namespace {

constexpr int kRounds = 1000;

using StoreNamed = void (*)(XOBPixelImage*, const XOBUnicodeString&);
using StoreGenerated = XOBUnicodeString (*)(XOBPixelImage*);
using StoreFile = void (*)(const XOBUnicodeString&);
using Search = XOBPixelImage* (*)(const XOBUnicodeString&, const XOBUnicodeString&, bool, bool);

// dlsym checks no types: the alias passed as Function must match the signature in the mangled
// name, or the call is undefined. A missing symbol gives null, which the test rules out before
// calling anything.
template <class Function>
Function Symbol(void* library, const char* name) {
    return reinterpret_cast<Function>(dlsym(library, name));
}

TEST(UnloadSoak, EveryLoadStartsEmptyAndEveryUnloadReleasesEachEntryOnce) {
    KYRUtTempTree tree;
    tree.AddFile("app/icons/open.png", kyrut_test::MakePng(2, 2));
    tree.AddFile("app/icons/close.bmp", kyrut_test::MakeBmp(2, 2));
    KYRUtScopedVariable graphicPath("XOBGraphicPath", tree.Path("app"));
    XOBPixelImage* held = new XOBPixelImage(1, 1);

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Taken before dlopen, so that Added() after dlclose names what the load left mapped.
        const KYRUtMappedLibraries mapped;
        void* library = dlopen(KYRUT_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        const auto storeNamed = Symbol<StoreNamed>(
            library, "_ZN15KYRUtImageUtils10StoreImageEP13XOBPixelImageRK16XOBUnicodeString");
        const auto storeGenerated =
            Symbol<StoreGenerated>(library, "_ZN15KYRUtImageUtils10StoreImageEP13XOBPixelImage");
        const auto storeFile =
            Symbol<StoreFile>(library, "_ZN15KYRUtImageUtils10StoreImageERK16XOBUnicodeString");
        const auto search =
            Symbol<Search>(library, "_ZN15KYRUtImageUtils8GetImageERK16XOBUnicodeStringS2_bb");
        ASSERT_TRUE(storeNamed && storeGenerated && storeFile && search);

        // The caller's image under three names; a searched image that the
        // caller keeps; a stored file whose only reference is the cache's.
        storeNamed(held, "held");
        storeNamed(held, "again");
        ASSERT_STREQ(storeGenerated(held), "0") << "the counter outlived an unload";
        XOBPixelImage* searched = search("open", "icons", true, false);
        ASSERT_NE(searched, nullptr);
        storeFile("icons/close.bmp");
        // One reference from new plus the entries "held", "again" and "0" make 4; searched has the
        // caller's and the cache's.
        ASSERT_EQ(RefCount(held), 4u);
        ASSERT_EQ(RefCount(searched), 2u);

        // The four function pointers dangle from here on.
        ASSERT_EQ(dlclose(library), 0);
        ASSERT_EQ(mapped.Added(), KYRUtMappedLibraries::Names{}) << "stayed mapped after dlclose";
        ASSERT_EQ(RefCount(held), 1u);
        // The caller's reference must be the last one; a count above 0 means the cache's was not
        // released.
        ASSERT_EQ(searched->Release(), 0u);
    }
    EXPECT_EQ(held->Release(), 0u);
}

}  // namespace
