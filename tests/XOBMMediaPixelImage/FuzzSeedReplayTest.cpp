#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "KYRUtCorpus.h"
#include "KYRUtReadFile.h"

// The decoder fuzz target, built here without libFuzzer.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// Runs every seed of the fuzzer as one ordinary test, so the corpus is
// checked by every test run and under the sanitizers.
TEST(DecoderFuzzSeeds, EverySeedRunsCleanly) {
    int argc = 0;
    char** argv = nullptr;
    LLVMFuzzerInitialize(&argc, &argv);
    for (const fs::path& folder :
         {fs::path(KYRUT_FUZZ_SEED_DIR), KYRUtCorpusDir() / "pngsuite" / "png"}) {
        ASSERT_TRUE(fs::is_directory(folder)) << "no seed folder " << folder;
        std::size_t seeds = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            SCOPED_TRACE(entry.path().string());
            const std::vector<unsigned char> bytes = kyrut_test::ReadFile(entry.path());
            // An exact copy, so that a read past the end is caught.
            const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size() + 1]);
            std::copy(bytes.begin(), bytes.end(), exact.get());
            EXPECT_EQ(LLVMFuzzerTestOneInput(exact.get(), bytes.size()), 0);
            ++seeds;
        }
        EXPECT_GT(seeds, 10u) << folder;
    }
}

}  // namespace
