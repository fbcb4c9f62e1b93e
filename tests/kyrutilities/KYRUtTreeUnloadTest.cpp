#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// The map must define no object that the dynamic linker treats as unique
// process-wide: such an object pins its library, and the image library that
// holds the map would never unload.
TEST(TreeMapUnload, ALibraryHoldingAMapUnloadsWhenClosed) {
    void* library = dlopen(KYRUT_UNLOAD_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto run = reinterpret_cast<int (*)()>(dlsym(library, "KYRUtTreeUnloadProbeRun"));
    ASSERT_NE(run, nullptr) << dlerror();
    EXPECT_EQ(run(), 1);
    ASSERT_EQ(dlclose(library), 0) << dlerror();
    EXPECT_EQ(dlopen(KYRUT_UNLOAD_PROBE, RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "the library is still loaded after dlclose";
}

}  // namespace
