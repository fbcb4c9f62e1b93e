#include <gtest/gtest.h>

#include <dlfcn.h>

#include "KYRUtImageFiles.h"
#include "KYRUtMappedLibraries.h"
#include "KYRUtTempTree.h"

// This program is linked to none of our libraries, so that every one of them
// comes in with the plug-in that uses the image library, and must leave with it.
namespace {

using Names = KYRUtMappedLibraries::Names;

TEST(LibraryUnload, EveryLibraryTheLoadBroughtInLeavesWithIt) {
    KYRUtTempTree tree;
    tree.AddFile("app/icons/open.png", kyrut_test::MakePng(2, 2));
    const KYRUtScopedVariable graphicPath("XOBGraphicPath", tree.Path("app"));
    const KYRUtMappedLibraries mapped;

    void* probe = dlopen(KYRUT_UNLOAD_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(probe, nullptr) << dlerror();
    const auto run = reinterpret_cast<int (*)()>(dlsym(probe, "KYRUtImageUnloadProbeRun"));
    ASSERT_NE(run, nullptr) << dlerror();
    EXPECT_EQ(run(), 0) << "the probe's call of that number answered wrongly";
    const Names brought = mapped.Added();
    for (const char* library : {"libXOBSysTS", "libQN7GROUP", "libKYRUtGeneral",
                                "libXOBMMediaPixelImage", "libKYRUtImageUtilities"}) {
        EXPECT_TRUE(KYRUtMappedLibraries::Contains(brought, library))
            << library << " did not come in with the probe";
    }

    ASSERT_EQ(dlclose(probe), 0) << dlerror();
    EXPECT_EQ(mapped.Added(), Names{}) << "stayed mapped after dlclose";
}

}  // namespace
