#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

// This program is not linked to the host libraries: it loads the base system
// library as a host would, so that it can tell whether it leaves again.
namespace {

using GetVariable = const char* (*)(const char*);
using FindPath = const char* (*)(const char*, const char*);

bool Mapped(const char* soname) {
    void* library = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (library) dlclose(library);
    return library != nullptr;
}

// What the path and environment functions keep from call to call (the copies
// of the variables' values, the path found) must not keep their library
// mapped after dlclose: a thread_local object with a destructor would, until
// this thread ends.
TEST(HostUnload, TheBaseSystemLibraryLeavesAfterUseOnThisThread) {
    setenv("KYRUT_UNLOAD_VARIABLE", "value", 1);
    for (int round = 0; round < 2; ++round) {
        void* library = dlopen(KYRUT_BASE_SYSTEM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        auto getVariable =
            reinterpret_cast<GetVariable>(dlsym(library, "_Z22XOBGetOfficialVariablePKc"));
        auto findPath = reinterpret_cast<FindPath>(dlsym(library, "_Z11XOBFindPathPKcS0_"));
        ASSERT_NE(getVariable, nullptr) << dlerror();
        ASSERT_NE(findPath, nullptr) << dlerror();

        EXPECT_STREQ(getVariable("KYRUT_UNLOAD_VARIABLE"), "value");
        EXPECT_EQ(findPath("no-such-file", "/nonexistent-folder"), nullptr);

        ASSERT_EQ(dlclose(library), 0) << dlerror();
        EXPECT_FALSE(Mapped("libQN7GROUP.so.1")) << "round " << round;
    }
}

}  // namespace
